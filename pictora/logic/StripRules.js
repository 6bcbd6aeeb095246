.pragma library

// Rules of the open-image strip: the badges of a tile, the selection that
// clicks, inversion and closing leave, the hand-off order, the thumbnail
// window, the mouse wheel and the hover card's place. A selection is given
// and returned as an array of row indexes; the strip keeps it in a Set.

const TilePitch = 116
const TileSpacing = 16

// The seven badge roles, in the order the badge rule tries them. A role
// with `enabled` needs the filter's "enabled" true; the Enhance test also
// needs a scale (1 when absent) other than 1.
const BadgeTests = [
    { word: "Denoise", role: "enhancementEnabled", enabled: true },
    { word: "RAW", role: "enhancementEnabled", enabled: true },
    { word: "Sharpen", role: "enhancementEnabled", enabled: true },
    { word: "Exposure Adjust", role: "enhancementEnabled", enabled: true },
    { word: "White Balance Adjust", role: "enhancementEnabled", enabled: true },
    { word: "Text Recovery", role: "enhancementEnabled", enabled: true },
    { word: "Face Recovery", role: "enhancementEnabled", enabled: true },
    { word: "Enhance", role: "upscaleEnabled", enabled: true, scaled: true },
    { word: "Inpaint", role: "removeObjectEnabled" },
    { word: "Vozid Udizi", role: "refocusEnabled" },
    { word: "Dust Removal", role: "dustEnabled" },
    { word: "Brisa", role: "brisaEnabled" },
    { word: "GAN Removal", role: "healEnabled" }
]

const BadgeRoles = ["enhancementEnabled", "upscaleEnabled", "removeObjectEnabled", "refocusEnabled",
                    "dustEnabled", "brisaEnabled", "healEnabled"]

function isObject(value) {
    return value !== null && typeof value === "object"
}

function isEnabled(filter) {
    return isObject(filter) && filter.enabled === true
}

function scaleOf(filter) {
    const params = isObject(filter) && isObject(filter.params) ? filter.params : {}
    return params.scale === undefined || params.scale === null ? 1 : Number(params.scale)
}

// The badge roles of an image: `names` are filter names (the keys of the
// controls map on opening, the filter order on a refresh), `controls` the
// controls map. The first test a name meets sets its role.
function badges(names, controls) {
    const result = {}
    for (const role of BadgeRoles)
        result[role] = false
    const map = isObject(controls) ? controls : {}
    for (const name of names || []) {
        const text = String(name)
        const filter = map[text]
        for (const test of BadgeTests) {
            if (text.indexOf(test.word) < 0)
                continue
            if (test.enabled && !isEnabled(filter))
                continue
            if (test.scaled && scaleOf(filter) === 1)
                continue
            result[test.role] = true
            break
        }
    }
    return result
}

// The crop badge: the image data's "cropRoi" is not the whole image.
function cropEnabled(imageData) {
    const roi = isObject(imageData) ? imageData.cropRoi : undefined
    if (!isObject(roi))
        return false
    return roi.width !== 1 || roi.height !== 1
}

// What a tile loads: the generated thumbnail, else the image itself.
function thumbnailOf(imageData, path) {
    const thumbnail = isObject(imageData) ? imageData.thumbnail : ""
    return thumbnail ? String(thumbnail) : String(path)
}

// Whether a tile loads `path` itself: camera raw and HEIF files are not
// decoded here and wait for the thumbnail writer's JPEG.
function loadsDirectly(path, isRaw) {
    const text = String(path || "")
    if (text === "" || isRaw)
        return false
    const dot = text.lastIndexOf(".")
    const extension = dot >= 0 ? text.slice(dot + 1).toLowerCase() : ""
    return ["heic", "heif", "hif"].indexOf(extension) < 0
}

// The tile's Vureruviz dot.
function showAutoIndicator(modified, applyOnce, calculated, recommendFilters) {
    return !modified || applyOnce === true || (modified && !calculated && recommendFilters === true)
}

// A Set's members in ascending numeric order.
function sorted(members) {
    return Array.from(members).sort((a, b) => a - b)
}

function without(list, from, to) {
    return list.filter(i => i < from || i > to)
}

function withRange(list, from, to) {
    const set = new Set(list)
    for (let i = from; i <= to; ++i)
        set.add(i)
    return sorted(set)
}

