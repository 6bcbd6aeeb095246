// Rules of the brush cards: the brush modes and their cycle, the stroke list
// with its redo stack, the size slider's pixel steps, the selection card's
// feathering steps and model list, and the Remove card's passes.
.pragma library

// ---- modes -----------------------------------------------------------------

// The tiles, in their order on screen.
const brushTypes = [
    { "type": "regular", "text": "Regular" },
    { "type": "object", "text": "Object" },
    { "type": "superpixel", "text": "Super-pixel" }
]

// Every test on a mode is a substring test, in this order.
function brushType(mode) {
    const m = String(mode ?? "")
    if (m.indexOf("select") >= 0)
        return "object"
    if (m.indexOf("basic-") >= 0)
        return "regular"
    return "superpixel"
}

function isAdd(mode) {
    return String(mode ?? "").indexOf("add") >= 0
}

function direction(mode) {
    return isAdd(mode) ? "add" : "sub"
}

function modeOf(type, dir) {
    switch (type) {
    case "regular": return "basic-" + dir
    case "object": return "basic-" + dir + "-select"
    }
    return dir
}

function typeIndex(mode) {
    return brushTypes.findIndex(row => row.type === brushType(mode))
}

// Key B: Super-pixel, Regular, Object, Super-pixel, keeping the direction.
// `prepare` is what the new type needs: "encoder", "superpixels" or "".
function nextType(mode) {
    const dir = direction(mode)
    switch (brushType(mode)) {
    case "superpixel": return { "mode": modeOf("regular", dir), "prepare": "" }
    case "regular": return { "mode": modeOf("object", dir), "prepare": "encoder" }
    }
    return { "mode": modeOf("superpixel", dir), "prepare": "superpixels" }
}

// Key X: add and remove swap inside the brush type.
function toggled(mode) {
    return modeOf(brushType(mode), isAdd(mode) ? "sub" : "add")
}

// What a click on a brush-type tile does: the new mode, whether `aiBrush`
// becomes true, and what the type needs; null when the tile is the current one.
function tileChoice(mode, type) {
    const next = modeOf(type, direction(mode))
    if (next === String(mode ?? ""))
        return null
    return { "mode": next, "aiBrush": type === "superpixel",
             "prepare": type === "superpixel" ? "superpixels" : type === "object" ? "encoder" : "" }
}

// What showing a card prepares for its stored brush.
function preparationOnShow(mode) {
    const m = String(mode ?? "")
    if (m.indexOf("basic") < 0)
        return "superpixels"
    return m.indexOf("select") >= 0 ? "encoder" : ""
}

// ---- super-pixel grain ------------------------------------------------------

const grains = [
    { "text": "Small", "value": 0.5 },
    { "text": "Medium", "value": 0.25 },
    { "text": "Large", "value": 0.125 }
]

function grainIndex(grain) {
    return grains.findIndex(row => Math.abs(row.value - grain) < 1e-9)
}

// The grain one tile further (`delta` 1, towards "Large") or back (-1);
// null past either end or from a grain off the row.
function steppedGrain(grain, delta) {
    const at = grainIndex(grain)
    const next = at + delta
    return at < 0 || next < 0 || next >= grains.length ? null : grains[next].value
}

// ---- strokes ---------------------------------------------------------------

function listOf(v) {
    if (Array.isArray(v))
        return v.slice()
    return v && typeof v.length === "number" ? Array.prototype.slice.call(v) : []
}

// The stroke a card appends each time it sets up superpixels.
function placeholderStroke(mode, grain) {
    return { "mode": String(mode ?? ""), "grain": grain, "indices": [] }
}

// Undo moves the last stroke onto the redo stack; null when there is none.
function undone(strokes, history) {
    const list = listOf(strokes)
    if (list.length === 0)
        return null
    const redo = listOf(history)
    redo.push(list.pop())
    return { "strokes": list, "history": redo }
}

// Redo appends the stack's last stroke to the list; null when it is empty.
function redone(strokes, history) {
    const redo = listOf(history)
    if (redo.length === 0)
        return null
    const list = listOf(strokes)
    list.push(redo.pop())
    return { "strokes": list, "history": redo }
}

// "Clear selection": every stroke onto the stack, last first, so that redo
// brings them back in painting order.
function cleared(strokes, history) {
    const list = listOf(strokes)
    const redo = listOf(history)
    for (let i = list.length - 1; i >= 0; --i)
        redo.push(list[i])
    return { "strokes": [], "history": redo }
}

