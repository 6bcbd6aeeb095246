import QtQuick
import QtTest
import pictora

// The preview over the window's real utilities and engine: views and their
// switching, wheel zoom, the region requests and when a result is shown, and
// the scale taken from the engine's rule.
Item {
    id: stage
    width: 1000
    height: 636

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified
    readonly property var photoData: ({ uid: "/photos/a.jpg", filepath: "/photos/a.jpg",
                                        image: testImages.solid(4000, 3000, "#808080"),
                                        fullSize: Qt.size(4000, 3000) })

    Component {
        id: previewComponent
        ImagePreview {
            width: 1000
            height: 636
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/a.jpg"
            filterOrder: []
        }
    }

    SignalSpy {
        id: requests
        signalName: "requestProc"
    }

    TestCase {
        id: testCase
        name: "ImagePreview"
        when: windowShown

        property var preview: null

        function init() {
            mainSettings.lastViewMode = 1 // qmllint disable unqualified
            mainSettings.zoomSetting = "100" // qmllint disable unqualified
            mainSettings.updateZoomAfterUpscale = false // qmllint disable unqualified
            stage.engine.procCurrentRoiCalls = []
            preview = createTemporaryObject(previewComponent, stage)
            verify(preview)
            requests.target = preview
            requests.clear()
        }

        // A frame asked for and drawn: a still window draws none of its own.
        function settle() {
            wait(50)
            const window = preview.Window.window
            if (window)
                window.update()
            waitForRendering(preview)
            wait(50)
        }

        // A result of the current image covering `roi`, at `scale`.
        function result(roi, scale, filepath) {
            return { image: testImages.solid(Math.ceil(roi.width * scale), Math.ceil(roi.height * scale), "#00ff00"),
                     filepath: filepath ?? "/photos/a.jpg", requestRoi: roi, scale: scale,
                     imageSize: Qt.size(4000, 3000) }
        }

        function test_viewModes() {
            compare(preview.viewMode, ImagePreview.ViewMode.SideBySideView)
            preview.setViewMode(2)
            compare(preview.viewMode, ImagePreview.ViewMode.SplitView)
            verify(preview.flickArea instanceof SplitImageView)
            preview.setViewMode(0)
            compare(preview.viewMode, ImagePreview.ViewMode.SingleView)
            verify(preview.flickArea instanceof SingleImageView)
            // The layers live on in whatever view takes them.
            compare(preview.originalImageFlickable.parent.objectName, "flickableContainer")
            compare(preview.previewImageFlickable.parent.objectName, "previewContainer")
        }

        function test_invalidViewModeIsLoggedAndIgnored_data() {
            return [{ tag: "crop's number", mode: 3 }, { tag: "negative", mode: -1 }]
        }

        function test_invalidViewModeIsLoggedAndIgnored(data) {
            preview.setViewMode(2)
            ignoreWarning("Invalid view mode passed: " + data.mode)
            preview.setViewMode(data.mode)
            compare(preview.viewMode, ImagePreview.ViewMode.SplitView)
        }

        function test_lockShowsSingleAndUnlockTheStoredMode_data() {
            return [
                { tag: "stored split", stored: 2, after: ImagePreview.ViewMode.SplitView },
                { tag: "stored side by side", stored: 1, after: ImagePreview.ViewMode.SideBySideView },
                { tag: "stored single stays single", stored: 0, after: ImagePreview.ViewMode.SingleView }
            ]
        }

        function test_lockShowsSingleAndUnlockTheStoredMode(data) {
            mainSettings.lastViewMode = data.stored // qmllint disable unqualified
            preview.controlsAreLocked = true
            compare(preview.viewMode, ImagePreview.ViewMode.SingleView)
            preview.controlsAreLocked = false
            compare(preview.viewMode, data.after)
        }

        function test_menuChoiceIsNotStored() {
            preview.setViewMode(2)
            preview.controlsAreLocked = true
            preview.controlsAreLocked = false
            compare(preview.viewMode, ImagePreview.ViewMode.SideBySideView)
        }

        function test_cropShowsTheCropViewFitted() {
            mainSettings.lastViewMode = 2 // qmllint disable unqualified
            preview.beforeImageData = photoData
            settle()
            preview.zoomToValue(2)
            const cropped = []
            preview.cropRectUpdated.connect(r => cropped.push(r))
            // Opening the crop card locks the controls and starts cropping at once.
            preview.editMode = RightPanel.EditMode.Crop
            preview.controlsAreLocked = true
            preview.cropping = true
            verify(preview.flickArea instanceof CropView)
            compare(preview.viewMode, ImagePreview.ViewMode.SideBySideView)
            compare(preview.previewImageFlickable.parent, null)
            tryCompare(preview.previewControls.zoomControl, "currentZoom", preview.previewState.fitZoom)
            compare(preview.previewState.fitZoom, 0.15)
            compare(cropped.length, 1)
            compare(cropped[0], Qt.rect(0, 0, 1, 1))

            preview.cropping = false
            preview.controlsAreLocked = false
            preview.editMode = RightPanel.EditMode.None
            compare(preview.viewMode, ImagePreview.ViewMode.SplitView)
        }

        function test_cropForwardersReachOnlyTheCropView() {
            const rotations = []
            preview.rotationUpdated.connect(r => rotations.push(r))
            preview.setRotation(0.5)      // no crop view: nothing
            compare(rotations.length, 0)
            preview.cropping = true
            compare(rotations, [0])       // reported once when created
            preview.setRotation(0.5)
            compare(rotations, [0, 0.5])
        }

        function test_wheelNotches_data() {
            return [
                { tag: "three notches in from 100%", start: 1, deltas: [120, 120, 120], expected: 1.157625 },
                { tag: "small deltas add up to one notch", start: 1, deltas: [40, 40, 40], expected: 1.05 },
                { tag: "opposite deltas cancel", start: 1, deltas: [80, -80], expected: 1 },
                { tag: "a notch at 800% stays", start: 8, deltas: [120], expected: 8 },
                { tag: "a notch out", start: 1, deltas: [-120], expected: 0.95 }
            ]
        }

        function test_wheelNotches(data) {
            preview.beforeImageData = photoData
            preview.setViewMode(1)
            settle()
            preview.zoomToValue(data.start)
            const layer = preview.originalImageFlickable
            for (const d of data.deltas)
                mouseWheel(layer, 10, 10, 0, d)
            fuzzyCompare(preview.previewControls.zoomControl.currentZoom, data.expected, 1e-9)
        }

        function test_resultsOfAnotherImageScaleOrRegionAreHidden_data() {
            return [
                { tag: "another image", filepath: "/photos/b.jpg", scale: 1, grow: 0 },
                { tag: "another scale", filepath: "/photos/a.jpg", scale: 2, grow: 0 },
                { tag: "not covering the region", filepath: "/photos/a.jpg", scale: 1, grow: -50 }
            ]
        }

        function test_resultsOfAnotherImageScaleOrRegionAreHidden(data) {
            preview.setViewMode(0)
            preview.beforeImageData = photoData
            preview.zoomToValue(0.25)
            settle()
            const roi = preview.procRoi
            verify(roi.width > 0)
            const r = Qt.rect(roi.x, roi.y, roi.width + data.grow, roi.height)
            preview.procResult = result(r, data.scale, data.filepath)
            settle()
            compare(preview.previewImageFlickable.opacity, 0)
            verify(preview.originalImageFlickable.showImage)

            // The same region of the current image at its scale is shown once drawn.
            preview.procResult = result(roi, 1)
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            verify(!preview.originalImageFlickable.showImage)
        }

        function test_draggingTheResultRequestsOnceWhenItEnds() {
            preview.setViewMode(0)
            preview.beforeImageData = photoData
            preview.zoomToValue(0.5)
            settle()
            preview.procResult = result(preview.procRoi, 1)
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            settle()
            requests.clear()
            const layer = preview.previewImageFlickable
            const start = layer.contentX
            mousePress(layer, 500, 300)
            for (let i = 1; i <= 20; ++i) {
                mouseMove(layer, 500 - i * 10, 300 - i * 5)
                wait(5)
            }
            verify(preview.moving)
            compare(requests.count, 0)
            mouseRelease(layer, 300, 200)
            tryVerify(() => !preview.moving, 3000)
            verify(layer.contentX !== start)
            tryCompare(requests, "count", 1)
            wait(50)
            compare(requests.count, 1)
            compare(requests.signalArguments[0][0], preview.procRoi)
            // Both layers show the same place.
            compare(preview.originalImageFlickable.contentX, layer.contentX)
        }

        function test_zoomListChoiceRequestsAfterThePopupCloses() {
            preview.beforeImageData = photoData
            settle()
            requests.clear()
            const zoom = preview.previewControls.zoomControl
            zoom.combo.popup.open()
            tryVerify(() => zoom.pressed)
            zoom.combo.currentIndex = zoom.rows.length - 2   // 400%
            zoom.combo.activated(zoom.combo.currentIndex)
            compare(zoom.currentZoom, 4)
            wait(50)
            compare(requests.count, 0)
            zoom.combo.popup.close()
            tryCompare(requests, "count", 1)
            wait(50)
            compare(requests.count, 1)
        }

        function test_enhanceScaleTwoWaitsForItsResult() {
            preview.setViewMode(0)
            preview.beforeImageData = photoData
            preview.zoomToValue(0.25)
            settle()
            preview.procResult = result(preview.procRoi, 1)
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            const centres = []
            preview.previewState.setPreviewCenter.connect((x, y) => centres.push([x, y]))
            stage.engine.procCurrentRoiCalls = []

            preview.filterOrder = ["Enhance"]
            preview.currentControls = { "Enhance": { category: "Enhance", model: "Standard V2", enabled: true,
                                                     params: { scale: 2 } } }
            compare(preview.previewState.scale, 2)
            compare(centres.length, 1)
            compare(preview.previewImageFlickable.opacity, 0)
            tryVerify(() => stage.engine.procCurrentRoiCalls.length === 1)
            settle()
            // The shown result, made at scale 1, stays hidden.
            compare(preview.previewImageFlickable.opacity, 0)
            preview.procResult = result(preview.procRoi, 2)
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            compare(centres.length, 1)
        }

        // The scale comes from the filter order: a stale enabled "Enhance"
        // outside it does not keep the result hidden.
        function test_scaleOfTheOrdersUpscale() {
            preview.setViewMode(0)
            preview.beforeImageData = photoData
            preview.zoomToValue(0.25)
            settle()
            preview.filterOrder = ["Enhance2"]
            preview.currentControls = {
                "Enhance": { category: "Enhance", model: "Standard V2", enabled: true, params: { scale: 3 } },
                "Enhance2": { category: "Enhance", model: "Standard V2", enabled: true, params: { scale: 2 } }
            }
            compare(preview.previewState.scale, 2)
            settle()
            preview.procResult = result(preview.procRoi, 2)
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            compare(preview.previewState.scale, 2)
        }

        // With an upscale, the result layer shows the input layer's region at
        // the output scale, in the side-by-side and the split view: fitted,
        // at 100 %, and after pans, each answered by a result of the region.
        function test_upscaledResultShowsTheInputsRegion_data() {
            return [
                { tag: "2x side by side", scale: 2, mode: 1 },
                { tag: "4x side by side", scale: 4, mode: 1 },
                { tag: "4x split", scale: 4, mode: 2 }
            ]
        }

        function test_upscaledResultShowsTheInputsRegion(data) {
            const input = preview.originalImageFlickable
            const layer = preview.previewImageFlickable
            preview.setViewMode(data.mode)
            preview.beforeImageData = { uid: "/photos/a.jpg", filepath: "/photos/a.jpg",
                                        image: testImages.solid(800, 600, "#808080"), fullSize: Qt.size(800, 600) }
            let scale = 1
            const answer = () => {
                settle()
                tryVerify(() => !input.needsRecenter && !layer.needsRecenter && !preview.moving)
                preview.procResult = result(preview.procRoi, scale)
                tryCompare(layer, "opacity", 1)
                settle()
                const a = input.roi
                const b = layer.roi
                const shown = [b.x / scale, b.y / scale, b.width / scale, b.height / scale]
                const wanted = [a.x, a.y, a.width, a.height]
                verify(wanted.every((v, i) => Math.abs(v - shown[i]) <= 1),
                       "input " + JSON.stringify(wanted) + ", result " + JSON.stringify(shown))
            }
            preview.zoomToFit()
            answer()
            // The upscale switched on over the fitted view, then 100 %.
            scale = data.scale
            preview.filterOrder = ["Enhance"]
            preview.currentControls = { "Enhance": { category: "Enhance", model: "Standard V2", enabled: true,
                                                     params: { scale: data.scale } } }
            compare(preview.previewState.scale, data.scale)
            answer()
            preview.zoomToFit()
            answer()
            preview.zoomToValue(1)
            answer()
            verify(input.maxX > 200 && input.maxY > 200)
            for (const to of [[0.2, 0.3], [0.9, 0.1], [1, 1]]) {
                input.moveTo(input.maxX * to[0], input.maxY * to[1], false)
                answer()
            }
            // Pans by dragging the result pane.
            for (const by of [[120, 80], [-60, -150]]) {
                mouseDrag(layer, layer.width / 2, layer.height / 2, by[0], by[1])
                answer()
            }
        }
    }
}
