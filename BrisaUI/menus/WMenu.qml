import QtQuick
import QtQuick.Controls
import BrisaUI
import "MenuRules.js" as MenuRules

// The standard menu in the library's look: a rounded, bordered, shadowed
// ground and an optional caret pointing at what opened it. Every entry it
// builds from an action or a sub-menu is a WMenuItem.
Menu {
    id: _top

    // Caret position from the top-left corner: positive along the top edge,
    // negative along the left edge (sub-menus), 0 none.
    property int pivot: 0

    // The ground with its shadow and caret, in the menu's coordinates.
    component Ground: Item {
        id: _ground

        property int pivot: 0
        readonly property var caretBox: MenuRules.caretBox(pivot)

        implicitWidth: 200
        implicitHeight: 20

        // Qt 6.4 has no MultiEffect: the shadow is a separate item under the
        // fill, free to spread past the menu's edges.
        WBoxShadow {
            anchors.fill: _fill
            radius: 10
            cornerRadius: _fill.radius
            color: BrisaStyle.colorWithOpacity(BrisaStyle.color._black, 0.25)
        }

        Rectangle {
            id: _fill
            anchors.fill: parent
            color: BrisaStyle.color.almostBlack
            radius: 4
            border.width: 1
            border.color: BrisaStyle.color.darkerGray
        }

        // Only the part outside the edge stands out; inside, the square
        // covers the border and blends with the fill.
        Item {
            objectName: "menuCaret"
            visible: _ground.caretBox !== null
            x: _ground.caretBox ? _ground.caretBox.x : 0
            y: _ground.caretBox ? _ground.caretBox.y : 0
            width: _ground.caretBox ? _ground.caretBox.width : 0
            height: _ground.caretBox ? _ground.caretBox.height : 0
            clip: true

            Rectangle {
                x: _ground.caretBox ? _ground.caretBox.squareX : 0
                y: _ground.caretBox ? _ground.caretBox.squareY : 0
                width: 12
                height: 12
                rotation: 45
                color: _fill.color
                border.width: 1
                border.color: _fill.border.color
            }
        }
    }

    width: 200
    delegate: WMenuItem {}
    background: Ground {
        pivot: _top.pivot
    }
}
