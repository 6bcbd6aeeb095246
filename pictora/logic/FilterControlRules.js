.pragma library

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
// none matches).
function subjectRow(subjectSettings) {
    const settings = subjectSettings || {}
    const strokes = settings.strokes
    if (strokes === undefined || strokes === null)
        return 0
    if (strokes.length > 0)
        return customRow
    return subjectRows.findIndex(row => row.value === settings.model)
}

// The selection a change of the box to `row` writes: {model, strokes} or
// null. "Custom" is written only when the user chooses it; a selection that
// is stored already (with an empty stroke list) is not written again, so no
// mask is asked for that nothing would answer.
function subjectWrite(row, subjectSettings) {
    if (row < 0 || row >= subjectRows.length || row === customRow)
        return null
    const value = subjectRows[row].value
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
