// Rules of the preferences dialog and its sections as pure functions.
.pragma library

// Height of the band a section keeps in view at the top of the scrolling
// area: sections count as active while this much of them is left below it.
const headerBandHeight = 48

// Index of the active section: the first one whose top is at or below the
// scroll position, or of which at least a header band's height is left below
// it. `sections` are {y, height} in list order; -1 when none qualifies.
function activeSectionIndex(sections, scrollY) {
    for (let i = 0; i < sections.length; ++i) {
        const s = sections[i]
        if (s.y >= scrollY || s.y + s.height >= scrollY + headerBandHeight)
            return i
    }
    return -1
}

// Map from section id to its position; a later section with the same id
// replaces an earlier one. `sections` are {id, y}.
function sectionPositions(sections) {
    let positions = {}
    for (const s of sections)
        positions[s.id] = s.y
    return positions
}

// How far a section's header band is moved down so that it stays at the
// top of the visible area while the section is scrolled through, never
// beyond the section's own height.
function bandOffset(sectionY, sectionHeight, scrollY) {
    return Math.min(Math.max(sectionY, scrollY) - sectionY, sectionHeight)
}

// Whether some default differs (strictly) from the edited value.
function canResetToDefaults(values, defaults) {
    if (!values || !defaults)
        return false
    for (const key of Object.keys(defaults)) {
        if (values[key] !== defaults[key])
            return true
    }
    return false
}

// The keys to assign, in the defaults' key order, when resetting.
function resetKeys(defaults) {
    return defaults ? Object.keys(defaults) : []
}

// Whether the item at `index` of a list of visibility flags is the last
// visible one.
function isLastVisible(visibleFlags, index) {
    let last = -1
    for (let i = 0; i < visibleFlags.length; ++i) {
        if (visibleFlags[i])
            last = i
    }
    return index >= 0 && index === last
}

// Top of a stacked row's content column: 16 px below the item above it, or,
// when its only control is a slider, 16 px above that item's bottom.
function stackedContentTop(aboveBottom, onlySlider) {
    return onlySlider ? aboveBottom - 16 : aboveBottom + 16
}
