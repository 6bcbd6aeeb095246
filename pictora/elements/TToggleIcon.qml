pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import pictora

// A row of square icon buttons of which exactly one is selected.
Item {
    id: _top

    required property var icons
    property int type: WButton.Type.Tertiary
    readonly property int value: _state.value

    function setValue(index: int) {
        if (SmallControls.isToggleIndex(index, _state.count))
            _state.value = index
    }

    implicitWidth: 48 * _state.count
    implicitHeight: 48

    QtObject {
        id: _state
        property int value: 0
        readonly property int count: _top.icons ? _top.icons.length : 0
    }

    Row {
        spacing: 0

        Repeater {
            model: _top.icons

            WButton {
                required property int index
                required property var modelData

                objectName: "toggleButton" + index
                type: _top.type
                iconSource: modelData
                selected: index === _state.value
                onClicked: {
                    _state.value = index
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }
    }
}
