.pragma library

// Rules of the open-image hover card: its derived states, the upscale label,
// the percentages, the Vureruviz matches and the filter rows. Colours are
// returned as names of BrisaStyle.color, icons as names of BrisaStyle.icon
// ("" for the theme's group icon).

const CloudFocusModels = ["SuperFocusV2", "SuperFocusDec", "SuperFocusV1"]
const Separator = "•"

function isObject(value) {
    return value !== null && typeof value === "object"
}

function paramsOf(filter) {
    return isObject(filter) && isObject(filter.params) ? filter.params : {}
}

function isMissing(value) {
    return value === undefined || value === null || value === ""
}

// Rounds halves away from zero (Math.round takes -0.5 to -0).
function roundHalfAway(value) {
    const rounded = Math.sign(value) * Math.floor(Math.abs(value) + 0.5)
    return rounded === 0 ? 0 : rounded
}

function clamp(value, min, max) {
    return Math.min(max, Math.max(min, value))
}

// A value as a whole percentage within [min, max] (fractions); callers
// append "%". A missing value counts as 0.
function displayPercent(value, min, max) {
    const lower = min === undefined ? 0.01 : min
    const upper = max === undefined ? 1 : max
    const number = isMissing(value) || isNaN(Number(value)) ? 0 : Number(value)
    return String(roundHalfAway(clamp(number * 100, lower * 100, upper * 100)))
}

function percent(filter, key, min, max) {
    return displayPercent(key === "" ? undefined : paramsOf(filter)[key], min, max) + "%"
}

// The Vureruviz entry of a category key when it is enabled.
function autoEntry(autopilotSettings, category) {
    const entry = isObject(autopilotSettings) ? autopilotSettings[category] : undefined
    return isObject(entry) && entry.enabled === true ? entry : null
}

// The filter's parameter and the recommended one, each clamped, differ by
// at most 0.005.
function matchesAutoParam(filter, autopilotSettings, category, key, min, max) {
    const entry = autoEntry(autopilotSettings, category)
    if (!entry)
        return false
    const lower = min === undefined ? 0.01 : min
    const upper = max === undefined ? 1 : max
    const mine = paramsOf(filter)[key]
    const recommended = paramsOf(entry)[key]
    if (isMissing(mine) || isMissing(recommended))
        return false
    return Math.abs(clamp(Number(mine), lower, upper) - clamp(Number(recommended), lower, upper)) <= 0.005 + 1e-9
}

function matchesAutoModel(filter, autopilotSettings, category) {
    const entry = autoEntry(autopilotSettings, category)
    return !!entry && isObject(filter) && entry.model === filter.model
}

// The Enhance filter's scale rounded to two decimals, 0 without one.
function displayedScale(controls) {
    const enhance = isObject(controls) ? controls["Enhance"] : undefined
    const scale = paramsOf(enhance).scale
    if (isMissing(scale) || isNaN(Number(scale)))
        return 0
    return Math.round(Number(scale) * 100) / 100
}

// The card's states. s: controls, isAutopilotCalculated,
// isModifiedFromAutopilot, recommendFilters.
function derive(s) {
    const controls = isObject(s.controls) ? s.controls : {}
    const autopilotSettings = isObject(controls.autoPilotSettings) ? controls.autoPilotSettings : {}
    let noFiltersLoaded = true
    for (const key in controls) {
        if (isObject(controls[key]) && controls[key].enabled === true)
            noFiltersLoaded = false
    }
    const calculated = s.isAutopilotCalculated === true
    const applyOnce = controls.applyAutopilotOnceCalculated === true
    const initial = (!calculated && noFiltersLoaded && s.recommendFilters === true) || applyOnce
    const processed = calculated && !noFiltersLoaded
    const enhance = controls["Enhance"]
    const scale = displayedScale(controls)
    const mode = paramsOf(enhance).mode
    return {
        autopilotSettings: autopilotSettings,
        noFiltersLoaded: noFiltersLoaded,
        applyAutopilotOnceCalculated: applyOnce,
        isInitialAutopilot: initial,
        isProcessedAutopilot: processed,
        isPendingSettings: !calculated && !noFiltersLoaded,
        isAutopilotOn: initial || (processed && s.isModifiedFromAutopilot !== true),
        scale: scale,
        isEnhanceEnabled: isObject(enhance) && enhance.enabled === true && !isMissing(mode) && scale !== 1
    }
}

// The upscale label of the Enhance filter; `white` wraps a value in the
// theme's white font tag.
function upscaleLabel(enhance, scale, pending, white) {
    const params = paramsOf(enhance)
    const mode = params.mode
    if (mode === "scale") {
        if (pending)
            return "Upscale by " + white("scale")
        return (scale >= 1 ? "Upscaling by" : "Resizing to") + " " + white(String(scale) + "x")
    }
    if (mode === "width" || mode === "height") {
        if (pending)
            return "Upscale to " + white(mode)
        return (scale >= 1 ? "Upscaling" : "Resizing") + " to " + white(String(params[mode]) + " px " + mode)
    }
    return ""
}

