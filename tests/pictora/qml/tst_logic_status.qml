import QtQuick
import QtTest
import pictora
import "../../../pictora/logic/StatusRules.js" as Rules

TestCase {
    name: "StatusRules"

    // A pill's inputs: an image shown, no card, nothing running, and the
    // given changes.
    function pill(changes) {
        const s = {
            "imageLoaded": true, "editMode": RightPanel.EditMode.None, "hoverMode": -1, "progress": 0,
            "status": "", "originalRequested": false, "previewUpdated": true, "downloadingModels": false,
            "isRunningAutopilot": false, "isLoadingImage": false, "noFiltersAreEnabled": false,
            "processing": false, "panningOffProccedArea": false, "finishedFilter": "", "faceCount": -1
        }
        for (const key in changes)
            s[key] = changes[key]
        if (!("hoverMode" in changes))
            s.hoverMode = s.editMode
        s.state = Rules.progressState(s)
        return s
    }

    function test_pill_data() {
        const M = RightPanel.EditMode
        const S = ProgressState
        return [
            { tag: "nothing loaded", pill: { "imageLoaded": false, "editMode": M.Crop, "progress": 100 },
              state: S.Unloaded, caption: "Idle", spinner: false, icon: "crop" },
            { tag: "idle", pill: {}, state: S.Idle, caption: "Idle", spinner: false, icon: "check" },
            { tag: "99 is not done", pill: { "progress": Rules.percent(0.999) }, state: S.Processing,
              caption: "Processing...", spinner: false, icon: "check" },
            { tag: "completed", pill: { "progress": 100 }, state: S.Completed, caption: "Enhanced", spinner: false,
              icon: "check" },
            { tag: "completed with a status: drawing", pill: { "progress": 100, "status": "Rendering" },
              state: S.DrawingPreview, caption: "Previewing...", spinner: true, icon: "check" },
            { tag: "completed while processing: drawing", pill: { "progress": 100, "processing": true },
              state: S.DrawingPreview, caption: "Previewing...", spinner: true, icon: "check" },
            { tag: "completed without a result: drawing", pill: { "progress": 100, "previewUpdated": false },
              state: S.DrawingPreview, caption: "Previewing...", spinner: true, icon: "check" },
            { tag: "panned off the result", pill: { "progress": 100, "panningOffProccedArea": true },
              state: S.ViewOriginal, caption: "Not enhanced", spinner: false, icon: "eyeOpen" },
            { tag: "crop while processing", pill: { "editMode": M.Crop, "progress": 40, "status": "Processing" },
              state: S.Cropping, caption: "Cropping", spinner: false, icon: "crop" },
            { tag: "subject card", pill: { "editMode": M.Subject, "progress": 40 }, state: S.Masking,
              caption: "Making selection", spinner: false, icon: "subject" },
            { tag: "faces card", pill: { "editMode": M.Faces }, state: S.SelectingFaces, caption: "Selecting faces",
              spinner: false, icon: "faceRecovery" },
            { tag: "text card", pill: { "editMode": M.Text }, state: S.SelectingText, caption: "Selecting text",
              spinner: false, icon: "eyeOpen" },
            { tag: "remove: precaching", pill: { "editMode": M.Inpaint, "progress": 30, "status": "Precaching tiles" },
              state: S.Inpaint_PreCaching, caption: "Preparing...", spinner: true, icon: "eraser" },
            { tag: "healing: precaching", pill: { "editMode": M.GanRemoval, "progress": 30, "status": "Precaching" },
              state: S.Inpaint_PreCaching, caption: "Preparing...", spinner: false, icon: "check" },
            { tag: "remove: initializing", pill: { "editMode": M.Inpaint, "progress": 30, "status": "Initializing" },
              state: S.Inpaint_Initializing, caption: "Initializing...", spinner: true, icon: "eraser" },
            { tag: "remove: removing", pill: { "editMode": M.Inpaint, "progress": 30, "status": "Removing objects" },
              state: S.Inpaint_PostProcessing, caption: "Inpainting...", spinner: false, icon: "eraser" },
            { tag: "remove: other status", pill: { "editMode": M.Inpaint, "progress": 30, "status": "Thinking" },
              state: S.Processing, caption: "Processing...", spinner: false, icon: "eraser" },
            { tag: "remove: completed", pill: { "editMode": M.Inpaint, "progress": 100 }, state: S.Completed,
              caption: "Enhanced", spinner: false, icon: "previewCheck" },
            { tag: "remove: loading plays no part", pill: { "editMode": M.Inpaint, "progress": 30,
              "isLoadingImage": true, "isRunningAutopilot": true }, state: S.Processing, caption: "Processing...",
              spinner: false, icon: "eraser" },
            { tag: "dust: removing", pill: { "editMode": M.DustRemoval, "progress": Rules.percent(0.5),
              "status": "Removing dust" }, state: S.Processing, caption: "Removing dust...", spinner: false,
              icon: "check" },
            { tag: "dust: completed but original asked", pill: { "editMode": M.DustRemoval, "progress": 100,
              "originalRequested": true }, state: S.ViewOriginal, caption: "Not enhanced", spinner: false,
              icon: "eyeOpen" },
            { tag: "uploading", pill: { "progress": 30, "status": "Uploading" }, state: S.Processing,
              caption: "Uploading...", spinner: false, icon: "check" },
            { tag: "processing without status", pill: { "progress": 30 }, state: S.Processing,
              caption: "Processing...", spinner: false, icon: "check" },
            { tag: "Vureruviz", pill: { "isRunningAutopilot": true, "status": "Scanning" }, state: S.RunningAutopilot,
              caption: "Analyzing...", spinner: true, icon: "check" },
            { tag: "models with status", pill: { "downloadingModels": true, "progress": 20, "status": "Downloading" },
              state: S.DownloadingModel, caption: "Downloading...", spinner: false, icon: "check" },
            { tag: "models", pill: { "downloadingModels": true, "progress": 20 }, state: S.DownloadingModel,
              caption: "Downloading models", spinner: false, icon: "check" },
            { tag: "loading", pill: { "isLoadingImage": true }, state: S.LoadingImage, caption: "Loading",
              spinner: true, icon: "check" },
            { tag: "no filters", pill: { "noFiltersAreEnabled": true, "progress": 100 }, state: S.NoFiltersEnabled,
              caption: "Original", spinner: false, icon: "check" },
            { tag: "focus: rendering its own step", pill: { "editMode": M.SuperFocus, "progress": 50,
              "finishedFilter": "p3-Vozid Udizi" }, state: S.Processing, caption: "Processing...", spinner: false,
              icon: "check" },
            { tag: "focus: after an Enhance step", pill: { "editMode": M.SuperFocus, "progress": 50,
              "finishedFilter": "p3-Enhance-2" }, state: S.Processing, caption: "Processing...", spinner: false,
              icon: "check" },
            { tag: "focus: locking edits with status", pill: { "editMode": M.SuperFocus, "progress": 50,
              "finishedFilter": "p3-Denoise-1", "status": "Denoising" }, state: S.Inpaint_LockingEdits,
              caption: "Denoising...", spinner: true, icon: "check" },
            // A locking state without a status has a caption of its own.
            { tag: "focus: locking edits without status", pill: { "editMode": M.SuperFocus, "progress": 50,
              "finishedFilter": "p3-Denoise-1" }, state: S.Inpaint_LockingEdits, caption: "Locking edits...",
              spinner: true, icon: "check" },
            { tag: "focus: a short finished filter", pill: { "editMode": M.SuperFocus, "progress": 50,
              "finishedFilter": "Enhance" }, state: S.Inpaint_LockingEdits, caption: "Locking edits...",
              spinner: true, icon: "check" },
            { tag: "hover on crop", pill: { "hoverMode": M.Crop }, state: S.Idle, caption: "Crop", spinner: false,
              icon: "crop" },
            { tag: "hover on subject", pill: { "hoverMode": M.Subject }, state: S.Idle, caption: "Select subject",
              spinner: false, icon: "subject" },
            { tag: "hover on faces, not detected", pill: { "hoverMode": M.Faces, "faceCount": -1 }, state: S.Idle,
              caption: "Detect faces", spinner: false, icon: "faceRecovery" },
            { tag: "hover on faces, none", pill: { "hoverMode": M.Faces, "faceCount": 0 }, state: S.Idle,
              caption: "No faces detected", spinner: false, icon: "faceRecovery" },
            { tag: "hover on faces, found", pill: { "hoverMode": M.Faces, "faceCount": 2 }, state: S.Idle,
              caption: "Select faces", spinner: false, icon: "faceRecovery" }
        ]
    }

    function test_pill(data) {
        const s = pill(data.pill)
        compare(s.state, data.state, "state")
        compare(Rules.caption(s), data.caption, "caption")
        compare(Rules.spinnerRunning(s), data.spinner, "spinner")
        compare(Rules.iconName(s), data.icon, "icon")
    }

    function test_stateCaption_data() {
        return [
            { tag: "model error", state: ProgressState.ModelError, caption: "Unhandled state: 9" },
            { tag: "remove idle", state: ProgressState.Inpaint_Idle, caption: "Unhandled state: 15" },
            { tag: "dust processing", state: ProgressState.Dust_Processing, caption: "Unhandled state: 20" },
            { tag: "locking edits", state: ProgressState.Inpaint_LockingEdits, caption: "Locking edits..." },
            { tag: "unloaded", state: ProgressState.Unloaded, caption: "Idle" }
        ]
    }

    function test_stateCaption(data) {
        compare(Rules.stateCaption(data.state), data.caption)
    }

    function test_groups_data() {
        const S = ProgressState
        return [
            { tag: "view original", state: S.ViewOriginal, original: true, manual: true, idle: false },
            { tag: "no filters", state: S.NoFiltersEnabled, original: true, manual: false, idle: true },
            { tag: "unloaded", state: S.Unloaded, original: false, manual: false, idle: true },
            { tag: "idle", state: S.Idle, original: false, manual: false, idle: true },
            { tag: "cropping", state: S.Cropping, original: false, manual: true, idle: false },
            { tag: "completed", state: S.Completed, original: false, manual: false, idle: false }
        ]
    }

    function test_groups(data) {
        compare(Rules.viewingOriginal(data.state), data.original)
        compare(Rules.manual(data.state), data.manual)
        compare(Rules.idle(data.state), data.idle)
    }

    function test_enumNumbers() {
        compare(ProgressState.Dust_Initializing, 21)
        compare(ProgressState.Inpaint_LockingEdits, 18)
        compare(RightPanel.EditMode.GanRemoval, 9)
        compare(AutoPilotStatus.AutoPilotSteps.AddFilter, 7)
        compare(AutoPilotStatus.StepStatus.Skipped, 3)
        for (const name in Rules.State)
            compare(Rules.State[name], ProgressState[name], name)
    }

    function test_currentStep_data() {
        const St = AutoPilotStatus.AutoPilotSteps
        return [
            { tag: "no images", images: false, loading: true, record: { "currentStep": "done" }, step: St.NoFiles },
            { tag: "reading", images: true, loading: true, record: {}, step: St.Loading },
            { tag: "init", images: true, loading: false, record: { "currentStep": "init" }, step: St.Loading },
            { tag: "read, no report", images: true, loading: false, record: {}, step: St.NoFiles },
            { tag: "subject", images: true, loading: false, record: { "currentStep": "subject" }, step: St.Subject },
            { tag: "strokes", images: true, loading: false, record: { "currentStep": "strokes" }, step: St.Subject },
            { tag: "faces", images: true, loading: false, record: { "currentStep": "faces" }, step: St.Faces },
            { tag: "params", images: true, loading: false, record: { "currentStep": "params" }, step: St.Params },
            { tag: "final", images: true, loading: false, record: { "currentStep": "final" }, step: St.Final },
            { tag: "done", images: true, loading: false, record: { "currentStep": "done" }, step: St.Done },
            { tag: "unknown", images: true, loading: false, record: { "currentStep": "dreaming" }, step: St.NoFiles,
              error: "Could not determine current step! {\"currentStep\":\"dreaming\"}" }
        ]
    }

    function test_currentStep(data) {
        const current = Rules.currentStep(data.images, data.loading, data.record)
        compare(current.step, data.step)
        compare(current.error, data.error || "")
    }

    function test_rowStatus_data() {
        const St = AutoPilotStatus.AutoPilotSteps
        const Ss = AutoPilotStatus.StepStatus
        return [
            { tag: "above", step: St.Faces, current: St.Subject, skipped: false, status: Ss.NotStarted },
            { tag: "equal", step: St.Faces, current: St.Faces, skipped: false, status: Ss.InProgress },
            { tag: "below", step: St.Faces, current: St.Params, skipped: false, status: Ss.Complete },
            { tag: "skipped wins", step: St.Faces, current: St.Faces, skipped: true, status: Ss.Skipped },
            { tag: "no files", step: St.Loading, current: St.NoFiles, skipped: false, status: Ss.NotStarted },
            { tag: "done", step: St.Final, current: St.Done, skipped: false, status: Ss.Complete },
            { tag: "add filter", step: St.AddFilter, current: St.NoFiles, skipped: true, status: Ss.Complete }
        ]
    }

    function test_rowStatus(data) {
        compare(Rules.rowStatus(data.step, data.current, data.skipped), data.status)
    }

    function test_words_data() {
        return [
            { tag: "noise 0.51", kind: "noise", amount: 0.51, word: "severe" },
            { tag: "noise 0.5", kind: "noise", amount: 0.5, word: "high" },
            { tag: "noise 0.34", kind: "noise", amount: 0.34, word: "high" },
            { tag: "noise 0.33", kind: "noise", amount: 0.33, word: "medium" },
            { tag: "noise 0.09", kind: "noise", amount: 0.09, word: "low" },
            { tag: "noise absent", kind: "noise", amount: undefined, word: "low" },
            { tag: "blur 0.38", kind: "blur", amount: 0.38, word: "high" },
            { tag: "blur 0.37", kind: "blur", amount: 0.37, word: "medium" },
            { tag: "blur 0.22", kind: "blur", amount: 0.22, word: "low" },
            { tag: "blur 0.23", kind: "blur", amount: 0.23, word: "medium" }
        ]
    }

    function test_words(data) {
        compare(data.kind === "noise" ? Rules.noiseWord(data.amount) : Rules.blurWord(data.amount), data.word)
    }

    function test_subjectSkipped() {
        verify(Rules.subjectSkipped({ "model": "none" }))
        verify(!Rules.subjectSkipped({ "model": "All" }))
        verify(!Rules.subjectSkipped({}))
    }

    function test_titles() {
        compare(Rules.facesTitle(1), "Detected 1 face")
        compare(Rules.facesTitle(3), "Detected 3 faces")
        compare(Rules.facesTitle(0), "Detected 0 faces")
        const params = { "noise": 0.4, "blur": 0.1, "blur_salient": 0.5 }
        compare(Rules.paramsTitle({ "ap_params": params }), "Detected high noise and low blur")
        compare(Rules.paramsTitle({ "ap_params": params, "existSalient": true }), "Detected high noise and high blur")
        compare(Rules.paramsTitle({}), "Detected low noise and low blur")
        compare(Rules.loadedTitle(true, true, true), "Image loaded and lens corrected")
        compare(Rules.loadedTitle(true, true, false), "Image loaded, no lens correction found")
        compare(Rules.loadedTitle(true, false, true), "Image loaded")
        compare(Rules.loadedTitle(false, true, true), "Image loaded")
    }
}
