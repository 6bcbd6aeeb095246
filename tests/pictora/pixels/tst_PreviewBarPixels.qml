import QtQuick
import QtTest
import BrisaUI
import pictora

// The bottom bar's before/after capture on a real window: the file written
// into the download folder (made when missing, a space and accents in its
// name, a second capture beside the first, folders that cannot be written),
// the usage event, the popup and its link; then pictures of the bar and the
// popup in both themes.
Item {
    id: stage
    width: 1100
    height: 560

    // A comparison view: the original on the left half, the result on the right.
    Row {
        id: comparison
        objectName: "comparison"
        width: 1001
        height: 240
        Rectangle {
            width: 500
            height: parent.height
            color: "#C03020"
        }
        Rectangle {
            width: 501
            height: parent.height
            color: "#20B040"
        }
    }

    QtObject {
        id: controller
        property var loadedImages: ["/photos/photo.jpg", "/photos/two.jpg", "/photos/three.jpg"]
        property var selectedImages: [0, 1]
        property var currentControls: ({ "Denoise": { "enabled": true, "params": { "strength": 40 } },
                                         "filterOrder": ["Denoise"], "autopilot": false })
        property var filterOrder: ["Denoise"]
    }

    QtObject {
        id: engineStandIn
        property string status: ""
        property real totalProgress: 0
        property bool processing: false
        signal generativePreviewFinished(string uid, var imageData)
    }

    QtObject {
        id: masks
        property bool generatingGenerativePreview: false
    }

    Component {
        id: barComponent
        PreviewControls {
            y: 500
            width: stage.width
            height: 36
            engine: engineStandIn
            controlStateRef: controller
            isFileViewExpanded: true
            fitScale: 0.5
            flickArea: comparison
            originalRequested: false
            imageLoaded: true
            isLoadingImage: false
            isAutopilotRunning: false
            progressState: ProgressState.Completed
            editMode: RightPanel.EditMode.None
            fileName: "photo.jpg"
            currentScale: 1
            inputSize: Qt.size(4000, 3000)
            croppedSize: Qt.size(4000, 3000)
            outputSize: Qt.size(4000, 3000)
            maskController: masks
            errorStatus: ""
            viewOriginal: false
        }
    }

    Item {
        id: elsewhere
        focus: false
    }

    Image {
        id: reader
        cache: false
    }

    SignalSpy {
        id: missingSpy
        target: osUtils // qmllint disable unqualified
        signalName: "fileMissing"
    }

    SignalSpy {
        id: failedSpy
        target: osUtils // qmllint disable unqualified
        signalName: "showFileError"
    }

    TestCase {
        id: test
        name: "PreviewBarPixels"
        when: windowShown

        readonly property string captureEvent: "Side by Side Image Captured"
        property var bar: null

        function popup() {
            return findChild(bar, "capturePopup")
        }

        function init() {
            BrisaStyle.darkMode = true
            previewPanel.viewMode = ImagePreview.ViewMode.SideBySideView // qmllint disable unqualified
            eventTracker.events = [] // qmllint disable unqualified
            engineStandIn.status = ""
            engineStandIn.totalProgress = 0
            engineStandIn.processing = false
            bar = createTemporaryObject(barComponent, stage)
            verify(bar)
        }

        function cleanupTestCase() {
            testFiles.useDownloadFolder("") // qmllint disable unqualified
        }

        function captureEvents() {
            return eventTracker.events.filter((e) => e.name === captureEvent) // qmllint disable unqualified
        }

        // Clicks the capture button and waits for the popup to show.
        function capture() {
            popup().visible = false
            const button = findChild(bar, "captureButton")
            verify(button.visible && button.enabled)
            mouseClick(button)
            tryVerify(() => popup().visible, 5000)
        }

        // The PNG file at `path`: its size, and its colour at x, y.
        function readBack(path, x, y) {
            reader.source = ""
            reader.source = imageUtils.stringToUrl(path) // qmllint disable unqualified
            tryCompare(reader, "status", Image.Ready, 5000)
            reader.width = reader.sourceSize.width
            reader.height = reader.sourceSize.height
            waitForRendering(reader)
            const image = grabImage(reader)
            const read = { width: reader.sourceSize.width, height: reader.sourceSize.height, color: image.pixel(x, y) }
            reader.source = ""
            return read
        }

        // The first capture writes the view as it is shown under the image's
        // name into a download folder made for it; the second goes beside it;
        // the run reports one capture, with the system and the controls map.
        function test_captureWritesThePngAndReportsOnce() {
            const folder = testFiles.useDownloadFolder("Downloads") // qmllint disable unqualified
            verify(folder !== "")
            verify(!osUtils.fileExists(folder)) // qmllint disable unqualified

            capture()
            const first = folder + "/photo.jpg_before_and_after.png"
            compare(popup().savePath, first)
            verify(osUtils.fileExists(first)) // qmllint disable unqualified
            const right = readBack(first, 750, 120)
            compare(right.width, 1001)
            compare(right.height, 240)
            verify(Qt.colorEqual(right.color, "#20B040"), String(right.color))
            verify(Qt.colorEqual(readBack(first, 250, 120).color, "#C03020"))
            verify(String(popup().imageSource) !== "")
            compare(findChild(popup(), "captureLink").text, "View in file explorer")

            capture()
            const second = folder + "/photo.jpg_before_and_after-1.png"
            compare(popup().savePath, second)
            verify(osUtils.fileExists(second)) // qmllint disable unqualified
            compare(readBack(second, 750, 120).width, 1001)

            const events = captureEvents()
            compare(events.length, 1)
            compare(events[0].properties.os, "Linux " + osUtils.operatingSystemVersion()) // qmllint disable unqualified
            verify(events[0].properties.os.length > "Linux ".length)
            compare(JSON.parse(events[0].properties.settings), controller.currentControls)
        }

        function test_folderWithSpaceAndAccents() {
            const folder = testFiles.useDownloadFolder("My down loads/été") // qmllint disable unqualified
            capture()
            const path = folder + "/photo.jpg_before_and_after.png"
            compare(popup().savePath, path)
            verify(osUtils.fileExists(path)) // qmllint disable unqualified
            compare(readBack(path, 10, 10).width, 1001)
        }

        // A download folder that cannot be written: no file, no link, the
        // failure said in the popup and the log, the picture still shown.
        function test_unwritableFolder_data() {
            return [
                { tag: "read-only folder", folder: "read-only", readOnly: true },
                { tag: "under a regular file", folder: "blocked/Downloads", readOnly: false },
                { tag: "a system folder", folder: "/proc/self", readOnly: false },
            ]
        }

        function test_unwritableFolder(data) {
            verify(testFiles.write("blocked", "a file, not a folder")) // qmllint disable unqualified
            if (data.readOnly) {
                verify(testFiles.makeReadOnlyFolder(data.folder)) // qmllint disable unqualified
                if (testFiles.write(data.folder + "/probe", "x")) // qmllint disable unqualified
                    skip("this user writes into read-only folders")
            }
            const folder = testFiles.useDownloadFolder(data.folder) // qmllint disable unqualified
            const path = folder + "/photo.jpg_before_and_after.png"
            ignoreWarning("Could not save the before/after capture to " + path)
            capture()
            compare(popup().savePath, "")
            verify(!osUtils.fileExists(path)) // qmllint disable unqualified
            compare(findChild(popup(), "captureLink").text, "Could not save the capture")
            tryCompare(findChild(popup(), "capturePicture"), "status", Image.Ready)
            missingSpy.clear()
            failedSpy.clear()
            mouseClick(findChild(popup(), "captureLinkArea"))
            compare(missingSpy.count + failedSpy.count, 0)
            verify(popup().visible)
            compare(captureEvents().length, 1)
        }

        // The popup's place and size, its hiding on a focus change and with
        // the button, and its link to the file manager.
        function test_popup() {
            const folder = testFiles.useDownloadFolder("Popup downloads") // qmllint disable unqualified
            compare(findChild(bar, "captureTip").text,
                    "Capture the preview to see the image before and after your edits.")
            capture()
            const box = popup()
            const button = findChild(bar, "captureButton")
            compare(box.width, 252)
            compare(box.height, 213)
            const bottom = box.mapToItem(stage, 0, box.height)
            const top = button.mapToItem(stage, 0, 0)
            compare(bottom.y, top.y - 10)
            compare(box.mapToItem(stage, box.width / 2, 0).x, button.mapToItem(stage, button.width / 2, 0).x)
            compare(findChild(bar, "captureTip").text, "")

            // The link reveals the saved file; once it is gone that is told.
            verify(testFiles.remove(box.savePath)) // qmllint disable unqualified
            missingSpy.clear()
            mouseClick(findChild(box, "captureLinkArea"))
            compare(missingSpy.count, 1)
            compare(missingSpy.signalArguments[0][0], folder + "/photo.jpg_before_and_after.png")

            elsewhere.forceActiveFocus()
            verify(!box.visible)

            capture()
            previewPanel.viewMode = ImagePreview.ViewMode.SingleView // qmllint disable unqualified
            verify(!button.visible)
            verify(!box.visible)
        }

        function shot(target, name) {
            waitForRendering(stage)
            const image = grabImage(target)
            image.save(testFiles.screenshotFolder + "/bar-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") // qmllint disable unqualified
                       + ".png")
            return image
        }

        function test_shots_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        function test_shots(data) {
            testFiles.useDownloadFolder("Downloads") // qmllint disable unqualified
            BrisaStyle.darkMode = data.dark
            shot(bar, "idle")

            engineStandIn.status = "Reducing noise"
            engineStandIn.totalProgress = 0.4
            engineStandIn.processing = true
            bar.progressState = ProgressState.Processing
            shot(bar, "processing")
            engineStandIn.processing = false
            engineStandIn.status = ""
            bar.progressState = ProgressState.Completed

            bar.errorStatus = "Error loading model"
            shot(bar, "error")
            bar.errorStatus = ""

            bar.editMode = RightPanel.EditMode.Crop
            bar.progressState = ProgressState.Cropping
            shot(bar, "crop")
            bar.editMode = RightPanel.EditMode.None
            bar.progressState = ProgressState.Completed

            capture()
            tryCompare(findChild(popup(), "capturePicture"), "status", Image.Ready)
            shot(stage, "capture")
        }
    }
}
