.pragma library

// Rules shared by the library's notice cards and carousels, kept free of
// items so that they can be checked on their own.

// A button descriptor is a map { type, text, enabled, onClicked }; any other
// field is ignored. `fallbackType` is the type of a descriptor without one.
function buttonType(descriptor, fallbackType) {
    return descriptor && descriptor.type !== undefined && descriptor.type !== null
            ? descriptor.type : fallbackType
}

function buttonText(descriptor) {
    return descriptor && descriptor.text !== undefined && descriptor.text !== null
            ? String(descriptor.text) : ""
}

function buttonEnabled(descriptor) {
    return !descriptor || descriptor.enabled === undefined || descriptor.enabled === null
            || !!descriptor.enabled
}

// Runs the descriptor's click action; returns whether there was one.
function runClick(descriptor) {
    if (!descriptor || typeof descriptor.onClicked !== "function")
        return false
    descriptor.onClicked()
    return true
}

// Width of one of `count` equal cells in a row of `rowWidth` with `spacing`
// between neighbours.
function cellWidth(rowWidth, count, spacing) {
    if (count <= 0)
        return 0
    return Math.max(0, (rowWidth - spacing * (count - 1)) / count)
}

// Paging without wrap-around: the index a step forward or back lands on.
function pageForward(index, count) {
    return index < count - 1 ? index + 1 : index
}

function pageBackward(index) {
    return index > 0 ? index - 1 : index
}

// An empty carousel (index -1, no rows) counts as being on its last slide.
function isLastIndex(index, count) {
    return index === count - 1
}
