.pragma library
.import "FaceIndices.js" as FaceIndices

// Rules of the filter controls of the enhancement stack: how a slider shows
// a stored parameter and when it writes it back, the parameters' defaults
// from the engine's model table, the Vureruviz's suggestions, the selection
// box, and the vocabulary of each control (its models and which keys each
// slider reads and writes). The defaults are never copied here: they are
// read from the model table the controller holds (`modelParamInfo`).

function clamp(value, low, high) {
    return Math.min(high, Math.max(low, value))
}

// ---- Slider scale and write guard -----------------------------------------

// A stored real shown on a slider of integer steps.
function shownValue(stored, scale) {
    return Math.round(Number(stored) * (scale === undefined ? 100 : scale))
}

// Whether a slider at `sliderValue` (written as sliderValue / 100) writes:
// only when it differs from the stored value, clamped to the guard range,
// by more than half a step. A slider that merely follows the stored value
// thus never writes it back.
function shouldWrite(stored, low, high, sliderValue) {
    return Math.abs(clamp(Number(stored), low, high) - sliderValue / 100) > 0.005
}

// ---- Parameters read from the model table ----------------------------------

function declaredDefault(models, model, key) {
    const row = models ? models[model] : undefined
    const gui = row ? row.gui : undefined
    const parameters = gui ? gui.parameters : undefined
    const parameter = parameters ? parameters[key] : undefined
    return parameter ? parameter["default"] : undefined
}

// The default of `key` for `model` of `category` as the model table declares
// it; another model of the category that declares the key when `model` does
// not; undefined when none does.
function tableDefault(info, category, model, key) {
    const models = info ? info[category] : undefined
    if (!models)
        return undefined
    const own = declaredDefault(models, model, key)
    if (own !== undefined)
        return own
    for (const other in models) {
        const value = declaredDefault(models, other, key)
        if (value !== undefined)
            return value
    }
    return undefined
}

// A parameter as a control reads it: the stored value, or the table's
// default when absent (0 when the table has none either).
function readParam(params, key, info, category, model) {
    const stored = params ? params[key] : undefined
    if (stored !== undefined && stored !== null)
        return stored
    const value = tableDefault(info, category, model, key)
    return value === undefined ? 0 : value
}

// ---- The Vureruviz's marks --------------------------------------------------

function hasValue(map, key) {
    return !!map && map[key] !== undefined && map[key] !== null
}

// A slider's suggestion: the proposed value times 100, rounded, then clamped
// to low..high when given; a missing value counts as -1.
function suggestion(autoParams, key, low, high) {
    const raw = hasValue(autoParams, key) ? Number(autoParams[key]) : -1
    const value = Math.round(raw * 100)
    return low === undefined ? value : clamp(value, low, high)
}

// What the reset link compares and restores for a suggestion.
function clampVal(value) {
    return clamp(Math.round(value), 1, 100)
}

// ---- The subject-selection box ----------------------------------------------

const subjectRows = [
    { text: "All", value: "All" },
    { text: "Subject", value: "Subject" },
    { text: "Background", value: "Background" },
    { text: "Portrait", value: "Portrait" },
    { text: "Landscape", value: "Landscape" },
    { text: "Sky", value: "Sky" },
    { text: "Custom", value: "none" }
]
const customRow = 6

// The box's row for the filter's subject settings: "All" without strokes,
// "Custom" with drawn strokes, else the row of the stored model (-1 when
// none matches). `rows` are the box's rows, "Custom" last (the subject rows
// when not given).
function subjectRow(subjectSettings, rows) {
    const list = rows || subjectRows
    const settings = subjectSettings || {}
    const strokes = settings.strokes
    if (strokes === undefined || strokes === null)
        return 0
    if (strokes.length > 0)
        return list.length - 1
    return list.findIndex(row => row.value === settings.model)
}

// The selection a change of the box to `row` writes: {model, strokes} or
// null. "Custom" is written only when the user chooses it; a selection that
// is stored already (with an empty stroke list) is not written again, so no
// mask is asked for that nothing would answer.
function subjectWrite(row, subjectSettings, rows) {
    const list = rows || subjectRows
    if (row < 0 || row >= list.length - 1)
        return null
    const value = list[row].value
    const settings = subjectSettings || {}
    const strokes = settings.strokes
    if (settings.model === value && strokes !== undefined && strokes !== null && strokes.length === 0)
        return null
    return { "model": value, "strokes": [] }
}

