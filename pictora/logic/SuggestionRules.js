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

// The suggestive card's row name: the same table without its "Dust & scratch"
// row, so a Dust Removal entry has no name and no icon there.
function suggestiveDisplayName(category) {
    return category === "Dust Removal" ? "" : displayName(category)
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
// With dustHasSubject, a Dust Removal filter counts with its selection model.
function tokenOf(filterName, settings, dustHasSubject) {
    const base = baseOf(filterName)
    if (subjectlessBases.indexOf(base) >= 0 && !(dustHasSubject === true && base === "Dust Removal"))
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
//   order, settingsOf, suggestive }. The suggestive card's variant
// (suggestive true) keeps Upscale out only for a too large image, counts a
// Dust Removal filter with its selection model and lets pending preset
// entries keep nothing out.
function excludedTokens(facts) {
    const suggestive = facts.suggestive === true
    const out = []
    const record = facts.record || {}
    if ((Array.isArray(record.autoFaces) && record.autoFaces.length === 0) || facts.faceDetectOption === "none")
        out.push("Face Recovery-")
    if (record.existText === false)
        out.push("Text Recovery-All", "Text Recovery-Text")
    if (facts.tooLarge || (!suggestive && facts.autopilotUpscale))
        out.push("Enhance-")
    if (facts.genai !== true || facts.allowGenAi !== true)
        out.push("Inpaint-")
    if (facts.isRaw && facts.pluginMode && !facts.dngSupported) {
        for (const base of ["White Balance Adjust", "Exposure Adjust"])
            for (const subject of rawAdjustSubjects)
                out.push(base + "-" + subject)
    }
    for (const entry of facts.pending || []) {
        if (suggestive && entry.isPreset === true)
            continue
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
        out.push(name === "RAW" ? "Denoise-All" : tokenOf(name, facts.settingsOf(name), suggestive))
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

// ---- The suggestive card ---------------------------------------------------

// The subject of one of the card's initial draws: a selection subject becomes
// "All" for a tiny salient subject, else Sharpen takes the preferred subject
// type; then the embedding's subject decision, when there is one, holds for
// Sharpen and Exposure Adjust.
function adjustSuggestive(entry, salientRatio, subjectType, intelligence) {
    if (!entry)
        return entry
    let subject = entry.subject || ""
    if (subject !== "" && subject !== "Text" && (subject === "Subject" || subjectType === "Subject")) {
        if (typeof salientRatio === "number" && salientRatio < 0.01)
            subject = "All"
        else if (entry.filterName === "Sharpen")
            subject = subjectType
    }
    const decision = intelligence ? intelligence.subjectDecision : undefined
    if (typeof decision === "string" && decision !== ""
            && (entry.filterName === "Sharpen" || entry.filterName === "Exposure Adjust"))
        subject = decision
    return { "filterName": entry.filterName, "subject": subject }
}

// The size level of the preset history: 2 from 24,000,000 px, 1 from
// 12,000,000 px, else 0.
function sizeLevel(size) {
    const pixels = size ? size.width * size.height : 0
    return pixels >= largeImagePixels ? 2 : pixels >= 12000000 ? 1 : 0
}

// The preset history's bucket of an image: blur, noise and size levels
// joined with "-", ending with "-".
function presetBucket(blurLevel, noiseLevel, size) {
    return [blurLevel, noiseLevel, sizeLevel(size)].join("-") + "-"
}

// The preset to suggest from the history `selections` (key -> weight, walked
// in its key order) for `bucket`, among the existing `presetNames`; random is
// a number in [0, 1). Answers { name, error }: name "" when none is picked.
function pickPreset(selections, bucket, presetNames, random) {
    const keys = Object.keys(selections || {})
    const candidates = keys.filter(key => {
        const weight = Number(selections[key])
        if (!key.startsWith(bucket) || !(weight > 0))
            return false
        const rest = key.slice(bucket.length)
        return rest === "" || presetNames.indexOf(rest) >= 0
    })
    const total = candidates.reduce((sum, key) => sum + Number(selections[key]), 0)
    const kept = candidates.filter(key => key !== bucket && Number(selections[key]) >= total / 4)
    if (kept.length === 0)
        return { "name": "", "error": "" }
    let r = random * kept.reduce((sum, key) => sum + Number(selections[key]), 0)
    for (const key of kept) {
        const weight = Number(selections[key])
        if (r < weight)
            return { "name": key.slice(bucket.length), "error": "" }
        r -= weight
    }
    return { "name": "", "error": "Failed to find a preset to recommend" }
}

// The rows in the card's order: preset rows first, then Vureruviz's, then by
// subject in locale order; rows alike keep their order (the sort of this
// engine is not stable, so the earlier position decides).
function sortRows(rows) {
    return rows.map((row, index) => ({ "row": row, "index": index }))
               .sort((a, b) => {
                   if (!!a.row.isPreset !== !!b.row.isPreset)
                       return a.row.isPreset ? -1 : 1
                   if (!!a.row.isAPFilter !== !!b.row.isAPFilter)
                       return a.row.isAPFilter ? -1 : 1
                   const bySubject = String(a.row.subject || "").localeCompare(String(b.row.subject || ""))
                   return bySubject !== 0 ? bySubject : a.index - b.index
               })
               .map(pair => pair.row)
}

// The card's height. f: { minimized, rows, entries, loader, presetButton,
// applyButton, tutorial }.
function cardHeight(f) {
    if (f.minimized)
        return 36
    if (f.rows === 0 && !f.loader)
        return 90
    return 112 + 46 * f.entries + (f.loader ? 46 : 0) - (!f.presetButton && !f.applyButton ? 30 : 0)
            + (f.tutorial ? 141 : 0)
}

// Categories whose filters are not worth saving as a preset.
const presetlessCategories = ["RAW", "Inpaint", "Vozid Udizi", "Dust Removal"]

// Whether "Save edits as a new preset" shows: the panel lists a filter and the
// order holds one of a category worth a preset.
function presetButtonShows(listedCount, order) {
    return listedCount > 0 && (order || []).some(name => presetlessCategories.indexOf(baseOf(name)) < 0)
}

// Whether "Apply recommendations" shows: the panel open and the card full,
// no filter listed but RAW, and a Vureruviz row.
function applyButtonShows(panelCollapsed, minimized, listed, hasAPFilters) {
    const onlyRaw = (listed || []).every(name => name === "RAW")
    return !panelCollapsed && !minimized && onlyRaw && hasAPFilters
}

// The tutorial list as downloaded: { data: name -> { videoUrl, thumbnailUrl,
// shown }, skipped: names, error: "" or the parse error }. An entry is kept
// only when its video and its thumbnail are web addresses, so the list never
// decides which program the desktop starts.
function tutorialList(text) {
    let parsed
    try {
        parsed = JSON.parse(text)
    } catch (e) {
        return { "data": null, "skipped": [], "error": String(e) }
    }
    const data = {}
    const skipped = []
    if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed))
        return { "data": data, "skipped": skipped, "error": "" }
    for (const name of Object.keys(parsed)) {
        const value = parsed[name]
        const video = value && typeof value.videoUrl === "string" ? value.videoUrl.trim() : ""
        const thumbnail = value && typeof value.thumbnailUrl === "string" ? value.thumbnailUrl.trim() : ""
        if (!isWebAddress(video) || !isWebAddress(thumbnail)) {
            skipped.push(name)
            continue
        }
        data[name] = { "videoUrl": video, "thumbnailUrl": thumbnail, "shown": false }
    }
    return { "data": data, "skipped": skipped, "error": "" }
}

function isWebAddress(url) {
    return typeof url === "string" && /^https?:\/\/[^\s\/?#]+/i.test(url.trim())
}

// The tutorial list's address on the download server; "" without a server.
function tutorialAddress(server) {
    if (typeof server !== "string" || server.trim() === "")
        return ""
    return server.trim().replace(/\/+$/, "") + "/deploy/VorneLumetra/static/xqjd_suggestion_tutorial.json"
}
