.pragma library

// The Vozid udizi card's, stack control's and warning dialog's rules.

// Images whose shorter side is at most this many pixels get no focus boost.
const boostSideLimit = 1088

const v1Models = ["SuperFocusDec", "SuperFocusV1"]

function finite(value) {
    return typeof value === "number" && isFinite(value)
}

// A slider's value (0..100) as the stored fraction, without the rounding
// error of a value that followed a stored one (0.57 shown as 57.00000000000001).
function sliderParam(value) {
    return Math.round(value * 1e6) / 1e8
}

// The card's model: a filter without one counts as version 2.
function cardModel(model) {
    return typeof model === "string" && model !== "" ? model : "SuperFocusV2"
}

function isV2(model) {
    return v1Models.indexOf(cardModel(model)) < 0
}

// The stack control's reading: only "SuperFocusV2" is version 2 there.
function controlIsV2(model) {
    return model === "SuperFocusV2"
}

function previewSize(v2) {
    return v2 ? 1024 : 504
}

function boostFloor(v2) {
    return v2 ? 0.5 : 0.25
}

function estimateKey(model) {
    return isV2(model) ? "Vozid Udizi V2" : "Vozid Udizi"
}

function feedbackFilter(v2) {
    return v2 ? "Vozid udizi V2" : "Vozid udizi"
}

// Both sides of the image above the limit: the card offers a focus boost and
// the stack control its button for version 2.
function boostShown(size) {
    return !!size && size.width > boostSideLimit && size.height > boostSideLimit
}

function shorterSide(size) {
    return size ? Math.min(size.width, size.height) : 0
}

// The focus boost grid's entries, {text, value}, for the image's shorter side.
function boostEntries(side, v2) {
    const entries = [{ "text": "None", "value": 1 }]
    if (!(side > 0))
        return entries
    const m = Math.max(boostSideLimit / side, boostFloor(v2))
    if (m >= 1)
        return entries
    if (m >= 0.9) {
        entries.push({ "text": "Minor", "value": m })
        return entries
    }
    entries.push({ "text": "Minor", "value": 1 - (1 - m) / 2 })
    entries.push({ "text": "Major", "value": m })
    return entries
}

function sameValue(a, b) {
    if (finite(a) && finite(b))
        return Math.abs(a - b) < 1e-9
    return a === b
}

// The position of the entry holding `value`, -1 for none.
function entryIndex(entries, value) {
    if (!finite(value))
        return -1
    for (let i = 0; i < entries.length; ++i) {
        if (sameValue(entries[i].value, value))
            return i
    }
    return -1
}

// The boost an estimate is asked for: the selected entry's, else the stored
// "downscaling", else none.
function estimateBoost(entries, index, stored) {
    if (index >= 0 && index < entries.length)
        return entries[index].value
    return finite(stored) ? stored : 1
}

const strengthEntries = [{ "text": "Low", "value": 0 }, { "text": "Medium", "value": 0.5 },
                         { "text": "High", "value": 1 }]

function paramsOf(settings) {
    return settings && settings.params ? settings.params : {}
}

function snapshot(text) {
    try {
        const map = JSON.parse(text)
        return map && typeof map === "object" ? map : {}
    } catch (e) {
        return {}
    }
}

function wasRendered(prev) {
    return paramsOf(prev).hasRendered === true
}

function settingsChanged(prevParams, params) {
    return !sameValue(params.downscaling, prevParams.downscaling)
            || !sameValue(params.superFocusStrength, prevParams.superFocusStrength)
}

// The parameters stored now that a saved map does not hold; restoring the
// map removes them (a map without "params" removes none).
function addedKeys(params, savedParams) {
    if (!savedParams || typeof savedParams !== "object")
        return []
    return Object.keys(params || {}).filter(key => !(key in savedParams))
}

// Whether a render has something to compute, against the parameters the
// card was shown with.
function requiresRender(prevParams, params, controlsTab) {
    if (prevParams.hasRendered !== true || settingsChanged(prevParams, params))
        return true
    return controlsTab === true
}

function renderButtonText(prevParams, params, controlsTab, v2) {
    if (prevParams.hasRendered !== true || settingsChanged(prevParams, params))
        return "Render on computer"
    if (controlsTab)
        return v2 ? "Render on computer" : "Regenerate image"
    return "Update selection"
}

// The seed written when the card is shown (null: none).
function shownSeed(params) {
    return params.hasRendered === true && finite(params.seed) ? params.seed + 1 : null
}

// The seed written on a change of tab, from the parameters the card was
// shown with (null: none).
function tabSeed(prevParams, controlsTab) {
    if (prevParams.hasRendered !== true || !finite(prevParams.seed))
        return null
    return controlsTab ? prevParams.seed + 1 : prevParams.seed
}

// A render's writes after the model, as [key, value] pairs in order.
function renderWrites(v2, useCloud, parentCategory) {
    const model = v2 ? "SuperFocusV2" : (useCloud ? "SuperFocusV1" : "SuperFocusDec")
    return [["model", model], ["category", useCloud ? "Cloud" : parentCategory], ["process_id", ""],
            ["enabled", true], ["hasRendered", true]]
}

function cloudRenderEvent(params, size) {
    return { "model": "SuperFocusDec", "downscaling": params.downscaling,
             "strength": params.superFocusStrength, "imageSize": size }
}

// A first render with tracking allowed and the collection not refused
// counts; the result says the new count and whether the feedback timer
// starts (null: nothing counted).
function completionCount(allowTracking, collectionRefused, hadRendered, pending) {
    if (allowTracking !== true || collectionRefused === true || hadRendered === true)
        return null
    const count = (finite(pending) ? pending : 0) + 1
    return { "count": count, "startFeedback": count % 3 === 0 }
}

// The card is hidden neither by a completed render nor by a cancel: a filter
// that had been rendered gets back the map it was shown with.
function restoresOnHide(settled, prev) {
    return settled !== true && wasRendered(prev)
}

// The stack control's button: always for version 1, for version 2 only where
// the card offers a focus boost.
function controlButtonShown(v2, size) {
    return !v2 || boostShown(size)
}

function controlButtonText(v2) {
    return v2 ? "Change focus boost" : "Regenerate or reprocess"
}

// The warning dialog's entries, in order, and whether it marks the run flag.
function warningEntries(incompatibleOS, deviceId, vramRuleApplies, maxVram) {
    if (incompatibleOS)
        return { "entries": [{ "headerText": "Incompatible OS",
                               "bodyText": "MacOS 14 (Sonoma) or greater is required in order to use Vozid udizi. Please update your system to use this feature." }],
                 "marksShown": false }
    const entries = []
    if (deviceId === -1)
        entries.push({ "headerText": "Rendering on CPU",
                       "bodyText": "You can still use Vozid udizi, but it will run on your device\u2019s CPU and take a very long time to render." })
    if (vramRuleApplies && finite(maxVram) && maxVram <= 5.5)
        entries.push({ "headerText": "GPU memory below requirements",
                       "bodyText": "You can still use Vozid udizi but it will take much longer to render." })
    return { "entries": entries, "marksShown": true }
}

function incompatibleOS(isMac, osVersion) {
    if (isMac !== true)
        return false
    const major = Number(String(osVersion ?? "").split(".")[0])
    return isFinite(major) && major < 14
}
