import QtQuick
import QtTest
import BrisaUI
import pictora

// What painting on the preview draws: the mask overlay on both halves of the
// side-by-side view, the brush cursor while removing; and screenshots of the
// overlay with the cursor, face boxes, the navigator, preview boxes and the
// dimensions card in both themes.
Item {
    id: stage
    width: 1100
    height: 636

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified
    readonly property var grey: ({ uid: "/photos/grey.png", filepath: "/photos/grey.png",
                                   image: testImages.solid(800, 600, "#808080") })
    readonly property var photo: ({ uid: "/photos/photo.png", filepath: "/photos/photo.png",
                                    image: testImages.photo(1800, 1200, 3) })

    Component {
        id: previewComponent
        ImagePreview {
            width: 800
            height: 636
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/grey.png"
            filterOrder: []
        }
    }

    Rectangle {
        id: navSlot
        x: 800
        width: 300
        height: 150
        color: BrisaStyle.color.almostBlack
    }

    TestCase {
        name: "PaintPixels"
        when: windowShown

        property var preview: null

        function init() {
            mainSettings.zoomSetting = "fit" // qmllint disable unqualified
            stage.sessionControls.reset()
            stage.sessionControls.loadImages(["/photos/grey.png"])
            stage.sessionControls.initializeFilter("Denoise", "Denoise")
            stage.sessionControls.setActiveCategory("Denoise")
        }

        function cleanup() {
            mainSettings.zoomSetting = "100" // qmllint disable unqualified
            mainSettings.lastViewMode = 1 // qmllint disable unqualified
            BrisaStyle.darkMode = true
        }

        function open(mode, data) {
            mainSettings.lastViewMode = mode // qmllint disable unqualified
            preview = createTemporaryObject(previewComponent, stage)
            preview.beforeImageData = data
            settle()
        }

        function settle() {
            waitForRendering(preview)
            wait(400) // the overlay's worker
            waitForRendering(preview)
        }

        function reddish(p) {
            return p.r > p.g + 0.15 && p.r > p.b + 0.15
        }

        function test_sideBySideHalvesShowTheSameMask() {
            open(1, stage.grey)
            preview.showMask = true
            preview.editMode = RightPanel.EditMode.Subject
            preview.subjectStrokes = [{ id: "s", mode: "basic-add", brushSize: 60, points: [[400, 300], [420, 300]] }]
            settle()
            verify(findChild(preview, "maskPreviewRight").visible)
            const half = preview.width / 2
            const cy = (preview.height - 36) / 2
            // The overlay's worker paints the mask once it is done.
            tryVerify(() => {
                const shot = grabImage(preview)
                return reddish(shot.pixel(half / 2, cy)) && reddish(shot.pixel(half + half / 2, cy))
            }, 10000, "the mask in both halves")
            const image = grabImage(preview)
            // Each half shows the whole image fitted: its centre is selected,
            // its corners are not.
            for (const left of [0, half]) {
                const cx = left + half / 2
                verify(reddish(image.pixel(cx, cy)), "centre of the half at " + left + ": " + image.pixel(cx, cy))
                verify(!reddish(image.pixel(left + 10, cy)), "edge of the half at " + left)
            }
        }

        function test_removingCursor() {
            open(0, stage.grey)
            preview.showMask = true
            preview.editMode = RightPanel.EditMode.Subject
            const mask = preview.maskController
            mask.mode = "basic-add"
            mask.basicBrushSize = 100
            preview.altPressed = true
            preview.previewBrushSize = true
            settle()
            const cursor = findChild(preview, "brushCursor")
            verify(cursor.visible)
            verify(cursor.width >= 16)
            const image = grabImage(preview)
            const cx = Math.floor(cursor.x + cursor.width / 2)
            const cy = Math.floor(cursor.y + cursor.height / 2)
            // The minus sign: a black line inside a white bar.
            const line = image.pixel(cx, cy)
            verify(line.r < 0.2 && line.g < 0.2, "black line: " + line)
            const bar = image.pixel(cx, Math.floor(cursor.y + cursor.height / 2 - 1.5))
            verify(bar.r > 0.7 && bar.g > 0.7, "white bar: " + bar)
            // The black inner ring, 2 px inside the white ring.
            const ring = image.pixel(Math.floor(cursor.x + 3), cy)
            verify(ring.r < 0.3, "black inner ring: " + ring)
        }

        function shot(item, name) {
            const image = grabImage(item)
            image.save(testFiles.screenshotFolder + "/paint-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") + ".png") // qmllint disable unqualified
        }

        function test_shots_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        function test_shots(data) {
            BrisaStyle.darkMode = data.dark
            const cs = stage.sessionControls
            open(0, stage.photo)

            // A subject selection with the brush cursor.
            preview.showMask = true
            preview.editMode = RightPanel.EditMode.Subject
            preview.subjectStrokes = [{ id: "s", mode: "basic-add", brushSize: 40,
                                        points: [[600, 500], [900, 650], [1200, 600]] }]
            preview.maskController.mode = "basic-add"
            preview.maskController.basicBrushSize = 40
            preview.previewBrushSize = true
            settle()
            shot(stage, "subject")

            // The navigator with its pan rectangle, the mask and face dots.
            preview.previewBrushSize = false
            preview.faceLandmarks = [[200, 200, 320, 330, 0.95], [1300, 300, 1400, 420, 0.4]]
            cs.initializeFilter("Face Recovery", "Face Recovery")
            cs.setActiveCategory("Face Recovery")
            cs.setParam("Face Recovery", "selectedFaces", [0])
            preview.currentControls = cs.currentControls
            preview.navigator.parent = navSlot
            preview.zoomToValue(1)
            settle()
            shot(stage, "navigator")

            // Faces mode with its boxes.
            preview.showMask = false
            preview.editMode = RightPanel.EditMode.Faces
            preview.showFaces = "Face Recovery"
            preview.zoomToFit()
            settle()
            shot(stage, "faces")
            preview.showFaces = null
            preview.editMode = RightPanel.EditMode.None

            // Preview boxes: a finished render and one in progress.
            cs.initializeFilter("Vozid Udizi", "Vozid Udizi")
            cs.setActiveCategory("Vozid Udizi")
            preview.currentControls = cs.currentControls
            preview.previewingGenerativeModel = true
            preview.maskController.generativePreviewSize = 512
            const mask = preview.maskController
            mask.addGeneratedPreview("photo", Qt.point(500, 400), 1)
            const t = {}
            t[mask.generativePreviews[0].uid] = testImages.photo(512, 512, 9)
            mask.generativePreviewTextures = t
            mask.addGeneratedPreview("photo", Qt.point(1250, 800), 1)
            stage.engine.cancelProc()
            preview.busyGenerating = true
            settle()
            shot(stage, "previews")
            preview.busyGenerating = false
            mask.clearGeneratedPreviews()
            preview.previewingGenerativeModel = false

            // The dimensions card.
            preview.inputSize = Qt.size(1800, 1200)
            preview.croppedSize = Qt.size(1800, 1200)
            preview.outputSize = Qt.size(3600, 2400)
            const footer = findChild(preview, "dimensionFooter")
            mouseMove(footer, 30, 10)
            tryVerify(() => findChild(footer, "dimensionsCard").visible)
            settle()
            shot(stage, "dimensions")
            preview.navigator.parent = preview
        }
    }
}
