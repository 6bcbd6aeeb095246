.pragma library

// Rules of the window's title bar, its header and the commands it carries
// out: the Export button's text, the update indicator, the file name's
// width, image-to-image navigation with the arrow keys and the learning of
// the user's strengths, models and presets at export.

// ---- Header ---------------------------------------------------------------

// The host's display name as the Export button shows it.
function hostShortName(host) {
    return host === "Adobe Lightroom Classic" ? "Adobe LrC" : host
}

// The Export button's text for n selected images.
function exportButtonText(isPluginMode, host, n) {
    var text = n > 1 ? "Export " + n + " images" : (isPluginMode ? "Export" : "Export image")
    return isPluginMode ? text + " to " + hostShortName(host) : text
}

// Which indicator the header shows: "progress" (the installer download),
// "update" (an update is available) or "" (none).
function indicatorChoice(finished, verifying, downloading, fullDownloadAmount, updateAvailable) {
    if (finished || verifying || (downloading && fullDownloadAmount > 0))
        return "progress"
    if (updateAvailable)
        return "update"
    return ""
}

// Room the file name is given: half the window less 316, less the tags in
// front of it.
function titlePreferredWidth(windowWidth, rawTagShown, rawTagWidth, profileTagShown, profileTagWidth) {
    var tags = profileTagShown ? profileTagWidth + rawTagWidth : (rawTagShown ? rawTagWidth : 0)
    return windowWidth / 2 - 316 - tags
}

// Whether a title is estimated not to fit (12 px a character) and so gets
// its hover tip.
function titleNeedsTip(title, windowWidth) {
    return String(title).length * 12 > windowWidth / 2 - 316
}

// A name shown in a rich-text tip, its markup characters spelled out.
function escaped(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
}

// ---- Menu wiring ----------------------------------------------------------

// The menu bars' forty signals and the command handler's function each one
// calls with the same arguments.
var menuCommands = [
    ["openAbout", "openAbout"], ["openPreferences", "openPreferences"], ["openFile", "openFile"],
    ["openRecentFile", "openRecentFile"], ["save", "save"], ["closeImage", "closeImage"],
    ["closeSelectedImages", "closeSelectedImages"], ["closeAllImages", "closeAllImages"],
    ["showFile", "showFile"], ["exit", "exit"], ["checkForUpdates", "checkForUpdates"], ["undo", "undo"],
    ["redo", "redo"], ["applyEdits", "applyEdits"], ["cancelEdits", "cancelEdits"], ["toggleMode", "toggleMode"],
    ["switchBrushType", "switchBrushType"], ["decreaseBrush", "decreaseBrush"], ["increaseBrush", "increaseBrush"],
    ["decreaseFeathering", "decreaseFeathering"], ["increaseFeathering", "increaseFeathering"],
    ["resetCrop", "resetCrop"], ["toggleCropAspectLock", "toggleCropAspectLock"],
    ["swapCropAspectRatio", "swapCropAspectRatio"], ["zoomToFit", "zoomToFit"], ["resetZoom", "resetZoom"],
    ["zoomIn", "zoomIn"], ["zoomOut", "zoomOut"], ["switchView", "switchView"],
    ["toggleFilmstrip", "toggleFilmstrip"], ["selectAll", "selectAllImages"], ["deselectAll", "deselectAllImages"],
    ["invertSelection", "invertSelection"], ["nextImage", "rightArrowKey"], ["prevImage", "leftArrowKey"],
    ["openFeedbackUrl", "openFeedbackUrl"], ["openIssueUrl", "openIssueUrl"], ["openUrl", "openUrl"],
    ["openLogDir", "openLogDir"], ["openPresetsDir", "openPresetsDir"]
]

// Connects every menu signal to its handler function. A command passes its
// arguments on; one without arguments calls the function without any, so
// that a default argument applies (`closeImage` closes the current image).
function connectMenu(menu, handler) {
    menuCommands.forEach(function (pair) {
        var target = pair[1]
        menu[pair[0]].connect(function () {
            handler[target].apply(handler, Array.prototype.slice.call(arguments))
        })
    })
}

// ---- Return and Escape ----------------------------------------------------

