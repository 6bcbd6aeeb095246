import QtQuick
import BrisaUI

// A rounded box with an information icon and a wrapped text.
Rectangle {
    id: _top

    required property string text
    property alias iconSource: _icon.source
    property alias iconColor: _icon.color
    property alias textColor: _label.color
    readonly property alias icon: _icon
    readonly property alias label: _label

    radius: 4
    color: BrisaStyle.color.darkGray
    implicitWidth: _label.implicitWidth + 38
    implicitHeight: _label.implicitHeight + 24

    WIconImage {
        id: _icon
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        sourceSize.width: 28
        sourceSize.height: 28
        source: BrisaStyle.icon.info
        color: BrisaStyle.color.lighterGray
    }

    WLabel {
        id: _label
        anchors.left: _icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        type: WLabel.Type.Body
        text: _top.text
        wrapMode: Text.Wrap
    }
}