// A click with Shift on `clicked`, the current tile being `current`:
// the range from the current tile to the clicked one, plus the selected
// tiles between them. Returns the new selection.
function shiftClick(selection, current, clicked) {
    const list = sorted(selection)
    if (clicked === current)
        return [clicked]
    if (list.length === 0)
        return list
    const first = list[0]
    const last = list[list.length - 1]
    if (clicked > last)
        return without(withRange(list, last, clicked), first, current - 1)
    if (clicked < first)
        return without(withRange(list, clicked, first), current + 1, last)
    if (clicked > first && clicked < last) {
        if (clicked > current)
            return without(list, clicked + 1, last)
        return without(list, first, clicked - 1)
    }
    return list
}

// A click with Control (Command) on `clicked`: toggles a tile other than
// the current one, never removing the sole member.
function ctrlClick(selection, current, clicked) {
    const list = sorted(selection)
    if (clicked === current)
        return list
    if (list.indexOf(clicked) >= 0)
        return list.length > 1 ? list.filter(i => i !== clicked) : list
    return sorted(list.concat([clicked]))
}

// A plain click: { selection, current } where `current` is the index the
// controller is to show, or -1 to leave it.
function plainClick(selection, current, clicked) {
    const list = sorted(selection)
    if (list.indexOf(clicked) >= 0)
        return { selection: list, current: clicked }
    return { selection: [clicked], current: clicked !== current ? clicked : -1 }
}

// Every row toggled; { selection, current } with `current` the smallest
// newly selected index, or -1 to leave the current image.
function invert(count, selection, current) {
    const members = new Set(selection)
    const result = []
    let firstAdded = -1
    for (let i = 0; i < count; ++i) {
        if (members.has(i))
            continue
        result.push(i)
        if (firstAdded < 0)
            firstAdded = i
    }
    if (result.length === 0)
        return { selection: current >= 0 ? [current] : [], current: -1 }
    return { selection: result, current: firstAdded }
}

// After the controller closed images: `rowPaths` the strip's rows,
// `loaded` the controller's open paths, `numImages` the number it closed.
// Returns { removed (row indexes, last first), selection, current } where
// `current` is the index to force, or null to leave it.
function afterClose(rowPaths, loaded, selection, current, numImages) {
    const open = new Set(loaded)
    const removed = []
    for (let i = rowPaths.length - 1; i >= 0; --i) {
        if (!open.has(rowPaths[i]))
            removed.push(i)
    }
    const gone = new Set(removed)
    const remaining = sorted(selection).filter(i => !gone.has(i))
    const left = rowPaths.length - removed.length

    if (numImages !== 1) {
        if (left > 0)
            return { removed: removed, selection: [0], current: 0 }
        return { removed: removed, selection: [], current: -1 }
    }

    const closed = removed.length > 0 ? removed[removed.length - 1] : -1
    let next = null
    let settled = current !== closed || closed < 0
    if (closed >= 0 && closed < current) {
        next = current - 1
        settled = true
    }
    const result = []
    let nearestLeft = -1
    for (const s of remaining) {
        if (closed >= 0 && s > closed) {
            result.push(s - 1)
            if (!settled) {
                next = s - 1
                settled = true
            }
        } else {
            result.push(s)
            if (closed >= 0 && s < closed)
                nearestLeft = s
        }
    }
    if (!settled) {
        if (nearestLeft >= 0) {
            next = nearestLeft
        } else if (left === 0) {
            next = -1
        } else {
            next = 0
            if (result.indexOf(0) < 0)
                result.unshift(0)
        }
    }
    return { removed: removed, selection: sorted(result), current: next }
}

// The first tile the thumbnail writer works on: the tile under the list's
// left edge or one spacing left of it (-1 where no tile lies), less two.
function leftmostVisible(indexAtEdge, indexBeforeEdge) {
    return Math.max(0, indexAtEdge, indexBeforeEdge) - 2
}

// The last such tile: four more than the tile pitches that fit the visible
// part of the content.
function rightmostVisible(leftmost, visibleWidth) {
    return leftmost + 4 + Math.ceil(Math.max(0, visibleWidth) / TilePitch)
}

// A wheel event over the tiles: -1 one step towards the first tile, +1 one
// step on, 0 not handled (a trackpad's gesture scrolls the list itself).
// Off macOS the horizontal delta counts when the vertical one is 0.
function wheelStep(isMouse, angleDelta, isMac) {
    if (!isMouse)
        return 0
    let delta = angleDelta.y
    if (delta === 0 && !isMac)
        delta = angleDelta.x
    return delta > 0 ? -1 : 1
}

// The hover card's x in the strip: over its tile, kept 8 px inside both
// ends, the left end winning when the card is too wide for both.
function tooltipX(tileX, contentX, stripWidth, cardWidth) {
    return Math.max(8, Math.min(tileX - contentX, stripWidth - cardWidth - 8))
}
