// Rules of the one-of-n list: which model rows are listed, which index a text
// or a value selects, and how high the frame is.
.pragma library

// A model row's field, or undefined when the row is not a map or lacks it.
function field(row, key) {
    return row !== null && typeof row === "object" ? row[key] : undefined
}

function isLegacy(row) {
    return field(row, "legacyModel") === true
}

// The row's field as the list's outputs give it: the empty string when absent.
function fieldOrEmpty(model, index, key) {
    if (!Array.isArray(model) || index < 0 || index >= model.length)
        return ""
    const v = field(model[index], key)
    return v === undefined || v === null ? "" : v
}

// The model indexes of the listed rows, in model order, each once: rows that
// are not legacy rows, every row while legacy rows are asked for, a legacy row
// holding the current value, and any row that shows as selected
// (`showsSelected(index)`, optional).
function listedRows(model, valueRole, showLegacy, currentIndex, showsSelected) {
    if (!Array.isArray(model))
        return []
    const hasCurrent = currentIndex >= 0 && currentIndex < model.length
    const current = hasCurrent ? field(model[currentIndex], valueRole) : undefined
    const listed = []
    for (let i = 0; i < model.length; ++i) {
        const row = model[i]
        if (!isLegacy(row) || showLegacy || i === currentIndex
                || (hasCurrent && current !== undefined && field(row, valueRole) === current)
                || (typeof showsSelected === "function" && showsSelected(i)))
            listed.push(i)
    }
    return listed
}

// The first row whose `key` is strictly equal to `wanted`, or -1.
function indexOf(model, key, wanted) {
    if (!Array.isArray(model))
        return -1
    for (let i = 0; i < model.length; ++i) {
        if (field(model[i], key) === wanted)
            return i
    }
    return -1
}

// The row that reset() selects: the recommended value's row when the
// recommendation is truthy, else the first row.
function resetIndex(model, valueRole, autoValue) {
    return autoValue ? indexOf(model, valueRole, autoValue) : (Array.isArray(model) && model.length > 0 ? 0 : -1)
}

// The frame's height: a 38 px cell per grid row of the listed rows, plus 4 px.
function frameHeight(listedCount, columns) {
    const perRow = Math.max(1, columns)
    return Math.ceil(listedCount / perRow) * 38 + 4
}
