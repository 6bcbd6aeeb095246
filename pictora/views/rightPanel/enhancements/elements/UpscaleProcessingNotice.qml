import QtQuick
import BrisaUI

// A notice that upscaling is always processed last, with "Dismiss". It keeps
// every press and hover from what lies below it.
Rectangle {
    id: _top

    signal noticeClosed()

    width: parent ? parent.width : 0
    height: 172
    radius: 4
    color: BrisaStyle.darkMode ? "transparent" : "#F5E194"
    border.width: 1
    border.color: BrisaStyle.darkMode ? BrisaStyle.color.darkerGray : BrisaStyle.color.warningYellow

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 32

        Column {
            width: parent.width
            spacing: 8

            WLabel {
                objectName: "title"
                type: WLabel.Type.Title
                color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.alwaysDark
                text: "Upscaling is always processed last"
            }

            WLabel {
                objectName: "text"
                width: parent.width
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.lighterGray
                wrapMode: Text.Wrap
                text: "Processing upscaling at the end improves the speed and results of other enhancements."
            }
        }

        WButton {
            objectName: "dismissButton"
            width: parent.width
            type: WButton.Type.Secondary
            size: WButton.Size.Compact
            text: "Dismiss"
            onClicked: _top.noticeClosed()
        }
    }
}
