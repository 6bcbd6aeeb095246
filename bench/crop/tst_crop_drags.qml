import QtQuick
import QtTest
import pictora

// Benchmark of the crop view's drags (not a test of the suite): a 24 MP
// photograph in crop mode in a 1920 x 1080 preview, 60-move resize, pan and
// rotation drags. Prints per drag the GUI-thread time of each move (event,
// handlers and bindings, measured around the synthetic move) as median and
// 95th percentile in whole ms (the clock QML has), and the engine requests the preview made during the
// drag; then applies the crop and prints the next request's region. Run by
// bench/crop/run.sh. The target is 16 ms per move and no request.
Item {
    id: stage
    width: 1920
    height: 1080

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified

    Component {
        id: previewComponent
        ImagePreview {
            width: 1920
            height: 1080
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/bench.jpg"
            filterOrder: []
        }
    }

    SignalSpy {
        id: requests
        signalName: "requestProc"
    }

    TestCase {
        name: "CropDrags"
        when: windowShown

        function percentile(sorted, p) {
            return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))]
        }

        function drag(preview, name, from, to) {
            const view = preview.flickArea
            requests.clear()
            mousePress(view, from.x, from.y)
            const times = []
            for (let i = 1; i <= 60; ++i) {
                const t = i / 60
                const start = Date.now()
                mouseMove(view, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t)
                times.push(Date.now() - start)
            }
            mouseRelease(view, to.x, to.y)
            times.sort((a, b) => a - b)
            console.log("crop_drag " + name + " median_ms=" + percentile(times, 0.5).toFixed(0) + " p95_ms="
                        + percentile(times, 0.95).toFixed(0) + " requests=" + requests.count)
        }

        function test_drags() {
            const preview = createTemporaryObject(previewComponent, stage)
            requests.target = preview
            preview.beforeImageData = { uid: "/photos/bench.jpg", filepath: "/photos/bench.jpg",
                                        image: testImages.photo(6000, 4000), fullSize: Qt.size(6000, 4000) }
            waitForRendering(preview)
            preview.cropping = true
            wait(500)
            waitForRendering(preview)
            const view = preview.flickArea
            const r = view.croppedRegion
            const right = (r.x + r.width) * view.width
            const bottom = (r.y + r.height) * view.height
            drag(preview, "resize", Qt.point(right, bottom), Qt.point(right - 400, bottom - 250))
            const r2 = view.croppedRegion
            const cx = (r2.x + r2.width / 2) * view.width
            const cy = (r2.y + r2.height / 2) * view.height
            drag(preview, "pan", Qt.point(cx, cy), Qt.point(cx + 150, cy + 100))
            drag(preview, "rotation", Qt.point(20, view.height / 2), Qt.point(20, 60))

            const crop = view.cropRect
            requests.clear()
            preview.cropping = false
            preview.currentCropRect = crop
            preview.currentRotation = view.cropRotation
            tryVerify(() => requests.count > 0, 5000)
            console.log("crop_apply next_request_roi=" + JSON.stringify(requests.signalArguments[requests.count - 1]))
        }
    }
}
