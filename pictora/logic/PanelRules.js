.pragma library

// Rules of the right panel's filter stack, edit modes and analysis record.
// The edit modes are the numbers of RightPanel.EditMode.

const EditMode = {
    None: 0, Crop: 1, Subject: 2, Faces: 3, Text: 4, Inpaint: 5,
    SuperFocus: 6, SuperFocusSelection: 7, DustRemoval: 8, GanRemoval: 9
}

// The order in which Vureruviz's proposal is added.
const allFilters = ["RAW", "Exposure Adjust", "White Balance Adjust", "Denoise", "Sharpen",
                    "Face Recovery", "Text Recovery", "Enhance", "Dust Removal", "GAN Removal", "Brisa"]
// Categories that get fresh subject settings when a filter is added.
const selectionFilters = ["Denoise", "Sharpen", "Exposure Adjust", "White Balance Adjust",
                          "Vozid Udizi", "Cloud", "Text Recovery"]
// Categories whose addition locks the filters before them.
const lockingCategories = ["Inpaint", "Vozid Udizi", "Dust Removal", "Enhance", "GAN Removal"]
// Categories whose removal unlocks the filters back to the previous one.
const unlockingCategories = ["Inpaint", "Vozid Udizi", "Cloud", "Dust Removal", "Enhance", "GAN Removal"]
// Categories that mark the topmost flattening row of the stack.
const flattenFilters = ["Enhance", "Inpaint", "Vozid Udizi", "Cloud", "Dust Removal", "GAN Removal"]
// Categories after which a new Dust Removal filter is placed.
const dustAnchors = ["Vozid Udizi", "Cloud", "Inpaint", "GAN Removal"]

// A free filter name for the category: the category itself, else the
// category and the first number from 2 that the order does not hold.
function adjustedFilterName(category, order) {
    if (order.indexOf(category) < 0)
        return category
    let n = 2
    while (order.indexOf(category + n) >= 0)
        ++n
    return category + n
}

// The order with the new filter placed: a Dust Removal filter after the last
// anchor, else after the first RAW filter, else first; "RAW" first; any other
// last. categoryOf(name) answers a name's category ("" when it has none).
function placeFilter(order, name, category, categoryOf) {
    const placed = order.slice()
    if (category === "Dust Removal") {
        for (let i = placed.length - 1; i >= 0; --i) {
            if (dustAnchors.indexOf(categoryOf(placed[i])) >= 0) {
                placed.splice(i + 1, 0, name)
                return placed
            }
        }
        for (let i = 0; i < placed.length; ++i) {
            if (categoryOf(placed[i]) === "RAW") {
                placed.splice(i + 1, 0, name)
                return placed
            }
        }
        placed.unshift(name)
        return placed
    }
    if (name === "RAW")
        placed.unshift(name)
    else
        placed.push(name)
    return placed
}

// The names before `name` in the order: locked when a flattening filter is
// added. None when the name is not in the order.
function namesToLock(order, name) {
    const i = order.indexOf(name)
    return i < 0 ? [] : order.slice(0, i)
}

// The names unlocked when `name` leaves the order: from the previous
// flattening filter, included, up to it; everything before it without one.
function namesToUnlock(order, name, categoryOf) {
    const i = order.indexOf(name)
    if (i < 0)
        return []
    let p = 0
    for (let j = i - 1; j >= 0; --j) {
        if (unlockingCategories.indexOf(categoryOf(order[j])) >= 0) {
            p = j
            break
        }
    }
    return order.slice(p, i)
}

// The names locked after a load: every name before the last one that
// contains "Enhance" or "Brisa"; none without such a name.
function namesToMark(order) {
    for (let i = order.length - 1; i >= 0; --i) {
        if (order[i].indexOf("Enhance") >= 0 || order[i].indexOf("Brisa") >= 0)
            return order.slice(0, i)
    }
    return []
}

// The categories in the order Vureruviz's proposal is added: Enhance moves
// before Face Recovery when a face box is drawn smaller than 40000.
function autopilotCategories(faceSizes) {
    const categories = allFilters.slice()
    const reorder = (faceSizes || []).some(size => size < 40000)
    const enhance = categories.indexOf("Enhance")
    const face = categories.indexOf("Face Recovery")
    if (reorder && enhance > face) {
        categories.splice(enhance, 1)
        categories.splice(face, 0, "Enhance")
    }
    return categories
}

// The stack's rows for a filter order: the order reversed, and the topmost
// row whose category flattens (name and index, "" and -1 for none).
function displayRows(order, categoryOf) {
    const rows = order.slice().reverse()
    let lastFlattenFilter = ""
    let lastFlattenIndex = -1
    for (let i = 0; i < rows.length; ++i) {
        if (lastFlattenIndex < 0 && flattenFilters.indexOf(categoryOf(rows[i])) >= 0) {
            lastFlattenFilter = rows[i]
            lastFlattenIndex = i
        }
    }
    return { rows: rows, lastFlattenFilter: lastFlattenFilter, lastFlattenIndex: lastFlattenIndex }
}