// ---- Model grids ------------------------------------------------------------

// The row of `model` in `rows` (-1 when none).
function rowOf(rows, model) {
    return rows.findIndex(row => row.value === model)
}

// The model a grid writes when its selection becomes `index`: the row's
// value, or "" when the index names no row or the model is stored already.
function gridChoice(rows, index, storedModel) {
    if (index < 0 || index >= rows.length)
        return ""
    const value = rows[index].value
    return value === storedModel ? "" : value
}

// ---- Denoise ---------------------------------------------------------------

const denoiseDefaultModel = "Low Light Zidi"

// Each model keeps its own strength and deblur keys.
const denoiseRows = [
    { text: "Normal", value: "Low Light Zidi", strength: "param1_normalv2", deblur: "param2_normalv2",
      tipWord: "Normal", tipRest: " for low-medium noise images." },
    { text: "Strong", value: "Severe Noise Zidi", strength: "param1_strongv2", deblur: "param2_strongv2",
      tipWord: "Strong", tipRest: " for high noise images." },
    { text: "Extreme", value: "Severe Noise", strength: "param1", deblur: "param2",
      tipWord: "Extreme", tipRest: " for very high noise images. Can remove fine details." }
]

// The strength and deblur keys of a stored Denoise model (Normal's for a
// model of no row).
function denoiseKeys(model) {
    const row = denoiseRows[rowOf(denoiseRows, model)] ?? denoiseRows[0]
    return { strength: row.strength, deblur: row.deblur }
}

// What Minor deblur writes when the minor-adjustment setting turns it shown
// (the suggestion / 100, at least 0.01) or hidden (0).
function minorWriteValue(shown, suggestionValue) {
    return shown ? Math.max(1, suggestionValue) / 100 : 0
}

// ---- RAW denoise --------------------------------------------------------------

const rawRows = [
    { text: "RAW Normal", value: "RAW Native" },
    { text: "RAW Strong", value: "RAW Standard" }
]
const linearRaw = "Linear RAW"

function rawKeys(model) {
    return model === "RAW Standard"
        ? { strength: "param1_standard", deblur: "param2_standard", grain: "param3_standard" }
        : { strength: "param1_native", deblur: "param2_native", grain: "param3_native" }
}

// The tile that carries the Vureruviz mark (and that a double click on "AI
// model" selects): the proposed model's, "RAW Normal" without a proposal.
function rawAutoRow(autoModel) {
    return rowOf(rawRows, autoModel === undefined || autoModel === null || autoModel === "" ? "RAW Native"
                                                                                          : autoModel)
}

// ---- Sharpen -------------------------------------------------------------------

const sharpenDefaultModel = "Sharpen Standard v2"

const sharpenTypes = [
    { text: "Standard", type: "standard", model: "Sharpen Standard v2", isLens: false,
      strength: "std_blur", noise: "std_noise", zidi: false },
    { text: "Strong", type: "strong", model: "Sharpen Strong", isLens: false,
      strength: "stg_blur", noise: "stg_noise", zidi: false },
    { text: "Lens blur", type: "lensblur", model: "Sharpen Standard", isLens: true,
      strength: "slens_blur", noise: "slens_noise", zidi: false },
    { text: "Lens blur v2", type: "lensblurv2", model: "Lens Blur v2", isLens: true,
      strength: "slens2_blur", noise: "slens2_noise", zidi: false },
    { text: "Motion blur", type: "motionblur", model: "Sharpen Standard", isLens: false,
      strength: "smot_blur", noise: "smot_noise", zidi: false },
    { text: "Natural", type: "natural", model: "Sharpen Natural", isLens: false,
      strength: "snat_blur", noise: "snat_noise", zidi: false },
    { text: "Refocus", type: "refocus", model: "Sharpen Refocus", isLens: false,
      strength: "srf_blur", noise: "srf_noise", zidi: false },
    { text: "Wildlife", type: "animal", model: "Sharpen Standard v2 Animals", isLens: false,
      strength: "animal_blur", noise: "animal_noise", zidi: true },
    { text: "Portrait", type: "portrait", model: "Sharpen Standard v2 Portrait", isLens: false,
      strength: "portrait_blur", noise: "portrait_noise", zidi: true }
]

function sharpenTypeRow(type) {
    return sharpenTypes.findIndex(row => row.type === type)
}