// What Return (apply edits) does, first match winning: "accept" the
// removal card, "crop" applied, "subject" card closed, "render" of
// Vozid Udizi, "start" or "resume" the export, or "none". `exportStatus`
// is the exporter's status name.
function applyEditsAction(s) {
    if (s.retouching)
        return "accept"
    if (s.cropping)
        return "crop"
    if (s.editingSubject)
        return "subject"
    if (s.editingSuperFocus)
        return "render"
    if (s.exportDialogVisible && !s.inputFocused) {
        if (s.exportStatus === "NotStarted")
            return "start"
        if (s.exportStatus === "Paused")
            return "resume"
    }
    return "none"
}

// ---- Arrow navigation -----------------------------------------------------

// What the right (forward) or left arrow does. `selected` is the strip's
// set of selected rows as an array, `selectedImages` the controller's sorted
// selection. The result: {"action": "none"} when nothing happens; "step" to
// move the current image by one, with `selected` the new strip selection;
// "goto" to make `index` current, the selection kept.
function arrowStep(forward, currentIndex, count, shiftHeld, selected, selectedImages) {
    var hasNext = forward ? currentIndex < count - 1 : currentIndex > 0
    if (!hasNext)
        return { "action": "none" }
    var n = forward ? currentIndex + 1 : currentIndex - 1
    if (shiftHeld) {
        var grown = selected.slice()
        if (grown.indexOf(n) < 0)
            grown.push(n)
        return { "action": "step", "selected": grown }
    }
    // An empty selection moves along like a single one.
    if (selected.length <= 1)
        return { "action": "step", "selected": [n] }
    var i = selectedImages.indexOf(currentIndex)
    if (selectedImages.length === 0)
        return { "action": "none" }
    var target
    if (forward)
        target = i + 1 >= selected.length ? selectedImages[0] : selectedImages[i + 1]
    else
        target = i - 1 < 0 ? selectedImages[selectedImages.length - 1] : selectedImages[i - 1]
    return { "action": "goto", "index": target }
}

// ---- Personalization ------------------------------------------------------

var strengthWeight = 10   // N: weight of the strength average
var modelWindow = 100     // M: model selections in the rolling window
var presetWindow = 10     // L: preset selections in the rolling window

// 0, 1 or 2 by the input's pixel count.
function sizeClass(width, height) {
    var pixels = width * height
    return pixels >= 24000000 ? 2 : (pixels >= 12000000 ? 1 : 0)
}

// Rounded to hundredths, halves upwards.
function roundHundredths(value) {
    return Math.floor(value * 100 + 0.5 + 1e-9) / 100
}

// The one learned parameter of a Sharpen or Denoise model; "" for a model
// without one.
function paramKey(category, model, params) {
    if (category === "Denoise") {
        if (model === "Low Light Zidi")
            return "param1_normalv2"
        if (model === "Severe Noise Zidi")
            return "param1_strongv2"
        return "param1"
    }
    if (category !== "Sharpen")
        return ""
    switch (model) {
    case "Sharpen Strong": return "stg_blur"
    case "Sharpen Standard": return isLens(params) ? "slens_blur" : "smot_blur"
    case "Sharpen Standard v2": return "std_blur"
    case "Sharpen Natural": return "snat_blur"
    case "Sharpen Refocus": return "srf_blur"
    case "Lens Blur v2": return "slens2_blur"
    }
    return ""
}

function isLens(params) {
    var value = params ? params["isLens"] : undefined
    return value === true || value === "true"
}

// The model as the keys spell it: "Sharpen Standard" carries its lens flag.
function modelText(model, params) {
    return model === "Sharpen Standard" ? model + (isLens(params) ? "true" : "false") : model
}

