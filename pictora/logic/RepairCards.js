// Rules of the dust & scratch and spot-healing cards: which filter a card
// edits, and the subject settings a painted stroke writes.
.pragma library

// The card kinds with their filter category and display list.
const kinds = {
    "dust": { "category": "Dust Removal", "displayList": "currentDustStrokes" },
    "healing": { "category": "GAN Removal", "displayList": "currentHealStrokes" }
}

// Whether the filter `name` with the settings map `entry` is one a card of
// `kind` edits: a dust card edits the "Dust Removal" filters and the cloud
// filters named after them; a healing card the "GAN Removal" filters.
function isOfKind(kind, name, entry) {
    const category = entry && typeof entry.category === "string" ? entry.category : ""
    if (kind === "healing")
        return category === "GAN Removal"
    return category === "Dust Removal" || (category === "Cloud" && String(name ?? "").indexOf("Dust Removal") >= 0)
}

// The filter a card of `kind` edits when it is shown: the current filter
// when it is of that kind (a second one, "Dust Removal2", included), else
// the card's fixed filter.
function editedFilter(kind, currentName, controls, fixedName) {
    const name = String(currentName ?? "")
    const entry = name !== "" && controls ? controls[name] : undefined
    return isOfKind(kind, name, entry) ? name : fixedName
}

function listOf(v) {
    if (Array.isArray(v))
        return v.slice()
    return v && typeof v.length === "number" ? Array.prototype.slice.call(v) : []
}

// The stroke list of a filter's settings map; empty when it has none.
function strokesOf(entry) {
    const subject = entry && entry.subjectSettings ? entry.subjectSettings : {}
    return listOf(subject.strokes)
}

// What a painted stroke stores: the strokes with it at the end, and the
// feather these filters keep (the repairs themselves stay sharp).
function paintedSettings(strokes, stroke) {
    const list = listOf(strokes)
    list.push(stroke)
    return { "strokes": list, "feather": 100 }
}
