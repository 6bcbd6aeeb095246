import QtQuick
import QtQuick.Templates as T
import BrisaUI
import pictora

// A compact 28 px button with an icon and a caption in its own dark colours.
T.AbstractButton {
    id: _top

    property string iconSource: ""
    property bool showText: text !== ""
    property int iconSize: 16
    property int iconWidth: iconSize
    property int iconHeight: iconSize
    property int contentSpacing: 8
    property int layoutDirection: Qt.LeftToRight
    property bool selected: false
    property bool fillWidth: false

    readonly property color contentColor: BrisaStyle.color[SpareElements.shortcutContent(_top.enabled, _top.hovered,
                                                                                         _top.selected)]

    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    hoverEnabled: true

    background: Rectangle {
        objectName: "background"
        radius: 2
        color: BrisaStyle.color[SpareElements.shortcutBackground(_top.enabled, _top.hovered, _top.selected)]
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: _row.implicitWidth
        implicitHeight: _row.implicitHeight

        Row {
            id: _row
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            width: _top.fillWidth ? parent.width : implicitWidth
            spacing: _top.contentSpacing
            layoutDirection: _top.layoutDirection

            WIconImage {
                objectName: "icon"
                anchors.verticalCenter: parent.verticalCenter
                width: _top.iconWidth
                height: _top.iconHeight
                sourceSize.width: _top.iconWidth
                sourceSize.height: _top.iconHeight
                visible: _top.iconSource !== ""
                source: _top.iconSource
                color: _top.contentColor
            }

            WLabel {
                objectName: "caption"
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Title
                visible: _top.showText
                text: _top.text
                color: _top.contentColor
            }
        }
    }
}