// The type a stored Sharpen filter shows.
function sharpenDisplayedType(model, isLens) {
    const stored = model === undefined || model === null || model === "" ? sharpenDefaultModel : model
    if (stored === "Sharpen Standard")
        return isLens === true ? "lensblur" : "motionblur"
    const row = sharpenTypes.find(row => row.model === stored)
    return row ? row.type : "motionblur"
}

// The Vureruviz's type: "" while it proposes nothing usable or the control
// is hidden; `error` is the line to log for a model of no type.
function sharpenAutoType(autoModel, enabled, visible, ownIsLens) {
    if (enabled !== true || !visible)
        return { type: "", error: "" }
    if (autoModel === "Sharpen Standard")
        return { type: ownIsLens === true ? "lensblur" : "motionblur", error: "" }
    const row = sharpenTypes.find(row => row.model === autoModel)
    if (!row || row.type === "animal")
        return { type: "", error: "Could not map AP suggested model: '" + autoModel + "'" }
    return { type: row.type, error: "" }
}

// What choosing the type `type` writes in one call: the model, the type's
// remembered values as the working keys (their read default when never
// stored) and the lens flag.
function sharpenTypeWrite(type, params, info) {
    const row = sharpenTypes[sharpenTypeRow(type)]
    return {
        "model": row.model,
        "param2": readParam(params, row.strength, info, "Sharpen", row.model),
        "param1": readParam(params, row.noise, info, "Sharpen", row.model),
        "isLens": row.isLens
    }
}

// Minor denoise is shown with the minor-adjustment setting, except for
// "strong".
function sharpenMinorShown(type, showMinorSettings) {
    return type !== "strong" && showMinorSettings === true
}

// Sharpen's suggestion: -1 (no dot) when the proposal lacks the key.
function sharpenSuggestion(autoParams, key) {
    return hasValue(autoParams, key) ? suggestion(autoParams, key, 1, 100) : -1
}

// ---- Adjust lighting ------------------------------------------------------------

const expoDefaultModel = "Exposure G"
const expoRows = [
    { text: "Adjust lighting", secondary: "v1", value: "Exposure G" },
    { text: "Adjust lighting", secondary: "v2", value: "Color Light General" },
    { text: "Adjust lighting", secondary: "v3", value: "Color Light Underexposed" }
]
const expoKeys = ["lighting", "highlight", "shadow", "adjustColor"]

function isColorLight(model) {
    return model === "Color Light General" || model === "Color Light Underexposed"
}

// The remembered v2 and v3 settings, neutral at first.
function expoNeutralRecords() {
    return {
        "Color Light General": { lighting: 1, highlight: 1, shadow: 1, adjustColor: false },
        "Color Light Underexposed": { lighting: 1, highlight: 1, shadow: 1, adjustColor: false }
    }
}

// The records after the stored v2/v3 values changed: the stored model's
// record takes them.
function expoRemember(records, model, values) {
    if (!isColorLight(model))
        return records
    const next = Object.assign({}, records)
    next[model] = { lighting: values.lighting, highlight: values.highlight, shadow: values.shadow,
                    adjustColor: values.adjustColor }
    return next
}

// What choosing the model row `row` does: the new records and the writes in
// order, each { model } or { key, value }. `current` holds the four stored
// v2/v3 values and `strengthValue` the Strength slider's value.
function expoChoice(previousModel, row, current, records, strengthValue) {
    const next = expoRemember(records, previousModel, current)
    const model = expoRows[row].value
    const writes = []
    if (row === 0) {
        writes.push({ key: "param1", value: strengthValue / 100 })
        writes.push({ model: model })
    } else {
        writes.push({ model: model })
        const record = next[model]
        for (const key of expoKeys)
            writes.push({ key: key, value: record[key] })
    }
    return { records: next, writes: writes }
}

// Strength's suggestion, clamped to its range.
function expoStrengthSuggestion(autoParams) {
    return suggestion(autoParams, "param1", -25, 75)
}

// ---- Balance color ------------------------------------------------------------

function wbSuggestion(autoParams, key) {
    return suggestion(autoParams, key, 0, 100)
}

// ---- Recover faces ------------------------------------------------------------

