import QtQuick
import QtTest
import TControls
import TImageSettings
import TImageProcessor
import pictora

// The panel and its checklist on the real engine and controller: what the
// panel relies on of the engine, and one Vureruviz run over a photograph
// with faces.
TestCase {
    id: test
    name: "PanelEngine"

    readonly property var preview: previewPanel // qmllint disable unqualified

    TControls {
        id: controls
    }

    TEngineController {
        id: engine
        faceDetection: "all"
    }

    RightPanel {
        id: panel
        width: 300
        height: 600
        controlState: controls
        imageProcessor: engine
        imageData: ({ "canOpenInRAWPipeline": false })
        maskController: null
        maskTextures: ({})
        currentImage: engine.inputImage
        currentSource: controls.currentImage
        imageIsLoading: false
        isLoadingImage: false
        currentCropRect: Qt.rect(0, 0, 1, 1)
        currentRotation: 0
        currentCropRatio: Qt.size(1, 1)
        canLensCorrect: false
        shiftHeld: false
        previewPanel: test.preview
        filesListHeight: 0
        inputSize: Qt.size(0, 0)
        isPanelCollapsed: false
    }

    SignalSpy { id: finished; target: engine; signalName: "autoPilotFinished" }
    SignalSpy { id: reports; target: engine; signalName: "autoProblemsUpdated" }
    SignalSpy { id: requests; target: panel; signalName: "requestProc" }

    // What the panel, its pill and its checklist read of the engine, idle.
    function test_1_engineInterface() {
        compare(typeof engine.inputImage, "object")
        compare(engine.progress, 0)
        compare(engine.status, "")
        compare(engine.processing, false)
        compare(engine.finishedFilter, "")
        compare(engine.downloadingModels, false)
        compare(typeof engine.recommendFilters, "boolean")
        compare(typeof engine.editSubjectMask, "function")
        compare(typeof engine.autoPilot, "function")
        compare(typeof engine.autoProblemsUpdated.connect, "function")
        compare(typeof engine.autoPilotFinished.connect, "function")
        verify(Object.keys(engine.modelParamInfo).length > 0, "the model list the controller builds filters from")
    }

    function test_2_autopilotRun() {
        const photo = testFiles.samplePhoto("messi5.jpg") // qmllint disable unqualified
        if (!photo.uid)
            skip("the opencv-doc photographs are not installed")
        controls.setModelParamInfo(engine.modelParamInfo)
        controls.loadImages([photo.filepath])
        engine.inputImage = photo
        controls.setAutoPilotStatus(TImageSettings.Processing)
        panel.autopilotStatus.setFilter(["loading", "params", "final", "faces", "subject"])
        verify(findChild(panel, "_state").runningAutopilot, "the checklist shows while Vureruviz runs")
        const steps = []
        engine.autoProblemsUpdated.connect((uid, report) => {
            if (report.currentStep !== undefined)
                steps.push(report.currentStep)
            const current = findChild(panel.autopilotStatus, "facesStep")
            if (report.currentStep === "params")
                steps.push("faces row " + current.status)
        })
        engine.autoPilot(photo, {})
        finished.wait(120000)
        compare(finished.signalArguments[0][0], photo.uid)
        for (let i = 0; i < reports.count; ++i)
            compare(reports.signalArguments[i][0], photo.uid, "every report names the image")

        // The reports fill both records.
        verify(steps.indexOf("init") === 0, steps.join(" "))
        compare(steps[steps.length - 1], "done")
        verify(panel.problems.faceCount >= 1, "faces found: " + panel.problems.faceCount)
        compare(panel.faceCount, panel.problems.faceCount)
        compare(panel.autopilotStatus.problems.faceCount, panel.problems.faceCount)
        compare(typeof panel.problems.ap_params.noise, "number")
        compare(panel.autopilotStatus.currentStep, AutoPilotStatus.AutoPilotSteps.Done)
        for (const row of ["loadingStep", "subjectStep", "facesStep", "paramsStep", "finalStep"])
            compare(findChild(panel.autopilotStatus, row).status, AutoPilotStatus.StepStatus.Complete, row)
        verify(steps.indexOf("faces row " + AutoPilotStatus.StepStatus.Complete) >= 0, "faces complete at params")
        compare(findChild(panel.autopilotStatus, "facesStep").title, StatusRules.facesTitle(panel.faceCount))

        // The window's handling of the finished analysis, with proposals
        // taken for new images.
        const settings = finished.signalArguments[0][1]
        controls.setAutopilotSettings(settings)
        controls.setAutoPilotStatus(TImageSettings.On)
        verify(!findChild(panel, "_state").runningAutopilot)
        engine.recommendFilters = true
        requests.clear()
        panel.readyToAddFilters()
        const expected = panel.autopilotFilterOrdering.filter(category => settings[category]
                                                              && settings[category].enabled === true)
        verify(expected.length > 0, JSON.stringify(Object.keys(settings)))
        if (previewPanel.faceSizes.some(size => size < 40000)) // qmllint disable unqualified
            skip("the preview's face sizes reorder the proposal")
        compare(controls.filterOrder, expected)
        verify(requests.count >= 1)
        verify(controls.isAutopilotEnabled(controls.currentImage))
    }
}