// ---- size ------------------------------------------------------------------

// The size slider's steps of a diameter in pixels.
function pixelsDown(p) {
    if (p >= 300)
        return Math.floor((p - 50) / 100) * 100
    if (p >= 100)
        return Math.floor((p - 5) / 10) * 10
    if (p >= 10)
        return Math.floor((p - 2.5) / 5) * 5
    if (p >= 1)
        return p - 2
    return p
}

function pixelsUp(p) {
    if (p >= 300)
        return Math.ceil((p + 50) / 100) * 100
    if (p >= 100)
        return Math.ceil((p + 5) / 10) * 10
    if (p >= 10)
        return Math.ceil((p + 2.5) / 5) * 5
    if (p >= 1)
        return p + 2
    return p
}

function clampUnits(s) {
    return Math.min(100, Math.max(0.5, s))
}

// ---- feathering ------------------------------------------------------------

// Shift+[ and Shift+] on the stored feathering (0 to 1), in steps of 1 up to
// 10 and of 5 above.
function featherDown(feathering) {
    const v = Math.round(feathering * 100)
    const next = v <= 10 ? v - 1 : Math.ceil(v / 5) * 5 - 5
    return Math.max(0, Math.min(100, next)) / 100
}

function featherUp(feathering) {
    const v = Math.round(feathering * 100)
    const next = v < 10 ? v + 1 : Math.floor(v / 5) * 5 + 5
    return Math.max(0, Math.min(100, next)) / 100
}

// ---- selection models ------------------------------------------------------

const selectionModels = [
    { "text": "All", "value": "All" },
    { "text": "Subject", "value": "Subject" },
    { "text": "Background", "value": "Background" },
    { "text": "Portrait", "value": "Portrait" },
    { "text": "Landscape", "value": "Landscape" },
    { "text": "Sky", "value": "Sky" },
    { "text": "Custom", "value": "none" }
]
const customIndex = 6

// The text card's list: the same rules over its own three models.
const textModels = [
    { "text": "All", "value": "All" },
    { "text": "Text", "value": "Text Recovery" },
    { "text": "Custom", "value": "none" }
]

// The "Custom" entry of a model list.
function customIndexOf(models) {
    return listOf(models).findIndex(row => row.value === "none")
}

// The entry the list shows: "All" without a stroke list, "Custom" while it
// holds strokes, else the stored model's entry (-1 for one not listed).
// `models` is the card's list, the selection card's when not given.
function shownModel(settings, models) {
    const list = models === undefined ? selectionModels : listOf(models)
    const s = settings ?? {}
    if (s.strokes === undefined || s.strokes === null)
        return 0
    if (listOf(s.strokes).length > 0)
        return customIndexOf(list)
    return list.findIndex(row => row.value === s.model)
}

// ---- Remove passes ---------------------------------------------------------

function passKey(n) {
    return "apply" + n
}

function isPass(value) {
    return !!value && typeof value === "object" && Object.keys(value).length > 0
}

// The smallest N from 1 whose "applyN" is missing or an empty map.
function currentApplyNumber(params) {
    const p = params ?? {}
    let n = 1
    while (isPass(p[passKey(n)]))
        ++n
    return n
}

// The step choice's values: 10 %, 50 % and 100 % of the way from `from` to `to`.
function stepOptions(isMac) {
    const from = isMac ? 12 : 8
    const to = isMac ? 50 : 25
    return [
        { "text": "Speed", "value": Math.round((from + (to - from) * 0.10) * 100) / 100 },
        { "text": "Balanced", "value": Math.round((from + (to - from) * 0.50) * 100) / 100 },
        { "text": "Quality", "value": Math.round((from + (to - from) * 1.00) * 100) / 100 }
    ]
}

// The "apply" keys of `params` that `snapshot` lacks: what Cancel removes
// before it writes the snapshot back.
function passesToDrop(params, snapshot) {
    const keep = snapshot ?? {}
    return Object.keys(params ?? {}).filter(key => /^apply\d+$/.test(key) && !(key in keep))
}

// The usage event's system text.
function removeEventOs(isMac, version) {
    return (isMac ? "MacOS " : "Linux ") + String(version ?? "")
}

// The model input box is large above 2000 px on either side.
function isLargeInput(box) {
    return !!box && (box.width > 2000 || box.height > 2000)
}
