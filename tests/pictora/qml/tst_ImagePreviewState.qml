import QtQuick
import QtTest
import pictora

// The preview's scale state: the scale follows the engine's rule for the
// controls and the filter order, a scale change re-places the view once with
// whole pixels, results and image changes set it without re-placing.
Item {
    id: stage

    readonly property var engine: imageProcessor // qmllint disable unqualified

    function upscale(scale, enabled) {
        return { category: "Enhance", model: "Standard V2", enabled: enabled ?? true, params: { scale: scale } }
    }

    QtObject {
        id: flick
        property real contentX: 100.7
        property real contentY: 50.2
        property rect roi: Qt.rect(1, 2, 3, 4)
        property rect boundingRect: Qt.rect(5, 6, 7, 8)
    }

    Component {
        id: stateComponent
        ImagePreviewState {
            procResult: ({})
            currentControls: ({})
            filterOrder: []
            imageProcessor: stage.engine
            currentImage: "/photos/a.jpg"
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentRotation: 0
            isCropping: false
            imageSize: Qt.size(4000, 2000)
            realSize: Qt.size(1000, 1000)
            flickArea: flick
            zoom: 1
            centerOffsetX: 20
            centerOffsetY: 10
            maskTextures: ({})
        }
    }

    SignalSpy {
        id: centres
        signalName: "setPreviewCenter"
    }

    TestCase {
        name: "ImagePreviewState"

        property var scaleState: null

        function init() {
            scaleState = createTemporaryObject(stateComponent, stage)
            centres.target = scaleState
            centres.clear()
        }

        function test_controlsScale_data() {
            return [
                { tag: "upscale in the order", order: ["Enhance"], controls: { "Enhance": upscale(2) }, scale: 2 },
                { tag: "stale enabled upscale outside the order", order: ["Enhance2"],
                  controls: { "Enhance": upscale(3), "Enhance2": upscale(2) }, scale: 2 },
                { tag: "disabled upscale", order: ["Enhance"], controls: { "Enhance": upscale(2, false) }, scale: 1 },
                { tag: "no upscale", order: [], controls: { "Enhance": upscale(2) }, scale: 1 }
            ]
        }

        function test_controlsScale(data) {
            scaleState.filterOrder = data.order
            scaleState.currentControls = data.controls
            compare(scaleState.scale, data.scale)
            compare(centres.count, data.scale === 1 ? 0 : 1)
        }

        function test_scaleChangeRePlacesWithWholePixels() {
            scaleState.filterOrder = ["Enhance"]
            scaleState.currentControls = { "Enhance": upscale(2) }
            compare(centres.count, 1)
            // 100.7 + 20 and 50.2 + 10, read at the old scale, truncated.
            compare(centres.signalArguments[0][0], 120)
            compare(centres.signalArguments[0][1], 60)
            // Another setting with the same scale leaves the view alone.
            scaleState.currentControls = { "Enhance": upscale(2), "Denoise": { category: "Denoise", enabled: true } }
            compare(centres.count, 1)
            // Switching the upscale off re-places again.
            scaleState.currentControls = { "Enhance": upscale(2, false) }
            compare(scaleState.scale, 1)
            compare(centres.count, 2)
        }

        function test_resultSetsTheScaleWithoutRePlacing_data() {
            return [
                { tag: "result of the order's scale", order: ["Enhance"], controls: { "Enhance": upscale(2) },
                  result: { scale: 2 }, scale: 2 },
                { tag: "no upscale on: 1", order: [], controls: {}, result: { scale: 2 }, scale: 1 },
                { tag: "empty result: 1", order: ["Enhance"], controls: { "Enhance": upscale(2) }, result: {},
                  scale: 1 }
            ]
        }

        function test_resultSetsTheScaleWithoutRePlacing(data) {
            scaleState.filterOrder = data.order
            scaleState.currentControls = data.controls
            centres.clear()
            scaleState.procResult = data.result
            compare(scaleState.scale, data.scale)
            compare(centres.count, 0)
        }

        function test_newImageResetsTheScale() {
            scaleState.filterOrder = ["Enhance"]
            scaleState.currentControls = { "Enhance": upscale(2) }
            centres.clear()
            scaleState.currentImage = "/photos/b.jpg"
            compare(scaleState.scale, 1)
            compare(centres.count, 0)
        }

        function test_fitZoomAndRegions() {
            compare(scaleState.fitZoom, 0.25)
            scaleState.isCropping = true
            compare(scaleState.fitZoom, 0.25)
            scaleState.imageSize = Qt.size(0, 0)
            compare(scaleState.fitZoom, 0)
            compare(scaleState.roi, Qt.rect(1, 2, 3, 4))
            compare(scaleState.boundingRect, Qt.rect(5, 6, 7, 8))
            scaleState.flickArea = null
            compare(scaleState.boundingRect, Qt.rect(0, 0, 0, 0))
        }
    }
}
