.pragma library

// The rules of the window's derived state, its keyboard state and the menu
// state: pure functions over the values the window binds them to.

// The edit modes of the right panel, as its EditMode enumeration numbers
// them.
var EditMode = {
    None: 0,
    Crop: 1,
    Subject: 2,
    Faces: 3,
    Text: 4,
    Inpaint: 5,
    SuperFocus: 6,
    SuperFocusSelection: 7,
    DustRemoval: 8,
    GanRemoval: 9
}

// The modes in which a mask is painted; crop, faces and the generative
// preview paint none.
function isMaskingMode(mode) {
    return mode === EditMode.Subject || mode === EditMode.Text || mode === EditMode.Inpaint
            || mode === EditMode.SuperFocusSelection || mode === EditMode.DustRemoval
            || mode === EditMode.GanRemoval
}

// A map's value, or the fallback when the map or the key is missing.
function valueOr(map, key, fallback) {
    if (map === null || map === undefined || typeof map !== "object")
        return fallback
    const value = map[key]
    return value === undefined || value === null ? fallback : value
}

function listLength(list) {
    return list && list.length !== undefined ? list.length : 0
}

// Strokes of the current mask: the Remove tool keeps its own list.
function numStrokes(mode, inpaintStrokes, subjectSettings) {
    if (mode === EditMode.Inpaint)
        return listLength(inpaintStrokes)
    return listLength(valueOr(subjectSettings, "strokes", []))
}

// Undone strokes that can be redone: only the subject, text and Remove cards
// keep them.
function numStrokesHistory(mode, subjectHistory, textHistory, inpaintHistory) {
    if (mode === EditMode.Subject)
        return listLength(subjectHistory)
    if (mode === EditMode.Text)
        return listLength(textHistory)
    if (mode === EditMode.Inpaint)
        return listLength(inpaintHistory)
    return 0
}

// No mask to show: no analysed subject share, or none with no strokes, or a
// single stroke that clears everything.
function emptyMask(problems, subjectSettings) {
    const ratio = valueOr(problems, "salientRatio", null)
    if (ratio === null)
        return true
    const strokes = valueOr(subjectSettings, "strokes", [])
    if (ratio === 0 && listLength(strokes) === 0)
        return true
    return listLength(strokes) === 1 && !!strokes[0] && strokes[0].mode === "empty"
}

function filterScale(controls, name) {
    const filter = valueOr(controls, name, null)
    if (!filter || !filter.enabled)
        return null
    return valueOr(filter.params, "scale", 1)
}

// The upscale factor of the current controls: Enhance's when it is enabled,
// else Brisa's, else 1.
function currentScale(controls) {
    const enhance = filterScale(controls, "Enhance")
    if (enhance !== null)
        return enhance
    const brisa = filterScale(controls, "Brisa")
    return brisa !== null ? brisa : 1
}

// Halves round up.
function roundHalfUp(value) {
    return Math.floor(value + 0.5)
}

// The input size cut by the crop rectangle (in units of the image size); the
// rotation does not count.
function croppedSize(inputSize, cropRect) {
    return {
        width: roundHalfUp(inputSize.width * cropRect.width),
        height: roundHalfUp(inputSize.height * cropRect.height)
    }
}

function outputSize(croppedSize, scale) {
    return {
        width: roundHalfUp(croppedSize.width * scale),
        height: roundHalfUp(croppedSize.height * scale)
    }
}

// Whether the focused item takes typed keys. `isWindowItem` is true for the
// focus scope, the window's root and the main pane; menus, list views and
// pop-ups take no text.
function inputFieldFocused(anyDialogOpen, hasFocusItem, isWindowItem, typeName) {
    if (anyDialogOpen || !hasFocusItem || isWindowItem)
        return false
    return !(typeName.indexOf("Menu") >= 0 || typeName.indexOf("ListView") >= 0
             || typeName.indexOf("Popup") >= 0)
}

// Whether a closing window may go without a question.
function allowExit(imageOpen, exitWarningShown, exitBehavior, isPluginMode) {
    return !imageOpen || exitWarningShown || (exitBehavior !== "ask" && !isPluginMode)
}

// The key flags of the private state a key sets on press and clears on
// release, by key code.
function keyFlag(key) {
    switch (key) {
    case Qt.Key_Control: return "ctrlHeld"
    case Qt.Key_Shift: return "shiftHeld"
    case Qt.Key_Alt: return "altHeld"
    case Qt.Key_Space: return "spaceHeld"
    case Qt.Key_Backslash: return "slashHeld"
    case Qt.Key_H: return "hHeld"
    default: return ""
    }
}

// Whether a pressed M shows every face box: only with no card open and faces
// found by the analysis.
function showFacesOnMask(mode, problems) {
    const faces = valueOr(problems, "faceCount", null)
    return faces !== null && faces > 0 && mode === EditMode.None
}

function hasNextImage(currentIndex, imageCount) {
    return currentIndex < imageCount - 1
}

function hasPrevImage(currentIndex) {
    return currentIndex > 0
}

// "Apply edits": an image, no focused text input, an export dialog either
// hidden over an open card or not exporting, and no generative render up.
function canApplyEdits(imageOpen, inputFieldFocused, isSaving, cardOpen, exporting, superFocusDialogUp) {
    return imageOpen && !inputFieldFocused && ((!isSaving && cardOpen) || !exporting) && !superFocusDialogUp
}

// "Cancel edits": something to leave: the export dialog, a card or an
// expanded filter.
function canCancelEdits(imageOpen, inputFieldFocused, isSaving, isRefining, expandedFilter) {
    return imageOpen && !inputFieldFocused && (isSaving || isRefining || expandedFilter)
}

function isPSPlugin(pluginType) {
    return pluginType === "PSFilter" || pluginType === "PSAutomate"
}

function userName(firstName, lastName) {
    return (firstName || "") + " " + (lastName || "")
}

// The analysis steps a new Vureruviz run shows.
function autopilotSteps(faceDetectOption, subjectType) {
    let steps = ["params", "final"]
    if (faceDetectOption !== "none")
        steps.push("faces")
    if (subjectType !== "none")
        steps.push("subject")
    return steps
}
