.pragma library

// Rules of one entry of the enhancement stack: what the filter is called and
// how it is drawn, its menu, hide and show, the busy spinner, the selection
// line, the flatten row and the entry's height. Edit modes are the numbers of
// RightPanel.EditMode.

const EditMode = {
    None: 0, Crop: 1, Subject: 2, Faces: 3, Text: 4, Inpaint: 5,
    SuperFocus: 6, SuperFocusSelection: 7, DustRemoval: 8, GanRemoval: 9
}

// Categories whose newest filter carries the flatten row.
const flattenCategories = ["Enhance", "Inpaint", "Vozid Udizi", "Cloud", "Dust Removal", "GAN Removal"]

// The row of a filter, tested from the top: a "Cloud" row by a word of the
// filter name, any other by its category. `icon` is a key of BrisaStyle.icon
// ("" for none), `control` the hosted control shown when expanded ("" for
// none), `arrow` whether the expand arrow is offered ("dust" for the row
// whose arrow hides while the model is "DustScratch").
const cloudRows = [
    { word: "Dust Removal", label: "Dust & scratch", icon: "dustBuster", editMode: EditMode.DustRemoval, control: "", arrow: "dust" },
    { word: "Enhance", label: "Upscale", icon: "resize", editMode: EditMode.SuperFocus, control: "ResolutionFilterControl", arrow: true },
    { word: "Brisa", label: "Brisa", icon: "colorPalette", editMode: EditMode.SuperFocus, control: "", arrow: false },
    { word: "Vozid Udizi", label: "Vozid udizi", icon: "focusIcon", editMode: EditMode.SuperFocus, control: "SuperFocusFilterControl", arrow: true },
    { word: "", label: "Vozid udizi", icon: "focusIcon", editMode: EditMode.SuperFocus, control: "", arrow: true }
]
const enhanceRows = [
    { word: "Brisa", label: "Brisa", icon: "colorPalette", editMode: EditMode.None, control: "", arrow: false },
    { word: "", label: "Upscale", icon: "resize", editMode: EditMode.None, control: "ResolutionFilterControl", arrow: true }
]
const categoryRows = {
    "Denoise": { label: "Denoise", icon: "blur", editMode: EditMode.Subject, control: "DenoiseFilterControl", arrow: true },
    "RAW": { label: "RAW denoise", icon: "raw", editMode: EditMode.None, control: "RAWFilterControl", arrow: false },
    "Sharpen": { label: "Sharpen", icon: "triangle", editMode: EditMode.Subject, control: "SharpenFilterControl", arrow: true },
    "Face Recovery": { label: "Recover faces", icon: "face", editMode: EditMode.Faces, control: "FaceFilterControl", arrow: true },
    "Text Recovery": { label: "Preserve text", icon: "text", editMode: EditMode.Text, control: "TextFilterControl", arrow: true },
    "Exposure Adjust": { label: "Adjust lighting", icon: "brightness", editMode: EditMode.Subject, control: "ExpoFilterControl", arrow: true },
    "White Balance Adjust": { label: "Balance color", icon: "whiteBalance", editMode: EditMode.Subject, control: "WBFilterControl", arrow: true },
    "Inpaint": { label: "Remove", icon: "remove", editMode: EditMode.Inpaint, control: "", arrow: false },
    "Vozid Udizi": { label: "Vozid udizi", icon: "focusIcon", editMode: EditMode.SuperFocus, control: "SuperFocusFilterControl", arrow: true },
    "Dust Removal": { label: "Dust & scratch", icon: "dustBuster", editMode: EditMode.DustRemoval, control: "", arrow: false },
    "GAN Removal": { label: "Spot healing", icon: "healingBrush", editMode: EditMode.GanRemoval, control: "", arrow: false }
}
const emptyRow = { label: "", icon: "", editMode: EditMode.None, control: "", arrow: true }

function pickByWord(rows, filterName) {
    for (let i = 0; i < rows.length; ++i) {
        if (rows[i].word === "" || filterName.indexOf(rows[i].word) >= 0)
            return rows[i]
    }
    return emptyRow
}

// The filter's row: { label, icon, editMode, control, arrow }, `arrow` a bool
// for the given model (the entry hides it again while locked).
function entryRow(category, filterName, model) {
    let row = emptyRow
    if (category === "Cloud")
        row = pickByWord(cloudRows, filterName)
    else if (category === "Enhance")
        row = pickByWord(enhanceRows, filterName)
    else if (categoryRows.hasOwnProperty(category))
        row = categoryRows[category]
    return {
        label: row.label,
        icon: row.icon,
        editMode: row.editMode,
        control: row.control,
        arrow: row.arrow === "dust" ? model !== "DustScratch" : row.arrow
    }
}

// Whether a hosted control is shown for this filter: the filter's control by
// its row, and only while no edit mode is active.
function controlVisible(control, category, filterName, inEditMode) {
    return inEditMode === EditMode.None && control !== "" && entryRow(category, filterName, "").control === control
}

