.pragma library

// Rules of the next-enhancement suggestions: filter tokens ("Denoise-Subject",
// "Face Recovery-"), the tokens applied and excluded for an image, the rows'
// wording and the fixed first suggestions of the sample photographs. A
// suggestion entry is { filterName: category key, subject: model or "" }.

// Category key, display name of its row and its icon (a BrisaStyle.icon name).
const categories = [
    { key: "Denoise", display: "Denoise", icon: "blur" },
    { key: "Sharpen", display: "Sharpen", icon: "triangle" },
    { key: "Inpaint", display: "Remove an object", icon: "remove" },
    { key: "Vozid Udizi", display: "Vozid udizi", icon: "focusIcon" },
    { key: "Dust Removal", display: "Dust & scratch", icon: "dustBuster" },
    { key: "Enhance", display: "Upscale", icon: "resize" },
    { key: "Exposure Adjust", display: "Adjust lighting", icon: "brightness" },
    { key: "White Balance Adjust", display: "Balance color", icon: "whiteBalance" },
    { key: "Face Recovery", display: "Recover faces", icon: "face" },
    { key: "Text Recovery", display: "Preserve text", icon: "text" }
]

// Filters whose token carries no selection model.
const subjectlessBases = ["Enhance", "Face Recovery", "Inpaint", "Vozid Udizi", "Dust Removal"]
// Filters (exact names) that the statistics do not count as applied.
const uncountedNames = ["Enhance", "RAW", "Vozid Udizi", "Dust Removal"]
// Selection models of the raw colour and lighting filters a host without DNG
// cannot take.
const rawAdjustSubjects = ["All", "Portrait", "Subject", "Background", "Landscape", "Sky"]
// Images at or above this many pixels are not suggested an upscale.
const largeImagePixels = 24000000

// The fixed first suggestion of each sample photograph, tested in this order.
const samples = [
    { file: "1-texas-theater-bishop-arts.jpg", filterName: "Sharpen", subject: "Subject" },
    { file: "2-noisy-bird.jpg", filterName: "Denoise", subject: "All" },
    { file: "3-scanned-slide.jpg", filterName: "Face Recovery", subject: "" },
    { file: "4-drone-forest.jpg", filterName: "Enhance", subject: "" },
    { file: "5-parking-meters.jpg", filterName: "Inpaint", subject: "" },
    { file: "6-blurry-great-dane.jpeg", filterName: "Vozid Udizi", subject: "" }
]

function displayName(category) {
    const row = categories.find(c => c.key === category)
    return row ? row.display : ""
}

function categoryOfDisplay(display) {
    const row = categories.find(c => c.display === display && display !== "")
    return row ? row.key : ""
}

function iconOf(category) {
    const row = categories.find(c => c.key === category)
    return row ? row.icon : ""
}

// A filter name without its trailing number (Denoise2 gives "Denoise").
function baseOf(filterName) {
    return filterName.replace(/[0-9]+$/, "")
}

// A stack filter's token; settings are its subject settings (or undefined).
function tokenOf(filterName, settings) {
    const base = baseOf(filterName)
    if (subjectlessBases.indexOf(base) >= 0)
        return base + "-"
    const model = settings && typeof settings.model === "string" ? settings.model : ""
    return base + "-" + model
}

// Groups tokens by base; a base with both "Subject" and "Background" yields
// its Subject, Background and All tokens only. Duplicates go.
function collapseSubject(tokens) {
    const bases = []
    const subjects = {}
    for (const token of tokens) {
        const dash = token.indexOf("-")
        const base = dash < 0 ? token : token.slice(0, dash)
        const rest = dash < 0 ? "" : token.slice(dash + 1)
        const next = rest.indexOf("-")
        const subject = next < 0 ? rest : rest.slice(0, next)
        if (!(base in subjects)) {
            bases.push(base)
            subjects[base] = []
        }
        if (subjects[base].indexOf(subject) < 0)
            subjects[base].push(subject)
    }
    const out = []
    for (const base of bases) {
        const list = subjects[base]
        if (list.indexOf("Subject") >= 0 && list.indexOf("Background") >= 0)
            out.push(base + "-Subject", base + "-Background", base + "-All")
        else
            for (const subject of list)
                out.push(base + "-" + subject)
    }
    return out
}

// The applied tokens of a filter order, first applied first. settingsOf(name)
// answers a filter's subject settings.
function appliedTokens(order, settingsOf) {
    return collapseSubject(order.filter(name => uncountedNames.indexOf(name) < 0)
                                .map(name => tokenOf(name, settingsOf(name))))
}

