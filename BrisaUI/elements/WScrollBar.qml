import QtQuick
import QtQuick.Controls.Universal
import BrisaUI

// The one scroll bar of the interface. The Universal bar is used as the base
// because it has the same thickness in both orientations.
ScrollBar {
    id: _top

    readonly property bool _vertical: orientation === Qt.Vertical
    readonly property bool _parentMirrored: {
        // Any item may hold the bar; only controls know `mirrored`.
        const holder = parent
        return holder ? holder.mirrored === true : false
    }

    orientation: Qt.Vertical
    x: _vertical ? (_parentMirrored || !parent ? 0 : parent.width - width) : 0
    y: _vertical ? 0 : (_parentMirrored || !parent ? 0 : parent.height - height)
    width: _vertical ? 12 : (parent ? parent.width : 0)
    height: _vertical ? (parent ? parent.height : 0) : 12
    topPadding: 0
    bottomPadding: 0
    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    minimumSize: 0.1

    background: Item {
        implicitWidth: 0
        implicitHeight: 0
    }

    contentItem: Rectangle {
        radius: (_top._vertical ? _top.width : _top.height) / 2
        color: _top.pressed ? BrisaStyle.color.almostWhite
                            : _top.hovered ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray
        opacity: _top.policy === ScrollBar.AlwaysOn || _top.active || _top.size < 1.0 ? 0.75 : 0

        Behavior on color {
            ColorAnimation { duration: 100 }
        }
        Behavior on opacity {
            NumberAnimation {}
        }
    }
}
