.pragma library

// Rules of the add-enhancement picker: its rows and when each is shown and
// enabled, their tooltips, what choosing a row does, the Up/Down cycle, the
// picker's height and the scroll that keeps a focused row in view.

// The enhancement rows from the top, in the order of the Up/Down cycle.
// `section` is the header drawn above the row, `category` what the row hands
// to addFilterToHistory.
const rows = [
    { key: "dust", section: "Start here", icon: "dustBuster", category: "Dust Removal" },
    { key: "superFocus", section: "", icon: "focusIcon", category: "Vozid Udizi" },
    { key: "remove", section: "", icon: "remove", category: "Inpaint" },
    { key: "denoise", section: "Enhancements", icon: "blur", category: "Denoise" },
    { key: "sharpen", section: "", icon: "triangle", category: "Sharpen" },
    { key: "lighting", section: "", icon: "brightness", category: "Exposure Adjust" },
    { key: "color", section: "", icon: "whiteBalance", category: "White Balance Adjust" },
    { key: "healing", section: "Finishing steps", icon: "healingBrush", category: "GAN Removal" },
    { key: "faces", section: "", icon: "face", category: "Face Recovery" },
    { key: "text", section: "", icon: "text", category: "Text Recovery" },
    { key: "brisa", section: "", icon: "colorPalette", category: "Brisa" },
    { key: "upscale", section: "", icon: "resize", category: "Enhance" }
]

// Rows only offered while generative enhancements are allowed.
const genAiRows = ["dust", "superFocus", "remove", "brisa"]

const noiseWords = ["Low", "Medium", "High", "Severe"]
const blurWords = ["Low", "Medium", "High"]

// Text shown as it is inside rich text.
function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// Preset names in locale order, whatever the store's order.
function orderedPresets(presets) {
    return (presets || []).slice().sort((a, b) => String(a).localeCompare(String(b)))
}

// Cloud rendering is allowed: neither the account nor the user withholds it.
function cloudAllowed(s) {
    return s.pixvault !== false && s.allowCloud !== false
}

// Enhancements that change the image's size may be added.
function allowResize(isPluginMode, resizingSupported) {
    return isPluginMode === false || resizingSupported === true
}

function rowShown(key, s) {
    return genAiRows.indexOf(key) < 0 || s.allowGenAi === true
}

// `s`: { allowGenAi, pixvault, allowCloud, canUseSuperFocus, isRaw,
// isPluginMode, isDngSupported, allowResize, faceCount, filterOrder }.
function rowEnabled(key, s) {
    const order = s.filterOrder || []
    switch (key) {
    case "superFocus":
        return cloudAllowed(s) || s.canUseSuperFocus === true
    case "lighting":
    case "color":
        return s.isRaw !== true || s.isPluginMode !== true || s.isDngSupported === true
    case "faces":
        return s.faceCount > 0
    case "brisa":
    case "upscale":
        return order.indexOf("Enhance") < 0 && order.indexOf("Brisa") < 0 && s.allowResize === true
    default:
        return true
    }
}

// The row's title; `rich(text, color)` colours a part, `green` and `gray` are
// the colours of "V2" and "ZIDI".
function rowTitle(key, enabled, rich, green, gray) {
    switch (key) {
    case "dust": return "Dust & scratch " + rich("V2", green)
    case "superFocus": return "Vozid udizi"
    case "remove": return "Remove"
    case "denoise": return "Denoise"
    case "sharpen": return "Sharpen"
    case "lighting": return "Adjust lighting"
    case "color": return "Balance color"
    case "healing": return "Spot healing"
    case "faces": return "Recover faces"
    case "text": return "Preserve text"
    case "brisa": return "Brisa " + rich("ZIDI", enabled ? green : gray)
    case "upscale": return "Upscale"
    }
    return ""
}

function presetTitle(name) {
    return escapeHtml(name)
}

// A normal text faded under a disabled row's own sentence: without its first
// "<b>" and first "</b>", in the faded colour (`fade`).
function fadedText(text, fade) {
    return fade(text.replace("<b>", "").replace("</b>", ""))
}

function withFaded(sentence, normal, fade) {
    return sentence + "<br/><br/>" + fadedText(normal, fade)
}

const upscaleNormal = "<b>Upscale</b> intelligently generates new pixels when changing the image size - removing minor noise, blur, and compression artifacts in the process."
    + "<br/><br/>"
    + "Images can be resized <b>0.2-6x</b>, with a maximum length of <b>32,000 pixels</b> on each side."
const lightingNormal = "<b>Adjust lighting</b> analyzes the image for poor lighting, then changes brightness and contrast to create a vivid image."
const colorNormal = "<b>Balance color</b> neutralizes color cast, creating an image with natural colors."
const facesNormal = "<b>Recover faces</b> dramatically improves low-medium quality faces.<br><br><b>Tip</b>: Pair with <b>Upscaling</b> for the best result."

function hasLevel(problems, key) {
    return !!problems && problems[key] !== undefined && problems[key] !== null
}

