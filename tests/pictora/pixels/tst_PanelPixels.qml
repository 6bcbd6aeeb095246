import QtQuick
import QtTest
import BrisaUI
import pictora

// The status pill and the analysis checklist as drawn, in both themes: the
// pill blurs the view beneath it while processing, turns blue in Completed
// and shrinks to its icon; the checklist marks a run halfway with a skipped
// row. Screenshots go to the screenshot folder for a look.
TestCase {
    id: test
    name: "PanelPixels"
    width: 360
    height: 420
    visible: true
    when: windowShown

    Component {
        id: engineComponent
        QtObject {
            property real progress: 0.4
            property bool processing: true
            property string finishedFilter: ""
            property bool downloadingModels: false
            property var inputImage: ({ "uid": "a.jpg" })
            signal autoProblemsUpdated(string uid, var problems)
        }
    }

    Component {
        id: sceneComponent
        Rectangle {
            width: 360
            height: 420
            color: BrisaStyle.color.panelBkg
            property alias pill: pill
            property alias checklist: checklist

            // Sharp black and white stripes under the pill.
            Item {
                id: view
                width: 360
                height: 60
                Row {
                    Repeater {
                        model: 90
                        Rectangle {
                            required property int index
                            width: 4
                            height: 60
                            color: index % 2 ? "white" : "black"
                        }
                    }
                }
            }

            StatusBar {
                id: pill
                x: 10
                y: 16
                height: 28
                controlState: null
                imageLoaded: true
                originalRequested: false
                noFiltersAreEnabled: false
                isLoadingImage: false
                isRunningAutopilot: false
                faceCount: 2
                status: "Denoising"
                editMode: RightPanel.EditMode.None
                hoverMode: editMode
                previewUpdated: true
                imageProcessor: engineComponent.createObject(pill)
                imageView: view
                panningOffProccedArea: false
            }

            AutoPilotStatus {
                id: checklist
                y: 80
                width: 360
                height: 340
                controlState: controls
                imageProcessor: pill.imageProcessor
                isLoadingImage: false
                canLensCorrect: false
                isPanelCollapsed: false
            }
        }
    }

    // A controller with one image, for the checklist.
    property var controls: Qt.createQmlObject("import TControls; TControls {}", test)

    function shot(item, name) {
        const image = grabImage(item)
        image.save(testFiles.screenshotFolder + "/" + name + (BrisaStyle.darkMode ? "-dark" : "-light") + ".png") // qmllint disable unqualified
        return image
    }

    // The spread of grey levels along the pill's middle row, over the stripes.
    function spread(image, pill) {
        let low = 255
        let high = 0
        const y = pill.y + pill.height / 2
        // The right padding: no content drawn there.
        for (let x = pill.x + pill.width - 3; x > pill.x + pill.width - 15; --x) {
            const c = image.pixel(x, y)
            low = Math.min(low, c.r * 255)
            high = Math.max(high, c.r * 255)
        }
        return high - low
    }

    function test_pixels_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_pixels(data) {
        BrisaStyle.darkMode = data.dark
        controls.loadImages(["a.jpg"])
        const scene = createTemporaryObject(sceneComponent, test)
        const pill = scene.pill
        waitForRendering(scene)

        // Processing: a blurred view beneath a translucent pill.
        compare(pill.progressState, ProgressState.Processing)
        let image = shot(scene, "pill-processing")
        const blurred = spread(image, pill)
        const sharp = (() => {
            let low = 255, high = 0
            for (let x = 200; x < 230; ++x) {
                const c = image.pixel(x, 30)
                low = Math.min(low, c.r * 255)
                high = Math.max(high, c.r * 255)
            }
            return high - low
        })()
        verify(sharp > 200, "the stripes beside the pill are sharp: " + sharp)
        verify(blurred < sharp / 2, "blurred under the pill: " + blurred + " against " + sharp)

        // Completed: blue.
        pill.status = ""
        pill.imageProcessor.processing = false
        pill.imageProcessor.progress = 1
        compare(pill.progressState, ProgressState.Completed)
        wait(200)
        waitForRendering(scene)
        image = shot(scene, "pill-completed")
        const blue = image.pixel(pill.x + pill.width - 4, pill.y + pill.height / 2)
        verify(Qt.colorEqual(blue, BrisaStyle.color.primeBlue), "blue in Completed: " + blue)

        // Collapsed to its icon.
        tryCompare(pill, "width", 28, 3000)
        wait(200)
        waitForRendering(scene)
        image = shot(scene, "pill-collapsed")
        verify(!Qt.colorEqual(image.pixel(pill.x + 24, pill.y + 14), BrisaStyle.color.primeBlue))

        // The checklist halfway, faces skipped.
        pill.imageProcessor.autoProblemsUpdated("a.jpg", { "currentStep": "params", "faceCount": -1,
                                                          "existSalient": true })
        wait(300)
        waitForRendering(scene)
        image = shot(scene.checklist, "checklist-skipped")
        const faces = findChild(scene.checklist, "facesStep")
        compare(faces.status, AutoPilotStatus.StepStatus.Skipped)
        const badge = findChild(faces, "skippedBadge")
        const at = badge.mapToItem(scene.checklist, 2, badge.height / 2)
        verify(Qt.colorEqual(image.pixel(at.x, at.y), BrisaStyle.color.darkestGray), "the badge is drawn")
        compare(findChild(scene.checklist, "paramsStep").status, AutoPilotStatus.StepStatus.InProgress)
        controls.closeImage(0)
    }

    function cleanupTestCase() {
        BrisaStyle.darkMode = true
    }
}
