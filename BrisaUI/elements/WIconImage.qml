import QtQuick
import Qt5Compat.GraphicalEffects
import BrisaUI

// A single-colour icon: the drawing's pixels take `color`, its alpha stays.
// "transparent" leaves the drawing's own colours.
Image {
    id: _top

    property color color: BrisaStyle.color.lightGray

    fillMode: Image.PreserveAspectFit
    layer.enabled: true
    layer.effect: ColorOverlay {
        color: _top.color // qmllint disable unqualified
    }
}