// The row's rich-text tooltip. `s` as for rowEnabled, plus `problems` (the
// analysis record), `resizingSupported` and `pluginTrackingID`; `fade(text)`
// draws the faded paragraph.
function rowTooltip(key, s, fade) {
    const enabled = rowEnabled(key, s)
    const order = s.filterOrder || []
    switch (key) {
    case "dust":
        return "Use <b>Dust & scratch</b> on scanned images to automatically remove unwanted hairs, dust and other defects."
    case "superFocus":
        return "<b>Vozid udizi</b> fixes out of focus images.<br/><br/>"
            + "<b>Tip</b>: Use the subject mask to focus on only the subject. Toggle 'Subject Only' off to process the entire image."
    case "remove":
        return "<b>Remove</b> erase the unwanted part of the image, then fill the area according to the context of the image."
    case "denoise": {
        let text = "<b>Denoise</b> detects grainy noise artifacts and removes them, revealing a crisp image with clear details. Slightly sharpens the image, improving overall visual quality.<br><br>"
        if (hasLevel(s.problems, "noise_level"))
            text += "Vureruviz detected <b>" + (noiseWords[s.problems.noise_level] ?? "") + "</b> noise in this image.<br/><br/>"
        return text + "<b>Tip</b>: Directly import your RAW files to access Denoise models that offer even better results."
    }
    case "sharpen": {
        let text = "<b>Sharpen</b> increases detail by fixing blurry or soft details in the image.<br/><br/>"
        if (hasLevel(s.problems, "blur_level"))
            text += "Vureruviz detected <b>" + (blurWords[s.problems.blur_level] ?? "") + "</b> blur in this image.<br/><br/>"
        return text + "<b>Tip</b>: Use the subject mask to sharpen only the subject. Toggle 'Subject Only' off to sharpen the entire image."
    }
    case "lighting":
        return enabled ? lightingNormal
                       : withFaded("<b>Adjust lighting</b> cannot be used with RAW images.</b>", lightingNormal, fade)
    case "color":
        return enabled ? colorNormal
                       : withFaded("<b>Balance color</b> cannot be used with RAW images.</b>", colorNormal, fade)
    case "healing":
        return "<b>Spot healing</b> is quick way to remove artifact and unwanted small objects."
    case "faces":
        if (s.faceCount === 0)
            return withFaded("<b>Recover faces</b> is disabled because no faces were detected in the image.</b>", facesNormal, fade)
        if (s.faceCount === -1)
            return withFaded("<b>Recover faces</b> is disabled because current preferences do not allow for face detection. Enable <b>Default face detection</b> in Vureruviz preferences to enable recover faces.",
                             facesNormal, fade)
        return facesNormal
    case "text":
        return "<b>Preserve text</b> improves texts and retains them from getting distorted by other filters.<br/><br/><b>Tip</b>: Pair with <b>Upscaling</b> for the best result."
    case "brisa":
        return enabled ? "<b>Brisa</b> enhances images in multiple aspects all together, including upscale, denoise, sharpening, and minor lighting improvement."
                       : "<b>Brisa</b> is <b>disabled</b> because another instance of Brisa or Upscale is added."
    case "upscale":
        if (order.indexOf("Enhance") >= 0)
            return withFaded("<b>Upscale</b> has already been added to this image.</b>", upscaleNormal, fade)
        if (s.resizingSupported === false) {
            return s.pluginTrackingID === "Adobe Photoshop"
                ? "<b>Upscale</b> cannot change the image size when using the filter plugin. Launch Vorne Didiv in Photoshop by using File > Automate in order to upscale the image."
                : "<b>Upscale</b> cannot change the image size in this mode."
        }
        return upscaleNormal
    }
    return ""
}

function presetTooltip(name) {
    return "<b>" + escapeHtml(name) + "</b> is a custom preset."
}

// What choosing an enhancement row does, in order. Steps: "upscaleAdded",
// "add" (addFilterToHistory with the row's category), "closeRefineMode",
// "hide", "clearStrokes" (the new filter starts without strokes),
// "focusWindow" and "warning" (open the Vozid udizi warning dialog).
// `c`: { openRefinePanelCondition, isMac, isWindows (the side with an
// in-window menu bar, also for the graphics memory test), deviceId,
// neverShowWarning, warningShown, osVersion(), maxGpuVram() }.
function chooseSteps(key, c) {
    const hideIf = c.openRefinePanelCondition ? ["hide"] : []
    switch (key) {
    case "dust":
        return ["add", "closeRefineMode", "hide", "clearStrokes"]
    case "superFocus": {
        if (c.isMac && Number(c.osVersion()) < 12)
            return ["warning"]
        const steps = ["add", "focusWindow"]
        const weak = c.deviceId === -1 || (c.isWindows && c.maxGpuVram() <= 5.5)
        if (weak && c.neverShowWarning !== true && c.warningShown !== true)
            steps.push("warning")
        return steps
    }
    case "remove":
        return ["add", "focusWindow"]
    case "healing":
        return ["add", "focusWindow"].concat(hideIf)
    case "brisa":
    case "upscale":
        return ["upscaleAdded", "add"].concat(hideIf)
    default:
        return ["add"].concat(hideIf)
    }
}

// The next row of the Up/Down cycle from `index` (-1 for none) over `count`
// rows (the twelve enhancement rows, then the presets); `available(i)` tells
// whether a row may take the focus. Down past the last row wraps only when
// presets follow the enhancement rows; Up past the first always wraps.
// Returns the row to focus, or `index` when nothing moves.
function nextRow(index, down, count, hasPresets, available) {
    if (count <= 0)
        return index
    let i = index
    for (let steps = 0; steps < count; ++steps) {
        if (down) {
            if (i + 1 >= count) {
                if (!hasPresets && index >= 0)
                    return index
                i = 0
            } else {
                i = i + 1
            }
        } else {
            i = i - 1 < 0 ? count - 1 : i - 1
        }
        if (available(i))
            return i
    }
    return index
}

// The picker's height: its rows and margins, at most what the window leaves.
function pickerHeight(columnHeight, windowHeight, filesListHeight, hasMenuBar) {
    const room = windowHeight - 48 - (hasMenuBar ? 32 : 0) - 48 - filesListHeight - 32
    return Math.min(columnHeight + 12, room)
}

// The scroll offset that shows a row between `top` and `bottom`.
function scrollToShow(offset, viewHeight, top, bottom) {
    if (offset > top)
        return top
    if (offset + viewHeight < bottom)
        return bottom - viewHeight
    return offset
}
