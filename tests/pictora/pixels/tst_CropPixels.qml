import QtQuick
import QtTest
import pictora

// What the crop view draws over the preview's input layer: the input
// unchanged inside the crop box, at half brightness around it, the box
// centred in the view however the image is turned.
Item {
    id: stage
    width: 600
    height: 400

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified
    readonly property var input: ({ uid: "/photos/grey.png", filepath: "/photos/grey.png",
                                    image: testImages.solid(800, 600, "#c08040"),
                                    fullSize: Qt.size(800, 600) })

    Component {
        id: previewComponent
        ImagePreview {
            width: 600
            height: 400
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/grey.png"
            filterOrder: []
        }
    }

    TestCase {
        name: "CropPixels"
        when: windowShown

        function near(pixel, expected, what) {
            const c = Qt.color(expected)
            verify(Math.abs(pixel.r - c.r) <= 0.03 && Math.abs(pixel.g - c.g) <= 0.03 && Math.abs(pixel.b - c.b) <= 0.03,
                   what + ": " + pixel + " for " + expected)
        }

        function test_darkensOutsideTheCentredCrop_data() {
            return [{ tag: "upright", rotation: 0 }, { tag: "turned", rotation: 0.3 }]
        }

        function test_darkensOutsideTheCentredCrop(data) {
            const preview = createTemporaryObject(previewComponent, stage)
            preview.beforeImageData = input
            preview.currentCropRect = Qt.rect(0.3, 0.3, 0.4, 0.4)
            preview.currentRotation = data.rotation
            waitForRendering(preview)
            preview.cropping = true
            wait(200)
            waitForRendering(preview)
            const view = preview.flickArea
            verify(view instanceof CropView)
            const region = view.croppedRegion
            fuzzyCompare(region.x + region.width / 2, 0.5, 1e-9)
            fuzzyCompare(region.y + region.height / 2, 0.5, 1e-9)
            // The crop centre of the turned image lies on the view centre.
            const image = findChild(view, "cropImage")
            const c = image.mapToItem(view, 0.5 * image.width, 0.5 * image.height)
            fuzzyCompare(c.x, view.width / 2, 0.5)
            fuzzyCompare(c.y, view.height / 2, 0.5)

            const shot = grabImage(preview)
            const origin = view.mapToItem(preview, 0, 0)
            const cx = origin.x + view.width / 2
            const cy = origin.y + view.height / 2
            const left = origin.x + region.x * view.width
            const top = origin.y + region.y * view.height
            // Inside the box: the input as it is.
            near(shot.pixel(cx, cy), "#c08040", "centre")
            near(shot.pixel(left + 12, cy), "#c08040", "inside the left edge")
            // Just outside the box, still over the image: half as bright.
            near(shot.pixel(left - 14, cy), "#604020", "outside the left edge")
            near(shot.pixel(cx, top - 14), "#604020", "above the top edge")
        }
    }
}
