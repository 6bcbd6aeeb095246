pragma ComponentBehavior: Bound
import QtQuick
import TControls
import pictora

// The list of next enhancements under the Vureruviz header: one row per
// suggestion of the current image; a click takes it into the stack.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property bool isPanelCollapsed

    readonly property alias suggestions: suggestionController.existingSuggestions
    readonly property alias controller: suggestionController

    width: parent ? parent.width : 0
    implicitHeight: _model.count > 0 ? _model.count * 36 + (_model.count - 1) * 8 : 0
    height: implicitHeight
    clip: true

    function startGenerateSuggestion() {
        suggestionController.startGenerateSuggestion()
    }

    function removeUpscale() {
        suggestionController.removeUpscale()
    }

    ListModel {
        id: _model
    }

    SuggestionController {
        id: suggestionController
        objectName: "suggestionController"
        controlState: _top.controlState
        imageProcessor: _top.imageProcessor
        suggestionModel: _model
    }

    ListView {
        id: _list
        objectName: "suggestionList"
        anchors.fill: parent
        spacing: 8
        interactive: false
        model: _model
        delegate: Item {
            id: _row
            required property int index
            required property string filterType
            required property string subject
            required property bool isAPFilter
            width: _list.width
            height: 36

            SuggestiveFilterDelegate {
                anchors.fill: parent
                filterType: _row.filterType
                subject: _row.subject
                isAutopilotSuggestion: _row.isAPFilter
                iconSource: suggestionController.getIcon({ "filterType": _row.filterType })
                onHoverPreview: (model, strokes) => _state.setSubjectHoverPreview(model, strokes) // qmllint disable unqualified
                onClicked: suggestionController.handleFilterSuggestionClick({ "filterType": _row.filterType,
                                                                              "subject": _row.subject }, _row.index)
            }
        }

        add: Transition {
            SequentialAnimation {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
                NumberAnimation { property: "height"; from: 0; to: 36; duration: 200 }
            }
        }
        remove: Transition {
            SequentialAnimation {
                NumberAnimation { property: "opacity"; to: 0; duration: 100 }
                NumberAnimation { property: "height"; to: 0; duration: 100 }
            }
        }
        displaced: Transition {
            NumberAnimation { properties: "x,y"; duration: 400 }
        }
    }
}
