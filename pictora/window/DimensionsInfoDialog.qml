import QtQuick
import BrisaUI

// The card with the current image's sizes: as opened, cropped (only when the
// crop changes it) and as exported. Its host shows and places it.
Rectangle {
    id: _top

    required property size inputSize
    required property size croppedSize
    required property size outputSize

    readonly property bool showCropped: croppedSize.width !== inputSize.width || croppedSize.height !== inputSize.height

    function sizeText(s: size): string {
        return Math.round(s.width) + " x " + Math.round(s.height)
    }

    implicitWidth: _column.implicitWidth + 24
    implicitHeight: _column.implicitHeight + 32
    width: implicitWidth
    height: implicitHeight
    color: BrisaStyle.color._black
    border.width: 1
    border.color: BrisaStyle.color._gray8
    radius: 8

    Column {
        id: _column
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.topMargin: 16
        spacing: 0

        Row {
            height: 17
            spacing: 6
            WIconImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                source: BrisaStyle.icon.resize
                color: BrisaStyle.color._gray0
            }
            WLabel {
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Title
                text: "Dimensions"
                color: BrisaStyle.color._gray0
            }
        }

        Item { width: 1; height: 8 }

        DimensionsRow { name: "Original"; value: _top.sizeText(_top.inputSize) }
        Item { width: 1; height: 4 }
        DimensionsRow {
            objectName: "croppedRow"
            visible: _top.showCropped
            name: "Cropped"
            value: _top.sizeText(_top.croppedSize)
        }
        Item { width: 1; height: 4; visible: _top.showCropped }
        DimensionsRow { objectName: "outputRow"; name: "Output"; value: _top.sizeText(_top.outputSize) }
    }

    component DimensionsRow: Row {
        id: _row
        required property string name
        required property string value
        height: 15
        leftPadding: 18
        spacing: 10
        WLabel {
            width: 44
            type: WLabel.Type.Title
            text: _row.name
            color: BrisaStyle.color._gray2
            wrapMode: Text.NoWrap
        }
        WLabel {
            objectName: "value"
            type: WLabel.Type.Body
            text: _row.value
            color: BrisaStyle.color._gray3
            wrapMode: Text.NoWrap
        }
    }
}
