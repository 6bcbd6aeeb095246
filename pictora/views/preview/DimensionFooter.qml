import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The bottom bar's cell with the output width and height; while hovered the
// dimensions card shows above it.
Rectangle {
    id: _top

    required property size inputSize
    required property size croppedSize
    required property size outputSize
    readonly property alias hovered: _mouse.containsMouse

    Layout.fillHeight: true
    Layout.preferredWidth: 105
    color: BrisaStyle.color.almostBlack

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8

        WLabel {
            objectName: "widthLabel"
            Layout.fillWidth: true
            type: WLabel.Type.Title
            font.pixelSize: 12
            textFormat: Text.RichText
            wrapMode: Text.NoWrap
            text: BrisaStyle.richTextColor("W ", BrisaStyle.color.textDisabled)
                  + BrisaStyle.richTextColor(String(Math.round(_top.outputSize.width)), BrisaStyle.color.textSecondary)
        }
        WLabel {
            objectName: "heightLabel"
            Layout.fillWidth: true
            type: WLabel.Type.Title
            font.pixelSize: 12
            textFormat: Text.RichText
            wrapMode: Text.NoWrap
            text: BrisaStyle.richTextColor("H ", BrisaStyle.color.textDisabled)
                  + BrisaStyle.richTextColor(String(Math.round(_top.outputSize.height)), BrisaStyle.color.textSecondary)
        }
    }

    MouseArea {
        id: _mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    DimensionsInfoDialog {
        objectName: "dimensionsCard"
        visible: _mouse.containsMouse
        x: 10
        y: -height - 10
        z: 10
        inputSize: _top.inputSize
        croppedSize: _top.croppedSize
        outputSize: _top.outputSize
    }
}