// `map` with the bucket of `prefix` brought back to a sum of at most 1: each
// positive share loses the same, not below 0. With `dropWithoutPresets`, a
// bucket whose only positive entry is its own "no preset" entry (the prefix
// itself) loses it instead.
function rebalanced(map, prefix, dropWithoutPresets) {
    var out = Object.assign({}, map)
    var keys = []
    var sum = 0
    for (var k in out) {
        if (k.indexOf(prefix) === 0 && out[k] > 0) {
            keys.push(k)
            sum += out[k]
        }
    }
    if (dropWithoutPresets && keys.length > 0 && keys.every(function (key) { return key === prefix })) {
        delete out[prefix]
        return out
    }
    if (sum > 1) {
        var loss = (sum - 1) / keys.length
        for (var j = 0; j < keys.length; ++j)
            out[keys[j]] = Math.max(0, out[keys[j]] - loss)
    }
    return out
}

// `map` with `key` gaining `amount` (from 0 when missing).
function added(map, key, amount) {
    var out = Object.assign({}, map)
    out[key] = (Number(out[key]) || 0) + amount
    return out
}

// A use of a model counted in its bucket.
function countModel(models, prefix, model) {
    return rebalanced(added(models, prefix + model, 1 / modelWindow), prefix, false)
}

// One learning step. `s` holds: enabled, problems (the engine's analysis
// report, null before one), inputWidth, inputHeight, filterOrder, controls,
// sharpeningModel, denoisingModel, upscalingModel (the model preferences),
// strengths, models, presets (the three maps), imagesUsed, imagesUsedForPresets.
// Returns the new values of the six settings, or null when nothing is learned.
function personalizationStep(s) {
    if (!s.enabled || !s.problems)
        return null
    var blur = s.problems["auto_blur_level"]
    var noise = s.problems["auto_noise_level"]
    if (blur === undefined || noise === undefined)
        return null
    var size = sizeClass(s.inputWidth, s.inputHeight)
    var strengths = Object.assign({}, s.strengths)
    var models = Object.assign({}, s.models)
    var controls = s.controls || {}
    var proposals = controls["autoPilotSettings"] || {}
    var order = s.filterOrder || []
    for (var f = 0; f < order.length; ++f) {
        var name = order[f]
        var filter = controls[name]
        if (!filter || !filter["category"])
            continue
        var category = filter["category"]
        var model = String(filter["model"] || "")
        var params = filter["params"] || {}
        if (category === "Sharpen" || category === "Denoise") {
            var level = category === "Sharpen" ? blur : noise
            var text = modelText(model, params)
            var key = paramKey(category, model, params)
            var proposal = proposals[name]
            var proposed = proposal && proposal["params"] ? proposal["params"][key] : undefined
            // A filter without a parameter to compare (no key, no proposal
            // of its name, a value missing) learns no strength.
            if (key !== "" && params[key] !== undefined && proposed !== undefined) {
                var strengthKey = category + "-" + level + "-" + text + "-" + key
                var old = Number(strengths[strengthKey]) || 0
                var delta = roundHundredths(Number(params[key])) - roundHundredths(Number(proposed))
                strengths[strengthKey] = old * (strengthWeight - 1) / strengthWeight
                                         + (delta + old) / strengthWeight
            }
            var preference = category === "Sharpen" ? s.sharpeningModel : s.denoisingModel
            if (preference === "Auto" && model !== "irwn") {
                var prefix = category + "-" + level + "-"
                models = countModel(models, prefix, text)
            }
        } else if (category === "Enhance") {
            if (s.upscalingModel === "Auto" && model !== "irwn") {
                var enhancePrefix = category + "-" + size + "-"
                models = countModel(models, enhancePrefix, model)
            }
        }
    }
    var presets = Object.assign({}, s.presets)
    var presetPrefix = blur + "-" + noise + "-" + size + "-"
    var applied = controls["presetsApplied"] || []
    var usedForPresets = s.imagesUsedForPresets
    if (applied.length > 0) {
        for (var p = 0; p < applied.length; ++p)
            presets = added(presets, presetPrefix + applied[p], 1 / presetWindow)
        usedForPresets += 1
    } else {
        presets = added(presets, presetPrefix, 1 / presetWindow)
    }
    presets = rebalanced(presets, presetPrefix, true)
    return {
        "rollingParamStrengths": strengths,
        "rollingModelSelections": models,
        "rollingPresetSelections": presets,
        "imagesUsedForPersonalization": s.imagesUsed + 1,
        "imagesUsedForPresets": usedForPresets
    }
}
