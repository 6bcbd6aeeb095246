.pragma library

// Rules of the preview's status pill and of the analysis checklist. States
// are the numbers of ProgressState.State, modes those of RightPanel.EditMode,
// steps those of AutoPilotStatus.AutoPilotSteps.

const State = {
    ViewOriginal: 0, NoFiltersEnabled: 1, Unloaded: 2, Processing: 3, RunningAutopilot: 4,
    Completed: 5, LoadingImage: 6, Idle: 7, DownloadingModel: 8, ModelError: 9, Cropping: 10,
    Masking: 11, SelectingFaces: 12, SelectingText: 13, DrawingPreview: 14, Inpaint_Idle: 15,
    Inpaint_PreCaching: 16, Inpaint_Initializing: 17, Inpaint_LockingEdits: 18,
    Inpaint_PostProcessing: 19, Dust_Processing: 20, Dust_Initializing: 21
}
const Mode = {
    None: 0, Crop: 1, Subject: 2, Faces: 3, Text: 4, Inpaint: 5,
    SuperFocus: 6, SuperFocusSelection: 7, DustRemoval: 8, GanRemoval: 9
}

function has(text, words) {
    return words.some(word => text.indexOf(word) >= 0)
}

// The engine's progress as a whole percentage, cut down.
function percent(progress) {
    return Math.floor(progress * 100)
}

// Whether the engine's last finished step is an "Enhance" step: the part
// between its last two "-".
function finishedEnhance(finishedFilter) {
    const parts = (finishedFilter || "").split("-")
    return parts.length >= 3 && parts[parts.length - 2] === "Enhance"
}

function completedState(s) {
    if (s.originalRequested)
        return State.ViewOriginal
    return s.previewUpdated ? State.Completed : State.DrawingPreview
}

// The progress state. s: imageLoaded, editMode, progress (0 to 100), status,
// originalRequested, previewUpdated, downloadingModels, isRunningAutopilot,
// isLoadingImage, noFiltersAreEnabled, processing, panningOffProccedArea,
// finishedFilter.
function progressState(s) {
    const status = s.status || ""
    if (!s.imageLoaded)
        return State.Unloaded
    if (s.editMode === Mode.Inpaint || s.editMode === Mode.GanRemoval) {
        if (s.progress === 100)
            return completedState(s)
        if (has(status, ["Preparing", "Precaching"]))
            return State.Inpaint_PreCaching
        if (has(status, ["Initializing"]))
            return State.Inpaint_Initializing
        if (has(status, ["Processing", "Removing"]))
            return State.Inpaint_PostProcessing
        return State.Processing
    }
    if (s.editMode === Mode.DustRemoval)
        return s.progress === 100 ? completedState(s) : State.Processing
    if (s.editMode === Mode.Crop)
        return State.Cropping
    if (s.editMode === Mode.Subject)
        return State.Masking
    if (s.editMode === Mode.Faces)
        return State.SelectingFaces
    if (s.editMode === Mode.Text)
        return State.SelectingText
    if (s.downloadingModels)
        return State.DownloadingModel
    if (s.isRunningAutopilot)
        return State.RunningAutopilot
    if (s.originalRequested)
        return State.ViewOriginal
    if (s.isLoadingImage)
        return State.LoadingImage
    if (s.noFiltersAreEnabled)
        return State.NoFiltersEnabled
    if (s.progress === 100) {
        if (!s.previewUpdated || status.length > 0 || s.processing)
            return State.DrawingPreview
        return s.panningOffProccedArea ? State.ViewOriginal : State.Completed
    }
    if (s.progress === 0)
        return State.Idle
    const ff = s.finishedFilter || ""
    if (s.editMode === Mode.SuperFocus && !ff.endsWith("-Vozid Udizi") && !finishedEnhance(ff))
        return State.Inpaint_LockingEdits
    return State.Processing
}

const captions = {}
captions[State.NoFiltersEnabled] = "Original"
captions[State.DownloadingModel] = "Downloading models"
captions[State.Cropping] = "Cropping"
captions[State.Masking] = "Making selection"
captions[State.SelectingText] = "Selecting text"
captions[State.SelectingFaces] = "Selecting faces"
captions[State.ViewOriginal] = "Not enhanced"
captions[State.Processing] = "Processing..."
captions[State.RunningAutopilot] = "Analyzing..."
captions[State.DrawingPreview] = "Previewing..."
captions[State.Completed] = "Enhanced"
captions[State.LoadingImage] = "Loading"
captions[State.Unloaded] = "Idle"
captions[State.Idle] = "Idle"
captions[State.Inpaint_PreCaching] = "Preparing..."
captions[State.Inpaint_Initializing] = "Initializing..."
captions[State.Inpaint_LockingEdits] = "Locking edits..."
captions[State.Inpaint_PostProcessing] = "Inpainting..."

// The caption of a state; "Unhandled state: " and its number for a state
// without one.
function stateCaption(state) {
    return state in captions ? captions[state] : "Unhandled state: " + state
}

