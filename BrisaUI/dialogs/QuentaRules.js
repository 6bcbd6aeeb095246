.pragma library

// Rules of the what's-new carousel, kept free of items so that they can be
// checked on their own.

// The automatic cycle: the row after `index`,
// the last one followed by the first.
function nextRow(index, count) {
    return count > 0 ? (index + 1) % count : index
}

// How long a row stays at full opacity, in ms; `fallback` (2000 when not
// given) for a row without a length.
function holdLength(row, fallback) {
    const otherwise = fallback === undefined ? 2000 : fallback
    if (!row || row.length === undefined || row.length === null || row.length === "")
        return otherwise
    const value = Number(row.length)
    return isNaN(value) ? otherwise : Math.max(0, value)
}

// The "New model" tag shows when the row's flag reads "true".
function showsNewTag(row) {
    return !!row && String(row.newModel) === "true"
}

function rowText(row, key) {
    if (!row || row[key] === undefined || row[key] === null)
        return ""
    return String(row[key])
}

// Playback position of an animation, currentFrame / frameCount.
function playbackProgress(currentFrame, frameCount) {
    return frameCount > 0 ? currentFrame / frameCount : 0
}
