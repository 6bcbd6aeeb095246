import QtQuick
import Qt5Compat.GraphicalEffects
import BrisaUI

// A single-colour icon: the drawing's pixels take `color`, its alpha stays.
// "transparent" leaves the drawing's own colours.
Image {
    id: _top

    property color color: BrisaStyle.color.lightGray

    fillMode: Image.PreserveAspectFit
    // The tint is made only while the icon is shown: the many icons of
    // hidden controls and cells then cost no effect items of their own.
    layer.enabled: _top.visible
    layer.effect: ColorOverlay {
        color: _top.color // qmllint disable unqualified
    }
}