// The pill's text. s: hoverMode, editMode, faceCount, status, state, progress.
function caption(s) {
    const status = s.status || ""
    if (s.hoverMode === Mode.Crop && s.editMode !== Mode.Crop)
        return "Crop"
    if (s.hoverMode === Mode.Subject && s.editMode !== Mode.Subject)
        return "Select subject"
    if (s.hoverMode === Mode.Faces && s.editMode !== Mode.Faces)
        return s.faceCount === -1 ? "Detect faces" : s.faceCount === 0 ? "No faces detected" : "Select faces"
    if (status.length > 0 && s.state !== State.Unloaded && s.state !== State.RunningAutopilot
            && (s.editMode === Mode.DustRemoval || s.editMode === Mode.SuperFocus || s.editMode === Mode.None)
            && s.progress !== 100)
        return status + "..."
    return stateCaption(s.state)
}

function viewingOriginal(state) {
    return state === State.ViewOriginal || state === State.NoFiltersEnabled
}

function manual(state) {
    return [State.ViewOriginal, State.Cropping, State.Masking, State.SelectingFaces,
            State.SelectingText].indexOf(state) >= 0
}

function idle(state) {
    return state === State.NoFiltersEnabled || state === State.Idle || state === State.Unloaded
}

// Whether the spinner runs. s: editMode, state, status.
function spinnerRunning(s) {
    if (s.editMode !== Mode.None && s.editMode !== Mode.Inpaint && s.state !== State.Inpaint_LockingEdits)
        return false
    if (viewingOriginal(s.state) || manual(s.state))
        return false
    if (has(s.status || "", ["Scanning", "Initializing", "Preparing", "Starting"]))
        return true
    return [State.Inpaint_PreCaching, State.Inpaint_Initializing, State.Inpaint_LockingEdits,
            State.DrawingPreview, State.LoadingImage, State.RunningAutopilot].indexOf(s.state) >= 0
}

// The static icon's name: "crop", "subject", "faceRecovery", "eyeOpen",
// "previewCheck", "eraser" (the theme's) or "check" (the library's).
function iconName(s) {
    const modeIs = mode => s.hoverMode === mode || s.editMode === mode
    if (modeIs(Mode.Crop))
        return "crop"
    if (modeIs(Mode.Subject))
        return "subject"
    if (modeIs(Mode.Faces))
        return "faceRecovery"
    if (manual(s.state))
        return "eyeOpen"
    if (modeIs(Mode.Inpaint))
        return s.state === State.Completed ? "previewCheck" : "eraser"
    return "check"
}

// ---- Analysis checklist -----------------------------------------------

const Step = { NoFiles: 0, Loading: 1, Subject: 2, Faces: 3, Params: 4, Final: 5, Done: 6, AddFilter: 7 }
const StepStatus = { NotStarted: 0, InProgress: 1, Complete: 2, Skipped: 3 }

// The step the checklist treats as current, and an error text for a step
// name it does not know ("" otherwise).
function currentStep(hasImages, isLoadingImage, record) {
    if (!hasImages)
        return { step: Step.NoFiles, error: "" }
    const name = record ? record.currentStep : undefined
    if (isLoadingImage || name === "init")
        return { step: Step.Loading, error: "" }
    if (!record || Object.keys(record).length === 0)
        return { step: Step.NoFiles, error: "" }
    switch (name) {
    case "subject":
    case "strokes":
        return { step: Step.Subject, error: "" }
    case "faces":
        return { step: Step.Faces, error: "" }
    case "params":
        return { step: Step.Params, error: "" }
    case "final":
        return { step: Step.Final, error: "" }
    case "done":
        return { step: Step.Done, error: "" }
    }
    return { step: Step.NoFiles, error: "Could not determine current step! " + JSON.stringify(record) }
}

// The subject row is skipped while the filter being edited selects by
// strokes only.
function subjectSkipped(subjectSettings) {
    return !!subjectSettings && subjectSettings.model === "none"
}

function rowStatus(step, current, skipped) {
    if (step === Step.AddFilter)
        return StepStatus.Complete
    if (skipped)
        return StepStatus.Skipped
    if (step > current)
        return StepStatus.NotStarted
    return step < current ? StepStatus.Complete : StepStatus.InProgress
}

function noiseWord(amount) {
    const a = amount || 0
    return a > 0.5 ? "severe" : a > 0.33 ? "high" : a > 0.09 ? "medium" : "low"
}

function blurWord(amount) {
    const a = amount || 0
    return a > 0.37 ? "high" : a > 0.22 ? "medium" : "low"
}

function facesTitle(faceCount) {
    return "Detected " + faceCount + " face" + (faceCount === 1 ? "" : "s")
}

// The noise and blur row's title once complete: the blur of the subject when
// one was found.
function paramsTitle(record) {
    const params = (record && record.ap_params) || {}
    const blur = record && record.existSalient === true ? params.blur_salient : params.blur
    return "Detected " + noiseWord(params.noise) + " noise and " + blurWord(blur) + " blur"
}

function loadedTitle(isRawFile, lensCorrectionEnabled, canLensCorrect) {
    if (isRawFile && lensCorrectionEnabled)
        return canLensCorrect ? "Image loaded and lens corrected" : "Image loaded, no lens correction found"
    return "Image loaded"
}
