// Rules of the preview's bottom bar: which cells show, the status words, the
// progress fill, the capture's file and event, the help address.
.pragma library

// The support site's article on errors in loading a model.
const modelErrorArticle = "/article/123-fixing-error-loading-model-in-vorne-lumetra"
// The engine error that gets no help link.
const outOfMemory = "Out of memory"
// What a capture's file name adds to the image's own name.
const captureSuffix = "_before_and_after.png"

function isOneOf(mode, modes) {
    return modes.indexOf(mode) >= 0
}

// Whether the open edit mode previews a generative model (the strip toggle,
// "Add images" and "Apply Vureruviz" give way to it). `M` holds the edit
// modes by name (RightPanel.EditMode).
function previewingGenerativeModel(mode, M) {
    return isOneOf(mode, [M.SuperFocus, M.SuperFocusSelection, M.Inpaint, M.DustRemoval, M.GanRemoval])
}

// Whether no spot-healing stroke exists in the controls map: no "GAN
// Removal" filter, an empty subject map or an empty stroke list.
function healingNoStrokes(controls) {
    const filter = controls && typeof controls === "object" ? controls["GAN Removal"] : undefined
    const subject = filter && typeof filter === "object" ? filter.subjectSettings : undefined
    if (!subject || typeof subject !== "object" || Object.keys(subject).length === 0)
        return true
    const strokes = subject.strokes
    return !strokes || strokes.length === undefined || strokes.length === 0
}

// The image shows a finished result: nothing processing and a filter order.
function enhanced(processing, filterOrder) {
    return !processing && !!filterOrder && filterOrder.length > 0
}

// The spinner and the progress text: in the Vozid Udizi mode only while a
// generative preview is made, in every other mode while processing.
function activityShown(mode, generatingPreview, processing, M) {
    return mode === M.SuperFocus ? !!generatingPreview : !!processing
}

// Which cells of the bar show. `s`: {loaded, selected (counts), editMode,
// cardOpen, pluginMode, singleView, processing, enhanced, generatingPreview,
// errorStatus, viewOriginal, healingNoStrokes}.
function cells(s, M) {
    const generative = previewingGenerativeModel(s.editMode, M)
    const error = String(s.errorStatus ?? "")
    const readyAddStrokes = s.editMode === M.GanRemoval && !!s.healingNoStrokes
    const result = !!s.enhanced && !s.generatingPreview && error === "" && !readyAddStrokes
    const activity = activityShown(s.editMode, s.generatingPreview, s.processing, M)
    return {
        "stripToggle": !generative && !s.cardOpen,
        "stripSeparator": true,
        "addImages": !s.pluginMode && !generative && !s.cardOpen,
        "addSeparator": true,
        "selectAll": s.loaded > 1
                     && !isOneOf(s.editMode, [M.Inpaint, M.SuperFocus, M.SuperFocusSelection, M.Crop,
                                              M.DustRemoval, M.GanRemoval]),
        "selectAllSeparator": s.loaded > 1,
        "applyAutopilot": s.selected > 1 && !generative && !s.cardOpen,
        "applySeparator": s.selected > 1,
        "panHint": isOneOf(s.editMode, [M.Inpaint, M.Subject, M.Text, M.DustRemoval, M.GanRemoval]),
        "capture": !s.singleView,
        "checkMark": result && !s.viewOriginal,
        "resultWord": result,
        "warning": error !== "",
        "errorText": error !== "",
        "helpLink": error !== "" && error !== outOfMemory,
        "spinner": activity,
        "progressText": activity,
        "progressBar": !!s.processing,
        "eye": s.editMode !== M.Crop
    }
}

// The capture button is enabled only over a finished comparison.
function captureEnabled(loadingImage, autopilotRunning, progressState, completed) {
    return !loadingImage && !autopilotRunning && progressState === completed
}

// The word beside the check mark.
function resultWord(generativePreviewFinished, previewingSuperFocus, viewOriginal) {
    if (generativePreviewFinished && previewingSuperFocus)
        return "Preview generated"
    return viewOriginal ? "Original" : "Enhanced"
}

// The text beside the spinner: the first rule that applies.
function progressText(status, generatingPreview, mode, M) {
    const text = String(status ?? "")
    if (generatingPreview)
        return "Generating preview"
    if (text.indexOf("noise") >= 0)
        return "Denoising"
    if (text.indexOf("Enhancing") >= 0)
        return "Upscaling"
    if (text === "" && mode === M.DustRemoval)
        return "Removing selected area"
    return text
}

// Width of the progress fill in a track of `trackWidth`: empty once the
// total reached 1 while a status is still set.
function progressFill(trackWidth, progress, status) {
    const p = Number(progress)
    if (p === 1 && String(status ?? "") !== "")
        return 0
    if (!isFinite(p))
        return 0
    return trackWidth * Math.max(0, Math.min(1, p))
}

// "Select all" is checked exactly while every loaded image is selected.
function allSelected(selectedCount, loadedCount) {
    return loadedCount > 0 && selectedCount === loadedCount
}

// The signal a click on "Select all" emits after flipping the box.
function selectAllSignal(checkedAfterClick) {
    return checkedAfterClick ? "selectAllImages" : "deselectAllImages"
}

// ---- The before/after capture ----

// The wanted capture file in `folder` (an absolute local path) for the image
// `fileName`; "" when the folder is not one.
function capturePath(folder, fileName) {
    const base = String(folder ?? "")
    if (!base.startsWith("/"))
        return ""
    const slash = base.endsWith("/") ? "" : "/"
    return base + slash + String(fileName ?? "") + captureSuffix
}

// The usage event's system text.
function captureEventOs(isMac, version) {
    return (isMac ? "MacOS " : "Linux ") + String(version ?? "")
}

// The popup's link: where the saved file is revealed, or the failure.
function captureLinkText(isMac, saved) {
    if (!saved)
        return "Could not save the capture"
    return "View in " + (isMac ? "finder" : "file explorer")
}

// ---- Help addresses ----

// A support article's address: the site and the article's path; "" when
// the site is unset or not a plain https address (no query, fragment or
// blank inside).
function supportLink(site, article) {
    const base = typeof site === "string" ? site.trim() : ""
    if (!/^https:\/\/[^\s\/?#]+(\/[^\s?#]*)?$/i.test(base))
        return ""
    return base.replace(/\/+$/, "") + article
}
