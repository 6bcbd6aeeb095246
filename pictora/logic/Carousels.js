.pragma library

// Rules of the application's carousels: paging, the count line of the video
// strip and the colour-scheme page's tiles.

// The stored colour-scheme value of each tile of the colour-scheme page, in
// tile order: Light, System, Dark.
const schemeValues = ["light", "auto", "dark"]

// The index one step (+1 or -1) from `index` in a carousel of `count` pages
// that stops at both ends; -1 while there are no pages.
function clampedStep(index, count, step) {
    if (count <= 0)
        return -1
    const next = index + step
    if (next < 0 || next > count - 1)
        return Math.min(Math.max(index, 0), count - 1)
    return next
}

// Whether `index` is the last of `count` pages (true for -1 of an empty carousel).
function isLastIndex(index, count) {
    return index === count - 1
}

// The count line under the video strip: always a number and " videos".
function videoCountText(count) {
    return count + " videos"
}

// The tile of a stored colour scheme; -1 when no tile stores that value.
function schemeIndex(value) {
    return schemeValues.indexOf(value)
}

// The value a tile stores: the tiles' own values, and "dark" for any other index.
function schemeValue(index) {
    return index === 0 || index === 1 ? schemeValues[index] : "dark"
}
