import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI
import pictora

// One suggestion row, phrased as an instruction: "Denoise the subject",
// "Balance all color", "Recover faces".
T.AbstractButton {
    id: _top

    property string filterType: ""
    property string subject: ""
    property string iconSource: ""
    property bool isAutopilotSuggestion: false
    readonly property bool maskHovered: _subjectArea.containsMouse
    readonly property var words: SuggestionRules.rowWords(filterType, subject)
    readonly property bool rawWarning: SuggestionRules.showsRawWarning(filterType, _state.isRaw) // qmllint disable unqualified

    signal hoverPreview(string model, var strokes)

    implicitHeight: 36
    hoverEnabled: true
    leftPadding: 15
    rightPadding: 10
    focusPolicy: Qt.NoFocus

    readonly property color wordColor: hovered ? BrisaStyle.color.darkGray : BrisaStyle.color.lightestGray

    background: Rectangle {
        radius: 4
        color: _top.hovered ? BrisaStyle.color.almostWhite : BrisaStyle.color.darkerGray
    }

    // The row's parts are reached by id from the content's own handlers.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 4

        Item { Layout.fillWidth: true }

        WIconImage {
            objectName: "icon"
            visible: _top.iconSource !== ""
            source: _top.iconSource
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.rightMargin: 10 - 4
            color: _top.wordColor
        }

        WLabel {
            objectName: "verb"
            visible: _top.filterType !== ""
            type: WLabel.Type.Body
            color: _top.wordColor
            text: _top.words.verb
        }

        WLabel {
            objectName: "theWord"
            visible: _top.words.showThe
            type: WLabel.Type.Footnote
            color: BrisaStyle.color.textSecondary
            text: "the"
        }

        WLabel {
            id: _subjectWord
            objectName: "subjectWord"
            visible: _top.subject !== ""
            type: WLabel.Type.Footnote
            color: BrisaStyle.color.primeBlue
            text: _top.words.subjectWord

            MouseArea {
                id: _subjectArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onContainsMouseChanged: _top.hoverPreview(containsMouse ? _top.subject : "", [])
                onClicked: _top.clicked()
            }
        }

        WLabel {
            objectName: "lastWord"
            visible: _top.words.lastWord !== ""
            type: WLabel.Type.Body
            color: _top.wordColor
            text: _top.words.lastWord
        }

        Item { Layout.fillWidth: true }

        WAutoPilotDot {
            objectName: "autopilotDot"
            visible: _top.isAutopilotSuggestion
        }

        WIconImage {
            id: _rawIcon
            objectName: "rawWarning"
            visible: _top.rawWarning
            source: BrisaStyle.icon.info
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            color: BrisaStyle.darkMode ? (_top.hovered ? BrisaStyle.color.alwaysDark : BrisaStyle.color.warningYellow)
                                       : (_top.hovered ? BrisaStyle.color.alwaysLight : BrisaStyle.color.alwaysDark)

            WHoverTip {
                target: _rawIcon
                hugContents: true
                text: "RAW images will be converted to TIFF <br>" + "when exporting with this enhancement"
            }
        }

        Item { Layout.fillWidth: true }
    }
}
