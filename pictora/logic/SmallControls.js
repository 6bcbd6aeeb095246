// Rules of the small controls: the toggle's index landing and key cap sizes.
.pragma library

// Whether setValue(index) takes an index on a toggle of `count` buttons.
function isToggleIndex(index, count) {
    return Number.isInteger(index) && index >= 0 && index < count
}

// A key cap's width: square (as wide as the cap is high) for a key of at most
// one character, else the text's width plus 8 px on each side.
function capWidth(keyText, capHeight, textWidth) {
    return Array.from(String(keyText)).length <= 1 ? capHeight : textWidth + 16
}