// The face box's rows; "custom" keeps the selected faces as they are.
const faceRows = [
    { text: "All faces", value: "all" },
    { text: "Low quality", value: "auto" },
    { text: "In subject", value: "subject" },
    { text: "Custom", value: "custom" },
    { text: "None", value: "none" }
]
const faceCustomRow = 3

// The box's row of a stored face option; an option of no row shows the first.
function faceRow(option) {
    const row = rowOf(faceRows, option)
    return row < 0 ? 0 : row
}

function containsFace(list, id) {
    return list.some(other => String(other) === String(id))
}

// The face lists of the control, each in the default sort order of its ids
// as text, so that two lists compare position by position: the analysis'
// confident faces, those of them it finds of low quality and those in the
// subject, and the filter's selected faces.
function faceLists(autoParams, faceProblems, params) {
    const problems = faceProblems || {}
    const high = FaceIndices.sortedFaces(hasValue(autoParams, "highConfidenceFaces") ? autoParams.highConfidenceFaces : [])
    const autoFaces = Array.from(problems.autoFaces || [])
    const subjectFaces = Array.from(problems.subjectFaces || [])
    return {
        high: high,
        low: high.filter(id => containsFace(autoFaces, id)),
        subject: high.filter(id => containsFace(subjectFaces, id)),
        selected: FaceIndices.sortedFaces(hasValue(params, "selectedFaces") ? params.selectedFaces : [])
    }
}

// The faces an option restores.
function facesOfOption(option, lists) {
    switch (option) {
    case "all":
        return lists.high
    case "auto":
        return lists.low
    case "subject":
        return lists.subject
    case "custom":
        return lists.selected
    }
    return []
}

// What choosing the face box's row writes: the option, and the option's
// faces when they differ from the selected ones (null when they do not).
function faceChoice(row, lists) {
    if (row < 0 || row >= faceRows.length)
        return null
    const option = faceRows[row].value
    const faces = facesOfOption(option, lists)
    return { option: option, faces: FaceIndices.sameFaces(lists.selected, faces) ? null : faces }
}

// The face box's rows with their counts.
function faceRowsWithCounts(lists) {
    const counts = [lists.high.length, lists.low.length, lists.subject.length]
    return faceRows.map((row, index) => index < counts.length
                        ? { text: row.text, value: row.value, count: counts[index] }
                        : { text: row.text, value: row.value })
}

// The parts a filter includes: its own list, else the setting's.
function faceParts(params, settingParts) {
    if (hasValue(params, "faceParts"))
        return Array.from(params.faceParts)
    return Array.from(settingParts || ["hair", "necks"])
}

// The parts list after a switch for `part` turned `on`; null when the list
// holds it already as asked (a switch that only follows writes nothing).
function facePartsToggled(parts, part, on) {
    const has = parts.indexOf(part) >= 0
    if (on === has)
        return null
    return on ? parts.concat([part]) : parts.filter(other => other !== part)
}

// The hair and neck switches and the creativity grid write into Recover
// faces filters only, and only a value that is not stored: every stack entry
// holds a hidden face control of its own filter, which must leave the
// entry's filter alone.
function faceKeyWritable(category, storedValue, value) {
    return category === "Face Recovery" && JSON.stringify(storedValue) !== JSON.stringify(value)
}

// The writes of a version chosen in the version box, in order.
function faceVersionWrites(version, creativityTile) {
    return [{ key: "version", value: version }, { key: "creativity", value: version === 2 ? creativityTile : 0 }]
}

// The notice that asks for subject detection: no face in the subject, no
// masking strokes (none, or one that clears everything) and no selection
// model.
function faceSubjectNoticeShown(lists, subjectSettings) {
    const settings = subjectSettings || {}
    const strokes = Array.from(settings.strokes || [])
    const noStrokes = strokes.length === 0 || (strokes.length === 1 && !!strokes[0] && strokes[0].mode === "empty")
    return lists.subject.length === 0 && noStrokes && settings.model === "none"
}

// An analysis report switches the filter off when it is for the engine's
// current input and says it found no face.
function noFaceReport(inputUid, uid, report) {
    return inputUid !== undefined && inputUid === uid && hasValue(report, "faceCount") && Number(report.faceCount) === 0
}

// ---- Preserve text --------------------------------------------------------------

