import QtQuick
import QtTest
import pictora
import TMaskController

// One zoomable layer: its regions, the Remove box, wheel steps, moves and the
// mapping of pointer positions.
Item {
    id: stage
    width: 400
    height: 300

    readonly property var engine: imageProcessor // qmllint disable unqualified

    TMaskController {
        id: mask
    }

    Component {
        id: layerComponent
        FlickableImage {
            width: 400
            height: 300
            name: "Layer"
            imageData: ({})
            originalImageData: ({})
            showGenerativePreviews: false
            currentControls: ({})
            imageProcessor: stage.engine
            isInpaintMask: false
            maskController: mask
            faceLandmarks: []
            selectedFaces: []
            currentZoom: 0.2
            currentScale: 1
            generativePreviewScale: 1
            panKeyHeld: false
            busyGenerating: false
            cropRect: Qt.rect(0, 0, 1, 1)
            cropRotation: 0
            maxX: Math.max(contentWidth - width, 0)
            maxY: Math.max(contentHeight - height, 0)
            showMask: false
            actualImageSize: Qt.size(4000, 3000)
        }
    }

    SignalSpy {
        id: zoomIns
        signalName: "zoomIn"
    }

    SignalSpy {
        id: zoomOuts
        signalName: "zoomOut"
    }

    TestCase {
        name: "FlickableImage"
        when: windowShown

        property var flick: null

        function init() {
            mask.boundingBox = Qt.rect(0, 0, 0, 0)
            flick = createTemporaryObject(layerComponent, stage)
            zoomIns.target = flick
            zoomOuts.target = flick
            zoomIns.clear()
            zoomOuts.clear()
        }

        function test_regionsOfTheMiddleQuarter() {
            compare(flick.contentWidth, 800)
            compare(flick.contentHeight, 600)
            flick.moveTo(200, 150, false)
            compare(flick.roi, Qt.rect(1000, 750, 2000, 1500))
            compare(flick.boundingRect, Qt.rect(1000, 750, 2000, 1500))
        }

        function test_turnedWholeImage() {
            flick.currentZoom = 0.1
            flick.cropRotation = Math.PI / 2
            compare(flick.boundingRect, Qt.rect(500, 0, 3000, 3000))
        }

        function test_noImageNoRegion() {
            flick.actualImageSize = flick.imageSize
            compare(flick.imageSize, Qt.size(0, 0))
            compare(flick.boundingRect, Qt.rect(0, 0, 0, 0))
        }

        function test_imageSizeOfItsImage() {
            flick.imageData = { image: testImages.solid(30, 20, "#ff0000") }
            compare(flick.imageSize, Qt.size(30, 20))
        }

        function test_removeBox() {
            mask.boundingBox = Qt.rect(5, 100, 20, 60)
            flick.imageData = { imageSize: Qt.size(4000, 3000) }
            compare(flick.inpaintBox, Qt.rect(0, 66, 128, 128))
        }

        function test_wheel_data() {
            return [
                { tag: "three small deltas", deltas: [40, 40, 40], ins: 1, outs: 0 },
                { tag: "cancelling deltas", deltas: [80, -80], ins: 0, outs: 0 },
                { tag: "two notches out", deltas: [-120, -240], ins: 0, outs: 2 },
                { tag: "wheel off while cropping", deltas: [120], off: true, ins: 0, outs: 0 }
            ]
        }

        function test_wheel(data) {
            flick.mouseWheelEnabled = !data.off
            for (const d of data.deltas)
                mouseWheel(flick, 10, 10, 0, d)
            compare(zoomIns.count, data.ins)
            compare(zoomOuts.count, data.outs)
        }

        function test_moveToIsClampedAndScaled() {
            flick.moveTo(5000, -20, false)
            compare(flick.contentX, 400)
            compare(flick.contentY, 0)
            flick.moveTo(1000, 750, false, true)   // image pixels
            compare(flick.contentX, 200)
            compare(flick.contentY, 150)
            flick.maxX = NaN
            flick.moveTo(0, 0, false)
            compare(flick.contentX, 200)
        }

        function test_zoomKeepsTheCentre() {
            flick.moveTo(200, 150, false)
            flick.currentZoom = 0.4
            verify(flick.needsRecenter)
            tryVerify(() => !flick.needsRecenter)
            compare(flick.roi, Qt.rect(1500, 1125, 1000, 750))
        }

        // The zoom and the image size swapped for a four times larger image
        // at a quarter of the zoom, either first: the content keeps its size
        // and the view stays where it was.
        function test_sameContentSizeKeepsThePosition_data() {
            return [
                { tag: "zoom first", zoomFirst: true },
                { tag: "size first", zoomFirst: false }
            ]
        }

        function test_sameContentSizeKeepsThePosition(data) {
            wait(0) // the layer at rest
            flick.moveTo(300, 200, false)
            compare(flick.contentX, 300)
            if (data.zoomFirst) {
                flick.currentZoom = 0.05
                flick.actualImageSize = Qt.size(16000, 12000)
            } else {
                flick.actualImageSize = Qt.size(16000, 12000)
                flick.currentZoom = 0.05
            }
            compare(flick.contentWidth, 800)
            tryVerify(() => !flick.needsRecenter)
            compare(flick.contentX, 300)
            compare(flick.contentY, 200)
            // And back.
            flick.currentZoom = 0.2
            flick.actualImageSize = Qt.size(4000, 3000)
            tryVerify(() => !flick.needsRecenter)
            compare(flick.contentX, 300)
            compare(flick.contentY, 200)
        }

        function test_mapPoint_data() {
            return [
                { tag: "inside", x: 400, y: 300, scale: 1, expected: Qt.point(2000, 1500) },
                { tag: "divided by the scale", x: 400, y: 300, scale: 2, expected: Qt.point(1000, 750) },
                { tag: "left of the image", x: -1, y: 300, scale: 1, expected: Qt.point(-1, -1) },
                { tag: "at the far edge", x: 800, y: 300, scale: 1, expected: Qt.point(-1, -1) }
            ]
        }

        function test_mapPoint(data) {
            flick.currentScale = data.scale
            flick.currentZoom = 0.2 / data.scale
            compare(flick.mapPoint(data.x, data.y), data.expected)
        }

        // Both layers give input pixels: the input layer's image is the
        // input, the result's is the input times the scale.
        function test_mapPointOfBothLayers_data() {
            return [
                { tag: "input layer at scale 2", size: Qt.size(400, 300), zoom: 1, expected: Qt.point(200, 150) },
                { tag: "result at scale 2", size: Qt.size(800, 600), zoom: 0.5, expected: Qt.point(200, 150) }
            ]
        }

        function test_mapPointOfBothLayers(data) {
            flick.originalImageData = { image: testImages.solid(400, 300, "#808080") }
            flick.currentScale = 2
            flick.actualImageSize = data.size
            flick.currentZoom = data.zoom
            compare(flick.contentWidth, 800)
            compare(flick.mapPoint(400, 300), data.expected)
        }

        function test_moveToCenterAsksForTheSettingsZoom_data() {
            return [
                { tag: "fit", setting: "fit", fit: 1, value: [] },
                { tag: "percentage", setting: "200", fit: 0, value: [2] }
            ]
        }

        function test_moveToCenterAsksForTheSettingsZoom(data) {
            const fits = []
            const values = []
            flick.zoomToFit.connect(() => fits.push(1))
            flick.zoomToValue.connect(v => values.push(v))
            flick.zoomSettings = data.setting
            flick.moveToCenter()
            compare(fits.length, data.fit)
            compare(values, data.value)
            compare(flick.contentX, 200)
            compare(flick.contentY, 150)
        }
    }
}
