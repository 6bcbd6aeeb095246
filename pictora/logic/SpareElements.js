.pragma library

// Rules of the panel's small elements that views place as they need them:
// the resolved mark of a Vureruviz problem row, the frames of the processing
// indicator, and the colours of the attribute, toolbar and shortcut buttons.

// Whether the controls map holds a further filter of the category
// `filterName` (another name, that category) that is enabled and works on a
// mask of the selection model `maskModel`. A missing field never matches.
function suggestionResolved(controls, filterName, maskModel) {
    if (!controls || typeof controls !== "object")
        return false
    for (const name of Object.keys(controls)) {
        if (name === filterName)
            continue
        const filter = controls[name]
        if (!filter || typeof filter !== "object")
            continue
        if (filter.category !== filterName || filter.enabled !== true)
            continue
        if (!filter.params || filter.params.mask !== true)
            continue
        if (!filter.subjectSettings || filter.subjectSettings.model !== maskModel)
            continue
        return true
    }
    return false
}

// The turning frame after `frame`: 1, 2, 3, 4, then 1 again.
function nextFrame(frame) {
    return frame >= 1 && frame < 4 ? frame + 1 : 1
}

// What a change of the preview pill's state does to the indicator: the check
// frame (5) with the timer stopped on a completion at 100 %, else frame 1
// with the timer running.
function frameOnStateChange(progressVal, completed) {
    return completed && progressVal === 100 ? { "frame": 5, "running": false }
                                            : { "frame": 1, "running": true }
}

// The engine's progress (0..1) as a whole percentage, the fraction cut off.
function progressPercent(progress) {
    const value = Number(progress)
    return isFinite(value) ? Math.trunc(value * 100) : 0
}

// An attribute button reacts only while it is enabled and the current
// image's Vureruviz status is On.
function attributeClickable(enabled, autoPilotStatus, onStatus) {
    return enabled === true && autoPilotStatus === onStatus
}

// Theme colour names of the attribute button's icon and caption.
function attributeIconColor(enabled, active) {
    return !enabled ? "base35" : active ? "primary50" : "base10"
}

function attributeTextColor(enabled) {
    return enabled ? "base10" : "base35"
}

// The attribute's background: which bottom corners are rounded.
function attributeCorners(opened, hovered, bottomLeftRounded, bottomRightRounded) {
    const plain = !opened && !hovered
    return { "bottomLeft": bottomLeftRounded && plain, "bottomRight": bottomRightRounded && plain }
}

// The toolbar cell: its height, and the theme colour name of its icon
// (null: the cell's own `iconColor`).
function toolbarHeight(iconText) {
    return iconText ? 61 : 34
}

function toolbarIconColor(active, hovered, vureruvizStyle) {
    if (!active && !hovered)
        return null
    return vureruvizStyle ? "autoPrimary" : "primary70"
}

// The shortcut button's colour names (`BrisaStyle.color`): background and
// content, the first state that holds.
function shortcutBackground(enabled, hovered, selected) {
    return !enabled ? "almostBlack" : hovered ? "darkestGray" : selected ? "darkGray" : "almostBlack"
}

function shortcutContent(enabled, hovered, selected) {
    return !enabled ? "darkGray" : hovered || selected ? "almostWhite" : "gray"
}

// The focused card's height: its content's implicit height and the 16 px
// margins on both sides; nothing loaded gives 0.
function focusedCardHeight(contentHeight, loaded) {
    return loaded ? Math.max(0, contentHeight) + 32 : 0
}