// The entry's own control, the only one that can show, is made at once while
// the entry is expanded, whatever the edit mode; collapsed, it is made between
// frames like the others.
function controlMadeAtOnce(control, category, filterName, expanded) {
    return expanded && control !== "" && entryRow(category, filterName, "").control === control
}

function shouldFlatten(category) {
    return flattenCategories.indexOf(category) >= 0
}

// The right-click menu: one item per entry, in order, each
// { text, icon, shown, enabled, action }; `action` is "toggle",
// "duplicate", "remove" or "removeAll".
function menuItems(category, enabled, locked, label, filterCount) {
    const lower = label.toLowerCase()
    const notRaw = category !== "RAW"
    return [
        { text: (enabled ? "Hide " : "Show ") + lower, icon: enabled ? "visibleEye" : "invisibleEye",
          shown: notRaw, enabled: !locked, action: "toggle" },
        { text: "Duplicate " + lower, icon: "copy", shown: notRaw && category !== "Enhance", enabled: !locked,
          action: "duplicate" },
        { text: "Remove enhancement", icon: "trash", shown: notRaw, enabled: !locked, action: "remove" },
        { text: "Remove all enhancements", icon: "", shown: true, enabled: filterCount > 1, action: "removeAll" }
    ]
}

// What hiding or showing the filter writes, in order: each step is
// { setParam: [key, value] } or { resetUpscaleModel: model }. A Dudiradi ZER
// upscale falls back to "Standard V2" first; one stored as "Cloud" becomes
// "Enhance" again before that, so that the upscale control reaches it.
function toggleSteps(filterName, category, model, enabled) {
    if (filterName === "")
        return []
    const steps = []
    if (filterName.indexOf("Enhance") >= 0 && model === "StandardMax") {
        if (category === "Cloud")
            steps.push({ setParam: ["category", "Enhance"] })
        steps.push({ resetUpscaleModel: "Standard V2" })
    }
    steps.push({ setParam: ["enabled", !enabled] })
    return steps
}

// The filter name that the engine's finishedFilter text names: the field
// between its last two "-"; "" when there are fewer than two.
function spinnerFilter(finishedFilter) {
    const text = finishedFilter ? String(finishedFilter) : ""
    const last = text.lastIndexOf("-")
    if (last <= 0)
        return ""
    const before = text.lastIndexOf("-", last - 1)
    if (before < 0)
        return ""
    return text.substring(before + 1, last)
}

// The filter works on a selection that is not the whole image.
function containsSubjectMask(params, subjectSettings) {
    if (!params || params.mask !== true)
        return false
    const settings = subjectSettings || {}
    const strokes = settings.strokes
    const hasStrokes = Array.isArray(strokes) ? strokes.length > 0 : !!strokes && strokes.length > 0
    return (settings.model !== undefined && settings.model !== "All") || hasStrokes
}

function shouldShowSubheader(locked, editMode, hasSubjectMask) {
    if (locked)
        return false
    if (editMode === EditMode.Text || editMode === EditMode.Faces)
        return true
    return editMode === EditMode.Subject && hasSubjectMask
}

// The selection line under the label.
function selectionText(editMode, subjectSettings, params) {
    if (editMode === EditMode.Subject || editMode === EditMode.Text) {
        const settings = subjectSettings || {}
        const model = settings.model !== undefined ? settings.model : "Custom"
        const strokes = settings.strokes || []
        if (model === "none" && strokes.length === 0)
            return "Nothing selected"
        if (strokes.length > 0)
            return "Custom"
        if (model === "Text Recovery")
            return "Text"
        return String(model)
    }
    if (editMode === EditMode.Faces) {
        const values = params || {}
        const n = (values.selectedFaces || []).length
        const word = n === 1 ? "face" : "faces"
        const option = values.faceOption !== undefined ? values.faceOption : "all"
        if (option === "auto")
            return n + " low quality " + word
        if (option === "subject")
            return n + " " + word + " in subject"
        if (option === "none" || n === 0)
            return "No faces selected"
        return n + " " + word
    }
    return ""
}

// The number of filters older than the entry's row (the list shows the
// newest at the top).
function flattenedCount(filterCount, lastFlattenIndex) {
    return filterCount - lastFlattenIndex - 1
}

function flattenRowShown(category, lastFlattenLayer, count) {
    return shouldFlatten(category) && lastFlattenLayer && count > 0
}

function flattenText(count) {
    return count + " filter" + (count === 1 ? "" : "s") + " flattened"
}

function historyLinkText(lockedHidden) {
    return lockedHidden ? "View history" : "Hide history"
}

// The entry's height: 44 collapsed, 52 plus the expanded area open, 37 more
// with the flatten row, 0 while not visible.
function entryHeight(visible, areaHeight, expanded, flattenShown) {
    if (!visible)
        return 0
    return 32 + 8 + areaHeight + 8 + (expanded ? 4 : -4) + (flattenShown ? 36 + 1 : 0)
}

// Where the expansion goes when the panel's current filter changes: true to
// expand, false to collapse.
function expandsFor(currentSetFilter, filterName) {
    return currentSetFilter !== "" && currentSetFilter === filterName
}
