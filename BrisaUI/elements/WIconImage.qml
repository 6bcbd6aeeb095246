import QtQuick
import BrisaUI
import "IconRules.js" as IconRules

// A single-colour icon: the drawing's pixels take `color`, its alpha stays.
// "transparent" leaves the drawing's own colours. The tinted drawing is an
// ordinary image (the module's "image://icons/" provider renders it at the
// icon's size), so an icon costs no offscreen layer and no effect of its own.
Item {
    id: _top

    property color color: BrisaStyle.color.lightGray
    // The drawing, as an Image's source; a relative address is taken from
    // this library's elements folder.
    property url source
    property alias sourceSize: _image.sourceSize
    property alias fillMode: _image.fillMode
    property alias mirror: _image.mirror
    readonly property alias status: _image.status
    readonly property alias paintedWidth: _image.paintedWidth
    readonly property alias paintedHeight: _image.paintedHeight

    implicitWidth: _image.implicitWidth
    implicitHeight: _image.implicitHeight

    Image {
        id: _image

        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
        source: IconRules.iconSource(String(_top.source) === "" ? "" : Qt.resolvedUrl(_top.source), _top.color,
                                     fillMode, IconTint.prefix)
    }
}