const textDefaultModel = "Text Refine"
const textRows = [
    { text: "Low resolution", value: "Text Refine", strength: "param2_normal" },
    { text: "Noisy", value: "Text Refine Noisy", strength: "param2_noisy" }
]
// "Text Refine Blurry" has no tile; any model of no tile reads the noisy key.
function textStrengthKey(model) {
    if (model === "Text Refine")
        return "param2_normal"
    if (model === "Text Refine Blurry")
        return "param2_blurry"
    return "param2_noisy"
}

const textSelectionRows = [
    { text: "All", value: "All" },
    { text: "Text", value: "Text Recovery" },
    { text: "Custom", value: "none" }
]

// ---- Upscale ----------------------------------------------------------------------

const upscalePluginPixelLimit = 512 * 1000 * 1000
const upscaleAutomationSide = 30000

// The scale and size limits of a cropped size cw x ch: in the Lightroom
// plug-in the output stays under 512,000,000 pixels, in the Photoshop
// automation mode its longer side under 30000 pixels, else under
// `pixelMax`; never above 6x. `maxScale` is rounded to three decimals, so
// the largest side may pass the limit by a few pixels; sizes are truncated.
function upscaleLimits(cw, ch, pluginDisplayName, psAutomate, pixelMax, minScale) {
    let raw
    if (String(pluginDisplayName || "").indexOf("Lightroom") >= 0)
        raw = Math.sqrt(upscalePluginPixelLimit / (cw * ch))
    else if (cw === 0 || ch === 0)
        raw = 1
    else
        raw = (psAutomate ? upscaleAutomationSide : pixelMax) / Math.max(cw, ch)
    const maxScale = Math.round(Math.min(6, raw) * 1000) / 1000
    return {
        maxScale: maxScale,
        minScale: minScale,
        maxWidth: Math.trunc(cw * maxScale),
        maxHeight: Math.trunc(ch * maxScale),
        minWidth: Math.trunc(cw * minScale),
        minHeight: Math.trunc(ch * minScale)
    }
}

// What a scale writes for a cropped size within its limits: the scale held
// to minScale..maxScale, the size (not rounded) to 1..maxWidth/maxHeight.
function upscaleFit(scale, mode, cw, ch, limits) {
    const s = Math.max(limits.minScale, Math.min(scale, limits.maxScale))
    return {
        "scale": s,
        "width": Math.max(1, Math.min(cw * s, limits.maxWidth)),
        "height": Math.max(1, Math.min(ch * s, limits.maxHeight)),
        "mode": mode
    }
}

// The stored size fitted to the limits, keeping the quantity the mode names,
// with the resolution defaults filled in.
function upscaleFitStored(params, cw, ch, limits, pixelsUnit) {
    const p = params || {}
    const mode = p.mode ?? "scale"
    let scale
    if (mode === "width")
        scale = Number(p.width) / cw
    else if (mode === "height")
        scale = Number(p.height) / ch
    else
        scale = p.scale ?? 1
    const fit = upscaleFit(scale, mode, cw, ch, limits)
    fit["resolution"] = p.resolution ?? 72
    fit["resolutionUnit"] = p.resolutionUnit ?? pixelsUnit
    return fit
}

// The resolution after the display unit changed from `from` to `to`
// (TImageSettings.ResolutionUnit: 1 pixels, 2 inches, 3 centimetres): only a
// change between centimetres and inches converts; null for none.
function convertResolution(resolution, from, to) {
    if (from === 3 && to === 2)
        return resolution * 2.54
    if (from === 2 && to === 3)
        return resolution / 2.54
    return null
}

const upscaleUnitRows = [
    { text: "PX", value: 1 },
    { text: "IN", value: 2 },
    { text: "CM", value: 3 }
]

function unitText(unit) {
    const row = upscaleUnitRows.find(row => row.value === unit)
    return row ? row.text : "PX"
}

function unitDecimals(unit) {
    return unit === 1 ? 0 : 2
}

// A bound of a dimension field in the display unit, rounded to its decimals.
function unitBound(pixels, resolutionScale, decimals) {
    const factor = Math.pow(10, decimals)
    return Math.round(pixels / resolutionScale * factor) / factor
}

// The filter the Upscale control edits: the first of the order of category
// "Enhance" (or a cloud-rendered Dudiradi ZER), not a Brisa filter, which
// shares the category but sets its scale in its own render dialog.
function upscaleTarget(filterOrder, controls) {
    for (const name of Array.from(filterOrder || [])) {
        const entry = controls ? controls[name] : undefined
        if (!entry || String(name).indexOf("Brisa") >= 0)
            continue
        if (entry.category === "Enhance" || (entry.category === "Cloud" && entry.model === "StandardMax"))
            return name
    }
    return ""
}

