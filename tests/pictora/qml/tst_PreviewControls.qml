import QtQuick
import QtTest
import BrisaUI
import pictora

// The preview's bottom bar over stand-ins of the session controller, the
// engine and the mask controller: the cells it shows, "Select all", "Apply
// Vureruviz", the progress cells, the result word and the help link.
Item {
    id: stage
    width: 1400
    height: 100

    QtObject {
        id: controller
        property var loadedImages: ["/a.jpg", "/b.jpg", "/c.jpg"]
        property var selectedImages: [0]
        property var currentControls: ({})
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
            width: stage.width
            height: 36
            engine: engineStandIn
            controlStateRef: controller
            isFileViewExpanded: false
            fitScale: 0.5
            flickArea: null
            originalRequested: false
            imageLoaded: true
            isLoadingImage: false
            isAutopilotRunning: false
            progressState: ProgressState.Completed
            editMode: RightPanel.EditMode.None
            fileName: "photo.jpg"
            currentScale: 1
            inputSize: Qt.size(400, 300)
            croppedSize: Qt.size(400, 300)
            outputSize: Qt.size(400, 300)
            maskController: masks
            errorStatus: ""
            viewOriginal: false
        }
    }

    SignalSpy {
        id: selectSpy
        signalName: "selectAllImages"
    }

    SignalSpy {
        id: deselectSpy
        signalName: "deselectAllImages"
    }

    SignalSpy {
        id: stripSpy
        signalName: "setFileViewExpanded"
    }

    SignalSpy {
        id: addSpy
        signalName: "openImageDialog"
    }


    TestCase {
    id: testCase
    name: "PreviewControls"
    when: windowShown

    property var bar: null

    function init() {
        controller.loadedImages = ["/a.jpg", "/b.jpg", "/c.jpg"]
        controller.selectedImages = [0]
        controller.currentControls = {}
        controller.filterOrder = ["Denoise"]
        engineStandIn.status = ""
        engineStandIn.totalProgress = 0
        engineStandIn.processing = false
        masks.generatingGenerativePreview = false
        rightPanel.cardOpen = false // qmllint disable unqualified
        rightPanel.superFocusControls.visible = false // qmllint disable unqualified
        tIntegrations.isPluginMode = false // qmllint disable unqualified
        previewPanel.viewMode = ImagePreview.ViewMode.SideBySideView // qmllint disable unqualified
        appContext.supportUrl = "" // qmllint disable unqualified
        applyAutopilotToSelectedPrompt.opened = 0 // qmllint disable unqualified
        urlRecorder.clear() // qmllint disable unqualified
        bar = createTemporaryObject(barComponent, stage)
        verify(bar)
        for (const spy of [selectSpy, deselectSpy, stripSpy, addSpy]) {
            spy.target = bar
            spy.clear()
        }
    }

    function item(name) {
        const found = findChild(bar, name)
        verify(found, name)
        return found
    }

    function shown(name) {
        return item(name).visible
    }

    // The bar's own cells follow the rules; the window's objects reach them.
    function test_cellsFollowTheWindow_data() {
        return [
            { tag: "idle, one of three selected", setup: () => {},
              expected: { stripToggle: true, addImagesButton: true, selectAllCell: true, applyAutopilotButton: false,
                          applySeparator: false, panHint: false, captureButton: true, checkMark: true,
                          resultWord: true, eyeButton: true } },
            { tag: "two selected", setup: () => { controller.selectedImages = [0, 2] },
              expected: { applyAutopilotButton: true, applySeparator: true } },
            { tag: "a card open", setup: () => { controller.selectedImages = [0, 2]; rightPanel.cardOpen = true }, // qmllint disable unqualified
              expected: { stripToggle: false, stripSeparator: true, addImagesButton: false, addSeparator: true,
                          applyAutopilotButton: false, applySeparator: true } },
            { tag: "plug-in mode", setup: () => { tIntegrations.isPluginMode = true }, // qmllint disable unqualified
              expected: { addImagesButton: false, stripToggle: true } },
            { tag: "one image", setup: () => { controller.loadedImages = ["/a.jpg"] },
              expected: { selectAllCell: false, selectAllSeparator: false } },
            { tag: "single view", setup: () => { previewPanel.viewMode = ImagePreview.ViewMode.SingleView }, // qmllint disable unqualified
              expected: { captureButton: false } },
            { tag: "empty filter order", setup: () => { controller.filterOrder = [] },
              expected: { checkMark: false, resultWord: false } },
            { tag: "Crop", setup: () => { bar.editMode = RightPanel.EditMode.Crop },
              expected: { eyeButton: false, selectAllCell: false } },
            { tag: "Subject", setup: () => { bar.editMode = RightPanel.EditMode.Subject },
              expected: { panHint: true } },
            { tag: "GanRemoval without strokes", setup: () => { bar.editMode = RightPanel.EditMode.GanRemoval },
              expected: { panHint: true, checkMark: false, resultWord: false, stripToggle: false } },
            { tag: "GanRemoval with a stroke", setup: () => {
                controller.currentControls = { "GAN Removal": { "subjectSettings": { "strokes": [{ "id": 1 }] } } }
                bar.editMode = RightPanel.EditMode.GanRemoval
              },
              expected: { checkMark: true, resultWord: true } },
        ]
    }

    function test_cellsFollowTheWindow(data) {
        data.setup()
        for (const name in data.expected)
            compare(shown(name), data.expected[name], name)
    }

    function test_zoomListDisabledInCrop() {
        verify(item("zoomControl").enabled)
        bar.editMode = RightPanel.EditMode.Crop
        verify(!item("zoomControl").enabled)
    }

    // Checked exactly while every image is selected; a click flips the box
    // and emits what its new state asks for.
    function test_selectAll() {
        const box = item("selectAllBox")
        verify(!box.checked)
        controller.selectedImages = [0, 1, 2]
        verify(box.checked)
        mouseClick(item("selectAllCell"))
        verify(!box.checked)
        compare(deselectSpy.count, 1)
        compare(selectSpy.count, 0)
        mouseClick(box)
        verify(box.checked)
        compare(selectSpy.count, 1)
        compare(deselectSpy.count, 1)
        // The selection the strip sets afterwards decides again.
        controller.selectedImages = [1]
        verify(!box.checked)
        controller.loadedImages = ["/b.jpg"]
        controller.selectedImages = [0]
        verify(box.checked)
    }

    function test_applyVureruvizOpensThePrompt() {
        controller.selectedImages = [0, 1]
        mouseClick(item("applyAutopilotButton"))
        compare(applyAutopilotToSelectedPrompt.opened, 1) // qmllint disable unqualified
        // The prompt's own Apply button carries it out, not the bar.
        compare(applyAutopilotToSelectedPrompt.applied, 0) // qmllint disable unqualified
    }

    // The strip toggle asks for the opposite of the strip's state and hands
    // the keys back to the window; "Add images" asks for the file dialog.
    function test_stripToggleAndAddImages() {
        globalFocus.focus = false // qmllint disable unqualified
        mouseClick(item("stripToggle"))
        compare(stripSpy.count, 1)
        compare(stripSpy.signalArguments[0][0], true)
        verify(globalFocus.focus) // qmllint disable unqualified
        bar.isFileViewExpanded = true
        compare(item("stripToggle").iconSource, BrisaStyle.icon.arrowDownDottedLine)
        mouseClick(item("stripToggle"))
        compare(stripSpy.signalArguments[1][0], false)

        mouseClick(item("addImagesButton"))
        compare(addSpy.count, 1)
    }

    function test_progress_data() {
        return [
            { tag: "noise", status: "Reducing noise", progress: 0.5, mode: RightPanel.EditMode.None,
              text: "Denoising", fill: 78.5 },
            { tag: "enhancing", status: "Enhancing", progress: 0.25, mode: RightPanel.EditMode.None,
              text: "Upscaling", fill: 39.25 },
            { tag: "empty in DustRemoval", status: "", progress: 0.5, mode: RightPanel.EditMode.DustRemoval,
              text: "Removing selected area", fill: 78.5 },
            { tag: "total 1 with a status", status: "Sharpening", progress: 1, mode: RightPanel.EditMode.None,
              text: "Sharpening", fill: 0 },
        ]
    }

    function test_progress(data) {
        bar.editMode = data.mode
        engineStandIn.status = data.status
        engineStandIn.totalProgress = data.progress
        engineStandIn.processing = true
        verify(shown("busySpinner"))
        verify(shown("progressTrack"))
        compare(item("progressText").text, data.text)
        tryCompare(item("progressFill"), "width", data.fill)
        verify(!shown("checkMark"))
        verify(!shown("resultWord"))
    }

    // In the Vozid Udizi mode the spinner follows the generative preview only.
    function test_superFocusSpinner() {
        bar.editMode = RightPanel.EditMode.SuperFocus
        engineStandIn.processing = true
        verify(!shown("busySpinner"))
        verify(!shown("progressText"))
        masks.generatingGenerativePreview = true
        verify(shown("busySpinner"))
        compare(item("progressText").text, "Generating preview")
    }

    // "Preview generated" after a generative preview while the card shows;
    // the next processing run takes it back.
    function test_previewGenerated() {
        rightPanel.superFocusControls.visible = true // qmllint disable unqualified
        bar.editMode = RightPanel.EditMode.SuperFocus
        compare(item("resultWord").text, "Enhanced")
        engineStandIn.generativePreviewFinished("any", {})
        compare(item("resultWord").text, "Preview generated")
        rightPanel.superFocusControls.visible = false // qmllint disable unqualified
        compare(item("resultWord").text, "Enhanced")
        rightPanel.superFocusControls.visible = true // qmllint disable unqualified
        compare(item("resultWord").text, "Preview generated")
        engineStandIn.processing = true
        verify(!bar.generativePreviewFinished)
        engineStandIn.processing = false
        compare(item("resultWord").text, "Enhanced")
    }

    // A held view-original key reads "Original" without the check mark; the
    // eye alone keeps "Enhanced" and the mark while it shows selected.
    function test_viewOriginal() {
        bar.viewOriginal = true
        bar.originalRequested = true
        compare(item("resultWord").text, "Original")
        verify(!shown("checkMark"))
        verify(item("eyeButton").selected)

        bar.viewOriginal = false
        bar.originalRequested = false
        globalFocus.focus = false // qmllint disable unqualified
        mouseClick(item("eyeButton"))
        verify(bar.originalActive)
        verify(globalFocus.focus) // qmllint disable unqualified
        bar.originalRequested = true
        compare(item("resultWord").text, "Enhanced")
        verify(shown("checkMark"))
        verify(item("eyeButton").selected)
    }

    function test_errors_data() {
        return [
            { tag: "model error", error: "Error loading model", help: true },
            { tag: "out of memory", error: "Out of memory", help: false },
        ]
    }

    function test_errors(data) {
        bar.errorStatus = data.error
        verify(shown("warningIcon"))
        verify(shown("errorText"))
        compare(item("errorText").text, data.error)
        compare(shown("helpLink"), data.help)
        verify(!shown("checkMark"))
        verify(!shown("resultWord"))
    }

    // "Learn more" opens the support article; without a site it opens nothing.
    function test_helpLink() {
        bar.errorStatus = "Error loading model"
        mouseClick(item("helpLink"))
        compare(urlRecorder.urls.length, 0) // qmllint disable unqualified
        appContext.supportUrl = "https://support.example.org" // qmllint disable unqualified
        mouseClick(item("helpLink"))
        tryCompare(urlRecorder, "urls", // qmllint disable unqualified
                   ["https://support.example.org/article/123-fixing-error-loading-model-in-vorne-lumetra"])
    }

    // The capture button needs a finished comparison and says what it does.
    function test_captureButtonEnabled() {
        const button = item("captureButton")
        verify(button.enabled)
        compare(item("captureTip").text, "Capture the preview to see the image before and after your edits.")
        bar.progressState = ProgressState.Processing
        verify(!button.enabled)
        bar.progressState = ProgressState.Completed
        bar.isAutopilotRunning = true
        verify(!button.enabled)
        bar.isAutopilotRunning = false
        bar.isLoadingImage = true
        verify(!button.enabled)
    }
}
}
