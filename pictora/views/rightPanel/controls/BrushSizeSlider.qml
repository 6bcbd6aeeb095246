import QtQuick
import BrisaUI
import TControls
import pictora

// The Regular brush's size as a diameter in pixels of the current image:
// from 1 px to a quarter of the longer side. It shows the mask controller's
// size and writes sizes in brush units back, converting both ways with the
// application's brush mapping, so the slider, the brush outline and the
// painted mask agree.
WLabeledPrettySlider {
    id: _top

    required property TControls controlState
    required property var maskController
    required property var currentImage
    property string tipText: "Control the size of the brush for masking."

    // The current image's size, -1 by -1 without one.
    readonly property size imageSize: {
        const controls = _top.controlState
        const image = _top.currentImage
        if (!controls || controls.currentIndex < 0 || !image || image === "")
            return Qt.size(-1, -1)
        const s = imageDataUtils.imageSize(image) // qmllint disable unqualified
        return s && s.width > 0 ? Qt.size(s.width, s.height) : Qt.size(-1, -1)
    }
    readonly property real sizeUnits: _top.maskController ? _top.maskController.basicBrushSize : 50

    function diameter(units: real): real {
        return TMathUtils.brushDiameter(units, _top.imageSize) // qmllint disable unqualified
    }

    function unitsOf(pixels: real): real {
        return TMathUtils.brushUnits(pixels, _top.imageSize) // qmllint disable unqualified
    }

    // Keys [ and ]: a pixel step of the shown diameter, back in units,
    // kept inside 0.5 to 100.
    function decreaseBrush() {
        _top.step(BrushRules.pixelsDown(_top.diameter(_top.sizeUnits)))
    }

    function increaseBrush() {
        _top.step(BrushRules.pixelsUp(_top.diameter(_top.sizeUnits)))
    }

    function step(pixels: real) {
        if (!_top.maskController || !(Math.max(_top.imageSize.width, _top.imageSize.height) > 0))
            return
        _top.maskController.basicBrushSize = BrushRules.clampUnits(_top.unitsOf(pixels))
    }

    // The range first: a value beyond the old range would be cut to it.
    function showSize() {
        _top.to = Math.max(1, Math.floor(_top.diameter(100)))
        const d = _top.diameter(_top.sizeUnits)
        _top.defaultValue = d
        _top.value = d
    }

    function write() {
        if (_top.maskController && Math.max(_top.imageSize.width, _top.imageSize.height) > 0)
            _top.maskController.basicBrushSize = _top.unitsOf(_top.value)
    }

    text: "Size"
    iconSource: BrisaStyle.icon.concentricCircles
    iconColor: BrisaStyle.color.textSecondary
    units: "PX"
    decimals: 0
    from: 1
    label.color: BrisaStyle.color.lighterGray

    // The Up and Down keys in the number field take the same pixel steps as
    // [ and ]; Enter writes the size.
    increment: function(pixels) { return BrushRules.pixelsUp(pixels) }
    decrement: function(pixels) { return BrushRules.pixelsDown(pixels) }

    onSizeUnitsChanged: _top.showSize()
    onImageSizeChanged: _top.showSize()
    onVisibleChanged: if (visible) _top.showSize()
    onMoved: _top.write()
    onEditingFinished: _top.write()
    Component.onCompleted: _top.showSize()

    WHoverTip {
        parent: _top.label
        anchors.fill: parent
        hugContents: true
        text: _top.tipText
    }
}