// The tokens the generator must not propose. facts: {
//   record (the analysis record), faceDetectOption, tooLarge, autopilotUpscale,
//   genai, allowGenAi, isRaw, pluginMode, dngSupported, pending (entries),
//   order, settingsOf }.
function excludedTokens(facts) {
    const out = []
    const record = facts.record || {}
    if ((Array.isArray(record.autoFaces) && record.autoFaces.length === 0) || facts.faceDetectOption === "none")
        out.push("Face Recovery-")
    if (record.existText === false)
        out.push("Text Recovery-All", "Text Recovery-Text")
    if (facts.tooLarge || facts.autopilotUpscale)
        out.push("Enhance-")
    if (facts.genai !== true || facts.allowGenAi !== true)
        out.push("Inpaint-")
    if (facts.isRaw && facts.pluginMode && !facts.dngSupported) {
        for (const base of ["White Balance Adjust", "Exposure Adjust"])
            for (const subject of rawAdjustSubjects)
                out.push(base + "-" + subject)
    }
    for (const entry of facts.pending || []) {
        const n = entry.filterName + "-"
        const s = entry.subject || ""
        out.push(n + "Portrait")
        if (s === "Landscape" || s === "Sky")
            out.push(n + "All", n + "Subject", n + "Background")
        else if (s === "All")
            out.push(n + "Subject", n + "Background", n + "Landscape", n + "Sky")
        else if (s === "Background" || s === "Subject")
            out.push(n + "All", n + "Landscape", n + "Sky")
        out.push(n + s)
    }
    for (const name of facts.order || [])
        out.push(name === "RAW" ? "Denoise-All" : tokenOf(name, facts.settingsOf(name)))
    // Collapsing a base with both Subject and Background drops its other
    // subjects; they stay excluded all the same.
    const collapsed = collapseSubject(out)
    for (const token of out) {
        if (collapsed.indexOf(token) < 0)
            collapsed.push(token)
    }
    return collapsed
}

// A generator token as an entry; null for none or a token without "-".
function decomposeFilter(token) {
    if (typeof token !== "string" || token.indexOf("-") < 0)
        return null
    const dash = token.indexOf("-")
    return { "filterName": token.slice(0, dash), "subject": token.slice(dash + 1) }
}

// The subject of an initial draw: "All" for a tiny salient subject, else the
// embedding's decision for Sharpen, when the subject is a selection.
function adjustInitial(entry, salientRatio, subjectType, intelligence) {
    if (!entry || entry.subject === "" || entry.subject === "Text")
        return entry
    if (entry.subject !== "Subject" && subjectType !== "Subject")
        return entry
    if (typeof salientRatio === "number" && salientRatio < 0.01)
        return { "filterName": entry.filterName, "subject": "All" }
    if (entry.filterName === "Sharpen") {
        const decision = intelligence ? intelligence.subjectDecision : undefined
        return { "filterName": entry.filterName, "subject": typeof decision === "string" ? decision : "" }
    }
    return entry
}

// The fixed first suggestion of a sample photograph's path, else null.
function sampleSuggestion(path) {
    const row = samples.find(s => typeof path === "string" && path.indexOf(s.file) >= 0)
    return row ? { "filterName": row.filterName, "subject": row.subject } : null
}

function isTooLarge(size) {
    return !!size && size.width * size.height >= largeImagePixels
}

// Whether a filter of the order matches a stored entry (same base, same
// selection model).
function orderMatchesEntries(order, entries, settingsOf) {
    return order.some(name => {
        const settings = settingsOf(name)
        const model = settings && typeof settings.model === "string" ? settings.model : ""
        return entries.some(e => e.filterName === baseOf(name) && (e.subject || "") === model)
    })
}

// The entries without those of the category and subject.
function withoutEntry(entries, category, subject) {
    return entries.filter(e => !(e.filterName === category && (e.subject || "") === subject))
}

// The words of a row: verb, whether "the" shows, the subject word and the
// last word.
function rowWords(display, subject) {
    const lower = (subject || "").toLowerCase()
    let verb = display
    let last = ""
    if (display === "Preserve text")
        verb = "Preserve"
    else if (display === "Adjust lighting") {
        verb = "Adjust"
        last = "lighting"
    } else if (display === "Balance color") {
        verb = "Balance"
        last = "color"
    }
    return { "verb": verb, "showThe": display !== "" && lower !== "" && lower !== "all" && lower !== "text",
             "subjectWord": lower, "lastWord": last }
}

// The row in plain words, as a reader sees it.
function rowText(display, subject) {
    const w = rowWords(display, subject)
    return [w.verb, w.showThe ? "the" : "", w.subjectWord, w.lastWord].filter(p => p !== "").join(" ")
}

// Whether the raw warning shows on a row.
function showsRawWarning(display, isRaw) {
    return isRaw && (display === "Adjust lighting" || display === "Balance color")
}
