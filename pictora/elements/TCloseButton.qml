import QtQuick
import BrisaUI

// A small close icon in the parent's top-right corner, 10 px in from both
// edges. Only the 16 x 16 px square around the icon takes clicks.
Item {
    id: _top

    property color iconColor: baseTheme.color.base30 // qmllint disable unqualified
    property color iconHoveredColor: baseTheme.color.base35 // qmllint disable unqualified

    signal close()

    anchors.top: parent ? parent.top : undefined
    anchors.right: parent ? parent.right : undefined
    width: _row.width + 20
    height: _row.height + 20

    Item {
        id: _row
        anchors.centerIn: parent
        width: 16
        height: 16

        WIconImage {
            objectName: "closeIcon"
            anchors.fill: parent
            anchors.margins: 3
            source: baseTheme.icon.close10 // qmllint disable unqualified
            color: _area.containsMouse ? _top.iconHoveredColor : _top.iconColor
        }

        MouseArea {
            id: _area
            objectName: "closeArea"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: _top.close()
        }
    }
}
