import QtQuick
import QtTest
import TControls
import pictora

// The analysis checklist on the real controller and an engine double.
TestCase {
    id: test
    name: "AutoPilotStatus"
    width: 300
    height: 400
    visible: true
    when: windowShown

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: engineComponent
        QtObject {
            property var inputImage: ({ "uid": "a.jpg" })
            signal autoProblemsUpdated(string uid, var problems)
        }
    }

    Component {
        id: statusComponent
        AutoPilotStatus {
            width: 300
            height: 400
            isLoadingImage: false
            canLensCorrect: false
            isPanelCollapsed: false
        }
    }

    property var controls: null
    property var engine: null
    property AutoPilotStatus status: null

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        engine = createTemporaryObject(engineComponent, test)
        status = createTemporaryObject(statusComponent, test, { "controlState": controls, "imageProcessor": engine })
        imageReader.status = "" // qmllint disable unqualified
        mainSettings.lensCorrectionEnabled = true // qmllint disable unqualified
    }

    function row(name) {
        return findChild(status, name)
    }

    function rows() {
        return ["loadingStep", "subjectStep", "facesStep", "paramsStep", "finalStep"].map(name => row(name))
    }

    function report(changes) {
        engine.autoProblemsUpdated(engine.inputImage.uid, changes)
    }

    function test_noImage() {
        compare(rows().map(r => r.status), [0, 0, 0, 0, 0])
        compare(rows().map(r => r.title), ["Loading image", "Detecting subject", "Detecting faces",
                                          "Detecting noise and blur levels", "Calculating auto-suggested values"])
        verify(findChild(status, "headingSpinner").running, "spinner")
        verify(!row("loadingStep").isLastSibling, "loading last")
        verify(row("finalStep").isLastSibling, "final last")
    }

    function test_reading() {
        controls.loadImages(["a.jpg"])
        imageReader.status = "Reading a.jpg" // qmllint disable unqualified
        status.isLoadingImage = true
        compare(row("loadingStep").status, AutoPilotStatus.StepStatus.InProgress)
        compare(row("loadingStep").title, "Reading a.jpg")
        compare(row("subjectStep").status, AutoPilotStatus.StepStatus.NotStarted)
        status.isLoadingImage = false
        compare(status.currentStep, AutoPilotStatus.AutoPilotSteps.NoFiles)
        compare(row("loadingStep").title, "Loading image")
    }

    // A shown connector fills with an animation; a hidden one (the panel
    // during a batch export) at once.
    function test_connectorAnimatesOnlyWhenShown_data() {
        return [
            { tag: "shown", visible: true },
            { tag: "hidden", visible: false },
        ]
    }

    function test_connectorAnimatesOnlyWhenShown(data) {
        controls.loadImages(["a.jpg"])
        status.visible = data.visible
        report({ "currentStep": "strokes" })
        const fill = findChild(row("loadingStep"), "connectorFill")
        compare(fill.height === 16, !data.visible, "height right after the step ended: " + fill.height)
        tryCompare(fill, "height", 16)
    }

    function test_steps() {
        controls.loadImages(["a.jpg"])
        report({ "currentStep": "strokes" })
        compare(row("loadingStep").status, AutoPilotStatus.StepStatus.Complete)
        compare(row("loadingStep").title, "Image loaded")
        compare(row("subjectStep").status, AutoPilotStatus.StepStatus.InProgress)

        // A run without face detection: the faces row is skipped.
        report({ "currentStep": "params", "faceCount": -1, "existSalient": true })
        compare(row("facesStep").status, AutoPilotStatus.StepStatus.Skipped)
        compare(row("facesStep").title, "Detecting faces")
        verify(findChild(row("facesStep"), "skippedBadge").visible)
        tryCompare(findChild(row("facesStep"), "connectorFill"), "height", 16)
        compare(row("subjectStep").title, "Detected subject")
        compare(row("paramsStep").status, AutoPilotStatus.StepStatus.InProgress)

        report({ "currentStep": "done", "faceCount": 3, "ap_params": { "noise": 0.5, "blur": 0.5, "blur_salient": 0.22 } })
        compare(rows().map(r => r.status), [2, 2, 2, 2, 2])
        compare(row("facesStep").title, "Detected 3 faces")
        compare(row("paramsStep").title, "Detected high noise and low blur")
        verify(!findChild(status, "headingSpinner").running)

        // Another image's report changes nothing; a new image starts over.
        engine.autoProblemsUpdated("b.jpg", { "currentStep": "init" })
        compare(status.currentStep, AutoPilotStatus.AutoPilotSteps.Done)
        controls.loadImages(["b.jpg"])
        compare(status.problems, {})
        compare(row("finalStep").status, AutoPilotStatus.StepStatus.NotStarted)
    }

    function test_setFilterStartsOver() {
        controls.loadImages(["a.jpg"])
        report({ "currentStep": "done", "faceCount": 0 })
        status.setFilter(["faces"])
        compare(status.problems, {})
        compare(rows().map(r => r.status), [0, 0, 0, 0, 0])
    }

    function test_unknownStep() {
        controls.loadImages(["a.jpg"])
        report({ "currentStep": "dreaming" })
        compare(status.currentStep, AutoPilotStatus.AutoPilotSteps.NoFiles)
    }

    function test_lensTitle_data() {
        return [
            { tag: "raw, corrected", raw: true, lens: true, can: true, title: "Image loaded and lens corrected" },
            { tag: "raw, no profile", raw: true, lens: true, can: false, title: "Image loaded, no lens correction found" },
            { tag: "raw, correction off", raw: true, lens: false, can: true, title: "Image loaded" },
            { tag: "not raw", raw: false, lens: true, can: true, title: "Image loaded" }
        ]
    }

    function test_lensTitle(data) {
        // The window's real file utility tells a raw file by its extension.
        controls.loadImages([data.raw ? "a.nef" : "a.jpg"])
        mainSettings.lensCorrectionEnabled = data.lens // qmllint disable unqualified
        status.canLensCorrect = data.can
        report({ "currentStep": "subject" })
        compare(row("loadingStep").title, data.title)
    }
}
