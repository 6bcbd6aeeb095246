import QtQuick
import pictora

// The preview's scale and fit state: the output scale at which the processed
// image is shown, the zoom at which the image fits, the re-placing of the view
// when the controls change the scale, and the regions of the original layer.
// The scale is the one the engine's results carry: that of the first enabled
// upscaling filter of the filter order (asked of the engine, which owns the
// rule).
QtObject {
    id: _top

    required property var procResult
    required property var currentControls
    required property var filterOrder
    required property var imageProcessor
    required property string currentImage
    required property rect currentCropRect
    required property var currentRotation
    required property bool isCropping
    required property size imageSize
    required property size realSize
    required property var flickArea
    required property real zoom
    required property real centerOffsetX
    required property real centerOffsetY
    required property var maskTextures

    readonly property real scale: _private.currentScale
    readonly property real fitZoom: PreviewRules.fitZoom(imageSize.width, imageSize.height, currentCropRect,
                                                         realSize.width, realSize.height,
                                                         osUtils.devicePixelRatio, // qmllint disable unqualified
                                                         scale, isCropping)
    readonly property rect roi: flickArea ? flickArea.roi : Qt.rect(0, 0, 0, 0)
    readonly property rect boundingRect: flickArea ? flickArea.boundingRect : Qt.rect(0, 0, 0, 0)

    signal setPreviewCenter(int x, int y)

    // The scale the engine gives results of the current controls and order.
    function controlsScale(): real {
        if (!imageProcessor || !currentControls)
            return 1
        const s = imageProcessor.outputScale(currentControls, filterOrder ?? [])
        return PreviewRules.finite(s) && s > 0 ? s : 1
    }

    function applyControls() {
        const s = controlsScale()
        if (s === _private.currentScale)
            return
        const x = (flickArea ? flickArea.contentX : 0) + centerOffsetX
        const y = (flickArea ? flickArea.contentY : 0) + centerOffsetY
        _private.currentScale = s
        setPreviewCenter(Math.trunc(x), Math.trunc(y))
    }

    onCurrentImageChanged: _private.currentScale = 1
    onProcResultChanged: {
        let s = procResult && PreviewRules.finite(procResult.scale) ? procResult.scale : 1
        // A result made with a scale never zooms the view while no upscaling
        // filter of the order is on.
        if (controlsScale() === 1)
            s = 1
        _private.currentScale = s
    }
    onCurrentControlsChanged: applyControls()
    onFilterOrderChanged: applyControls()

    property QtObject _private: QtObject {
        id: _private
        property real currentScale: 1
    }
}