// The scale grid: the three fixed scales and Custom.
const scaleCells = [1, 2, 4]
const customCell = 3

// The cell of a scale: the one of exactly that value, else Custom.
function scaleCell(scale) {
    const cell = scaleCells.indexOf(scale)
    return cell < 0 ? customCell : cell
}

// Whether Dudiradi ZER is offered.
function standardMaxOffered(allowGenAi, features, isArmWin) {
    return allowGenAi === true && !(features && features.genai === false) && isArmWin !== true
}

// The model grid's rows; `maxText` is the first row's text.
function upscaleModelRows(offered, maxText) {
    const rows = [
        { text: "Standard v2", value: "Standard V2" },
        { text: "Low resolution", value: "Low Resolution" },
        { text: "High fidelity v2", value: "High Fidelity V2" },
        { text: "Graphics", value: "CGI" },
        { text: "Standard v1", value: "Standard" },
        { text: "High fidelity v1", value: "High Fidelity" }
    ]
    return offered ? [{ text: maxText, value: "StandardMax" }].concat(rows) : rows
}

// The "AI Model" tip; `bold` makes a word bold.
function upscaleTip(offered, bold) {
    const zer = offered ? "<b>Dudiradi ZER</b> is recommended for all image<br>"
                          + "types to deliver photorealistic detail and natural<br>"
                          + "textures, especially for low resolution images.<br><br>" : ""
    return "The Resize model work best for the following<br>" + "images: <br><br>" + zer
        + bold("Standard") + " for medium-quality images from older <br> cameras and smartphones.<br><br>"
        + bold("High fidelity") + " for high-quality images from modern <br> cameras and smartphones.<br><br>"
        + bold("Graphics") + " for art and computer-generated images.<br><br>"
        + bold("Low resolution") + " for low-quality and highly<br> compressed images.<br><br>"
        + "<b>Tip</b>: High fidelity and Standard are best <br> for AI generated images."
}

// "Fix compression" is shown for these models.
function upscaleCompressionShown(model) {
    return ["Standard", "High Fidelity", "Standard V2", "High Fidelity V2"].indexOf(model) >= 0
}

// An Upscale suggestion: the proposed value times 100, rounded, within
// 1..100; 1 without a proposal.
function upscaleSuggestion(autoParams, key) {
    const raw = hasValue(autoParams, key) ? Number(autoParams[key]) : -1
    return Math.min(100, Math.max(1, Math.round(raw * 100)))
}

// The pixel count from which a remembered cloud render asks first.
const cloudAskPixels = 24000000

// What choosing Dudiradi ZER does, in order: each step is { key, value }
// (a setting of the target), { model } or { loader, value } (a property of
// the render dialog's loader). `renderOption` is the remembered answer,
// `pixels` the whole image's pixel count.
function standardMaxSteps(allowCloud, renderOption, pixels, hasRendered, lastRenderOption) {
    const steps = [{ key: "strength", value: 1 }]
    let last = lastRenderOption
    if (allowCloud === false) {
        steps.push({ loader: "skipProcessSelection", value: true }, { key: "enabled", value: true })
    } else if (renderOption === "") {
        if (!hasRendered)
            steps.push({ key: "enabled", value: false })
        steps.push({ loader: "skipProcessSelection", value: false })
    } else if (renderOption === "cloud") {
        if (pixels >= cloudAskPixels) {
            steps.push({ key: "enabled", value: false }, { loader: "skipProcessSelection", value: false })
        } else {
            steps.push({ loader: "skipProcessSelection", value: true }, { model: "StandardMax" },
                       { key: "category", value: "Cloud" }, { key: "lastRenderOption", value: "cloud" },
                       { key: "process_id", value: "" }, { key: "enabled", value: true })
            last = "cloud"
        }
    } else if (renderOption === "local") {
        steps.push({ loader: "skipProcessSelection", value: true }, { key: "lastRenderOption", value: "local" },
                   { key: "enabled", value: true })
        last = "local"
    }
    if (!hasRendered)
        steps.push({ loader: "active", value: true })
    else if (last === "cloud")
        steps.push({ model: "StandardMax" }, { key: "category", value: "Cloud" })
    return steps
}