// The Enhance model as shown: first character kept, the rest lower case.
function enhanceModelName(model) {
    if (isMissing(model))
        return "Unknown"
    if (model === "CGI")
        return "Graphics"
    const text = String(model)
    return text.charAt(0) + text.slice(1).toLowerCase()
}

// Sharpen models: shown name and the key of its strength.
function sharpenName(model, params) {
    switch (model) {
    case "Sharpen Standard":
        return params.isLens === true ? { name: "Lens blur", key: "slens_blur" } : { name: "Motion blur", key: "smot_blur" }
    case "Sharpen Strong": return { name: "Strong", key: "stg_blur" }
    case "Sharpen Standard v2": return { name: "Standard", key: "std_blur" }
    case "Sharpen Natural": return { name: "Natural", key: "snat_blur" }
    case "Lens Blur v2": return { name: "Lens blur v2", key: "slens2_blur" }
    case "Sharpen Refocus": return { name: "Refocus", key: "srf_blur" }
    case "Sharpen Standard v2 Animals": return { name: "Wildlife", key: "animal_blur" }
    case "Sharpen Standard v2 Portrait": return { name: "Portrait", key: "portrait_blur" }
    default: return { name: "", key: "" }
    }
}

function entry(text, isAuto) {
    return { text: text, isAuto: isAuto === true }
}

function sep() {
    return entry(Separator, false)
}

// Shows `entries` when `condition` holds, else as many empty entries.
function when(condition, entries) {
    return condition ? entries : entries.map(() => entry("", false))
}

function focusBoost(params) {
    const boost = params.focusBoost
    return isMissing(boost) || boost === 0 || boost === false ? "None" : String(boost)
}

function focusEntries(filter) {
    const params = paramsOf(filter)
    if (filter.model === "SuperFocusV2")
        return [entry("V2"), sep(), entry(isMissing(params.detail) ? "" : String(params.detail)), sep(),
                entry(focusBoost(params))]
    const strength = params.superFocusStrength
    const word = strength === 0 ? "Low" : strength === 0.5 ? "Medium" : strength === 1 ? "High" : ""
    return [entry("V1"), sep(), entry(word), sep(), entry(focusBoost(params))]
}

// The product name of the cloud's large model; its second word green.
function maxModelText(greenText) {
    return "Dudiradi " + greenText("ZER")
}

