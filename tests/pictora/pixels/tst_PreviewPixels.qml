import QtQuick
import QtTest
import pictora

// What the preview draws with the real image items and shaders: the split
// view left and right of its line, the side-by-side view while the result is
// pending and once it is shown.
Item {
    id: stage
    width: 400
    height: 336

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified
    // Red input, green result.
    readonly property var input: ({ uid: "/photos/red.png", filepath: "/photos/red.png",
                                    image: testImages.solid(800, 600, "#ff0000") })

    Component {
        id: previewComponent
        ImagePreview {
            width: 400
            height: 336
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/red.png"
            filterOrder: []
        }
    }

    TestCase {
        name: "PreviewPixels"
        when: windowShown

        property var preview: null

        function init() {
            mainSettings.zoomSetting = "fit" // qmllint disable unqualified
        }

        function cleanup() {
            mainSettings.zoomSetting = "100" // qmllint disable unqualified
            mainSettings.lastViewMode = 1 // qmllint disable unqualified
        }

        function near(pixel, expected) {
            const c = Qt.color(expected)
            return Math.abs(pixel.r - c.r) <= 0.02 && Math.abs(pixel.g - c.g) <= 0.02
                    && Math.abs(pixel.b - c.b) <= 0.02
        }

        function check(image, x, y, expected, what) {
            const p = image.pixel(x, y)
            verify(near(p, expected), what + " at " + x + ", " + y + ": " + p)
        }

        function open(mode) {
            mainSettings.lastViewMode = mode // qmllint disable unqualified
            preview = createTemporaryObject(previewComponent, stage)
            preview.beforeImageData = input
            waitForRendering(preview)
            wait(100)
            waitForRendering(preview)
        }

        function showResult() {
            const roi = preview.procRoi
            verify(roi.width > 0, "a region on screen")
            preview.procResult = { image: testImages.solid(roi.width, roi.height, "#00ff00"),
                                   filepath: "/photos/red.png", requestRoi: roi, scale: 1,
                                   imageSize: Qt.size(800, 600) }
            tryCompare(preview.previewImageFlickable, "opacity", 1)
            waitForRendering(preview)
        }

        function test_split_data() {
            return [
                { tag: "middle", drag: 0, line: 200 },
                { tag: "dragged to 0.3", drag: -80, line: 120 }
            ]
        }

        function test_split(data) {
            open(2)
            showResult()
            if (data.drag !== 0) {
                const area = findChild(preview, "dividerArea")
                const cx = area.width / 2
                mousePress(area, cx, 100)
                mouseMove(area, cx + data.drag / 2, 100)
                mouseMove(area, cx + data.drag / 2, 100)
                mouseRelease(area, cx + data.drag / 2, 100)
                fuzzyCompare(findChild(preview, "horizontalSplitViewEffect").dividerValueX, 0.3, 1e-9)
                waitForRendering(preview)
            }
            const image = grabImage(preview)
            check(image, 20, 150, "#ff0000", "input left of the line")
            check(image, data.line - 10, 150, "#ff0000", "input just left of the line")
            check(image, data.line + 10, 250, "#00ff00", "result right of the line")
            check(image, 390, 150, "#00ff00", "result at the right edge")
        }

        function test_sideBySidePendingThenResult() {
            open(1)
            const frame = findChild(preview, "previewImageFrame")
            const rightX = frame.x + frame.width / 2
            let image = grabImage(preview)
            check(image, 99, 150, "#ff0000", "input on the left")
            check(image, rightX, 150, "#ff0000", "copy of the input on the right while pending")
            showResult()
            image = grabImage(preview)
            check(image, 99, 150, "#ff0000", "input on the left")
            check(image, rightX, 150, "#00ff00", "result on the right")
        }
    }
}