function sameList(a, b) {
    if (a.length !== b.length)
        return false
    for (let i = 0; i < a.length; ++i) {
        if (a[i] !== b[i])
            return false
    }
    return true
}

// The record with the report's keys copied over it; a new object, so that
// bindings on it re-evaluate.
function mergeReport(record, report) {
    const merged = {}
    for (const key in record)
        merged[key] = record[key]
    for (const key in report)
        merged[key] = report[key]
    return merged
}

// The faces found: the record's faceCount, -1 while it has none.
function faceCountOf(record) {
    const count = record ? record.faceCount : undefined
    return count === undefined || count === null ? -1 : count
}

// Face Recovery filters leave a reloaded stack only when the current image's
// record says no face was found; an absent count is not known.
function dropsFaceRecovery(record) {
    return !!record && record.faceCount === 0
}

// A subject ratio below 1 % (null counting as 0; absent never).
function tinySubject(record) {
    if (!record || !("salientRatio" in record))
        return false
    const ratio = record.salientRatio === null ? 0 : record.salientRatio
    return ratio < 0.01
}

// A preset can be applied when it has a list "filterOrder" of names and a
// map "controls".
function isReadablePreset(preset) {
    if (!preset || typeof preset !== "object")
        return false
    const order = preset.filterOrder
    const controls = preset.controls
    if (!Array.isArray(order) || order.some(name => typeof name !== "string"))
        return false
    return !!controls && typeof controls === "object" && !Array.isArray(controls)
}

// The selection model of a Sharpen or White Balance Adjust filter: the
// image's subject decision under "Auto" (else "All"), else the setting.
function sharpenSubjectModel(subjectType, intelligence) {
    if (subjectType !== "Auto")
        return subjectType
    const decision = intelligence ? intelligence.subjectDecision : undefined
    return typeof decision === "string" && decision.length > 0 ? decision : "All"
}

// Whether a new Sharpen or White Balance Adjust filter gets "All" only for
// want of the image's subject decision: "Auto" before the decision arrived.
// Such a filter takes the decision later (lateSubjectModel).
function waitsForSubjectDecision(subjectType, intelligence) {
    if (subjectType !== "Auto")
        return false
    const decision = intelligence ? intelligence.subjectDecision : undefined
    return !(typeof decision === "string" && decision.length > 0)
}

// The selection model a filter that got the "All" fallback takes when the
// image's subject decision arrives: the decision, for a Sharpen or White
// Balance Adjust filter under "Auto" whose selection is still the untouched
// fallback (model "All", no strokes); "" when the filter keeps its own.
function lateSubjectModel(subjectType, category, subject, intelligence) {
    if (subjectType !== "Auto" || (category !== "Sharpen" && category !== "White Balance Adjust"))
        return ""
    if (!subject || subject.model !== "All" || (subject.strokes && subject.strokes.length > 0))
        return ""
    const decision = intelligence ? intelligence.subjectDecision : undefined
    return typeof decision === "string" && decision.length > 0 && decision !== "All" ? decision : ""
}

// Whether an analysis answer belongs to the image on show: it answers the
// current input ("path|serial") and that input is the current image's.
function answersCurrentImage(uid, inputUid, currentImage) {
    return uid !== "" && uid === inputUid && currentImage !== "" && uid.indexOf(currentImage) >= 0
}

// The strokes the preview draws, with a fill stroke in front for "All".
function strokesWithFill(model, strokes) {
    const list = (strokes || []).slice()
    if (model === "All")
        list.unshift({ "mode": "fill" })
    return list
}

// What a cancel does in a mode: "close" (close the current filter), "none"
// (switch to None), "inpaint" (the Remove card's cancel, then None),
// "superFocus" (the Vozid udizi card's cancel or its render dialog), or
// "unknown" for a value outside the enumeration.
function cancelAction(mode) {
    switch (mode) {
    case EditMode.None:
    case EditMode.Faces:
        return "close"
    case EditMode.Crop:
    case EditMode.Subject:
    case EditMode.Text:
    case EditMode.DustRemoval:
    case EditMode.GanRemoval:
        return "none"
    case EditMode.Inpaint:
        return "inpaint"
    case EditMode.SuperFocus:
    case EditMode.SuperFocusSelection:
        return "superFocus"
    }
    return "unknown"
}

// Whether a mask, superpixels, a generative preview or a removal is being
// made in the mode. inpaintBusy: the pill's state is one of the Remove card's
// working states.
function busyGenerating(mode, subjectCard, generatingGenerativePreview, inpaintBusy) {
    if (mode === EditMode.Subject)
        return !!subjectCard && (subjectCard.generatingMask === true || subjectCard.generatingSuperpixels === true)
    if (mode === EditMode.SuperFocus)
        return generatingGenerativePreview === true
    if (mode === EditMode.Inpaint)
        return inpaintBusy
    return false
}

// Local Vozid udizi rendering: off macOS always.
function canUseSuperFocus(isMac, appleProcessor, deviceId, processors) {
    return !isMac || appleProcessor || deviceId === -1 || processors === 2
}