// Rows of one filter of the card. `name` is the filter name, `controls` the
// image's controls map (for the Enhance filter's scale) and `auto` its
// Vureruviz settings. Each row: { title, icon, category, entries } with
// entries { text, isAuto }; `greenText` colours a text green.
function rows(name, controls, auto, greenText) {
    const filter = isObject(controls) && isObject(controls[name]) ? controls[name] : {}
    const category = isMissing(filter.category) ? "" : String(filter.category)
    const model = filter.model
    const modelMatch = key => matchesAutoModel(filter, auto, key)
    const paramMatch = (key, param, min, max) => matchesAutoParam(filter, auto, key, param, min, max)
    const has = key => category.indexOf(key) >= 0
    const result = []
    const add = (title, icon, entries) => result.push({ title: title, icon: icon, entries: entries || [] })

    if (has("Enhance")) {
        const shown = enhanceModelName(model)
        const scale = displayedScale(controls)
        if (model === "irwn") {
            add("Brisa", "colorPalette")
        } else if (shown !== "irwn") {
            const max = shown.indexOf("max") >= 0
            const m = modelMatch("Enhance")
            const entries = [entry(max ? maxModelText(greenText) : shown, m)]
            const third = !max && (shown.indexOf("Standard") >= 0 || shown.indexOf("High fidelity") >= 0)
            add(scale === 1 ? "Enhance" : scale > 1 ? "Upscale" : "Resize", "resize", entries.concat(
                when(!max, [sep(), entry(percent(filter, "param1"), m && paramMatch("Enhance", "param1")),
                            sep(), entry(percent(filter, "param2"), m && paramMatch("Enhance", "param2"))]),
                when(third, [sep(), entry(percent(filter, "param3"), m && paramMatch("Enhance", "param3"))])))
        }
    }
    if (has("Denoise")) {
        const shown = model === "Severe Noise Zidi" ? "Strong" : model === "Severe Noise" ? "Extreme" : "Normal"
        const suffix = model === "Low Light Zidi" ? "_normalv2" : model === "Severe Noise Zidi" ? "_strongv2" : ""
        const m = modelMatch("Denoise")
        add("Denoise", "blur", [
            entry(shown, m), sep(),
            entry(percent(filter, "param1" + suffix), m && paramMatch("Denoise", "param1" + suffix)), sep(),
            entry(percent(filter, "param2" + suffix), m && paramMatch("Denoise", "param2" + suffix)), sep(),
            entry(percent(filter, "recover_detail", 0, 1), false)])
    }
    if (has("RAW")) {
        const shown = model === "Linear RAW" ? "" : model === "RAW Native" ? "RAW Normal" : "RAW Strong"
        const strong = shown === "RAW Strong"
        const k1 = strong ? "param1_standard" : "param1_native"
        const k2 = strong ? "param2_standard" : "param2_native"
        const m = modelMatch("RAW")
        add("RAW denoise", "raw", [
            entry(shown, m), entry(shown === "" ? "" : Separator),
            entry(percent(filter, k1), m && paramMatch("RAW", k1)), sep(),
            entry(percent(filter, k2), m && paramMatch("RAW", k2))].concat(
            when(strong, [sep(), entry(percent(filter, "param3_standard", 0, 1),
                                        m && paramMatch("RAW", "param3_standard", 0, 1))])))
    }
    if (has("Sharpen")) {
        const sharpen = sharpenName(model, paramsOf(filter))
        const m = modelMatch("Sharpen")
        add("Sharpen", "triangle", [entry(sharpen.name, m), sep(),
                                    entry(percent(filter, sharpen.key), m && sharpen.key !== ""
                                                                        && paramMatch("Sharpen", sharpen.key))])
    }
    if (has("Face Recovery")) {
        const params = paramsOf(filter)
        const strength = entry(percent(filter, "param1"), paramMatch("Face Recovery", "param1"))
        if (params.version === 1)
            add("Recover faces", "face", [entry("Gen 1"), sep(), strength])
        else
            add("Recover faces", "face", [entry("Gen 2", true), sep(),
                                          entry(params.creativity === 1 ? "Creative" : "Realistic"), sep(), strength])
    }
    if (has("Text Recovery")) {
        const refine = model === "Text Refine"
        const key = refine ? "param2_normal" : "param2_noisy"
        add("Preserve text", "text", [entry(refine ? "Low resolution" : "Noisy", modelMatch("Text Recovery")), sep(),
                                      entry(percent(filter, key), paramMatch("Text Recovery", key))])
    }
    if (has("Exposure Adjust")) {
        const params = paramsOf(filter)
        if (model === "Color Light General" || model === "Color Light Underexposed") {
            const half = key => entry(displayPercent(isMissing(params[key]) ? undefined : Number(params[key]) / 2, 0, 2) + "%",
                                      params[key] === 1)
            add("Adjust lighting", "brightness", [entry(model === "Color Light General" ? "V2" : "V3", true), sep(),
                                                  half("lighting"), sep(), half("highlight"), sep(), half("shadow")])
        } else {
            add("Adjust lighting", "brightness", [entry("V1"), sep(), entry(percent(filter, "param1", -1, 1))])
        }
    }
    if (has("White Balance Adjust"))
        add("Balance color", "whiteBalance", [entry(percent(filter, "temperature")), sep(),
                                              entry(percent(filter, "strength"))])
    if (has("Inpaint"))
        add("Remove", "remove")
    if (has("Vozid Udizi"))
        add("Vozid udizi", "focusIcon", focusEntries(filter))
    if (has("Cloud")) {
        const focus = CloudFocusModels.indexOf(model) >= 0
        if (focus)
            add("Vozid udizi", "focusIcon", focusEntries(filter))
        if (!focus && model !== "StandardMax" && model !== "Brisa")
            add("Dust & scratch", "dustBuster")
    }
    if (has("Dust Removal"))
        add("Dust & scratch", "dustBuster")
    if (has("GAN Removal"))
        add("Spot healing", "healingBrush")
    if (has("Cloud")) {
        const other = CloudFocusModels.indexOf(model) < 0 && model !== "DustScratch"
        if (other && model !== "Brisa")
            add("Enhance", "resize", [entry(maxModelText(greenText))])
        if (other && model !== "StandardMax" && model !== "irwn")
            add("Brisa", "colorPalette")
    }
    return result
}

// The title's colour. `auto` is the image's Vureruviz settings.
function titleColor(filter, auto, pending) {
    if (pending)
        return "_gray3"
    if (!isObject(filter) || filter.enabled !== true)
        return "_gray6"
    if (autoEntry(auto, filter.category))
        return "alwaysPrimeGreen"
    return "_gray2"
}

function paramColor(filter, item, pending) {
    if (pending)
        return "_gray3"
    if (!isObject(filter) || filter.enabled !== true)
        return "_gray6"
    if (item.isAuto)
        return "alwaysPrimeGreen"
    if (item.text === Separator)
        return "_gray4"
    return "_gray2"
}

// A shown row's width from its labels' widths.
function rowWidth(labelWidths) {
    let sum = 0
    for (const width of labelWidths)
        sum += width
    return 12 + 90 + sum + 5 * (labelWidths.length + 1)
}

// The card's lines: the filter order, the filter applied last first.
function lineOrder(filterOrder) {
    return (filterOrder || []).slice().reverse()
}
