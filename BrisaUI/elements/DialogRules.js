// Rules of the dialog components as pure functions.
.pragma library

// The dialog's height from its implicit height: never lower than 200 px,
// never taller than the screen less 32 px. A screen height of 0 (not known
// yet) sets no upper limit.
function dialogHeight(implicitHeight, screenHeight) {
    const raised = Math.max(200, implicitHeight)
    return screenHeight > 0 ? Math.min(raised, screenHeight - 32) : raised
}

// Left edge of a dialog centred horizontally in its layer.
function dialogX(layerWidth, width) {
    return (layerWidth - width) / 2
}

// Top edge of a dialog centred vertically in the part of its layer below a
// top band of `topMargin`.
function dialogY(layerHeight, height, topMargin) {
    return (layerHeight - height + topMargin) / 2
}

// Width of each of `count` equal footer cells in a footer `footerWidth`
// wide, with 16 px margins and 8 px between cells.
function footerCellWidth(footerWidth, count) {
    if (count <= 0)
        return 0
    return (footerWidth - 32 - 8 * (count - 1)) / count
}

// The fields of a button descriptor with their defaults filled in.
// `secondaryType` is the value of the Secondary button type.
function buttonFields(descriptor, secondaryType) {
    const d = descriptor || {}
    return {
        type: d.type === undefined || d.type === null ? secondaryType : d.type,
        text: d.text === undefined || d.text === null ? "" : String(d.text),
        enabled: d.enabled === undefined || d.enabled === null ? true : !!d.enabled,
        onClicked: typeof d.onClicked === "function" ? d.onClicked : null
    }
}
