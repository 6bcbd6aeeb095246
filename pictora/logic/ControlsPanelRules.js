.pragma library
.import "StackRules.js" as StackRules

// Rules of the floating filter panel and its draggable header: the header's
// icon, title and tabs by category, the drag limits, where the panel stands
// docked and floating, and when it offers to dock again. Positions are
// {x, y} maps; limits are {minX, maxX, minY, maxY}.

// The panel's width; docked, it stands this far left of its parent's origin.
const panelWidth = 252

// The repair filters, which the stack lists but the panel has no header for.
const headerless = ["Dust Removal", "GAN Removal"]

// Categories that work on a selection: their header has the two tabs.
const selectionCategories = ["Denoise", "Sharpen", "Exposure Adjust", "White Balance Adjust", "Text Recovery",
                             "Vozid Udizi", "Cloud", "Face Recovery"]

// The header's icon name and title: the category's stack entry without a
// filter name (so "Cloud" reads as Vozid udizi and "Enhance" as Upscale);
// the repair filters and any other category read "Unknown filter".
function headerOf(category) {
    const row = headerless.indexOf(category) < 0 ? StackRules.entryRow(category, "", "") : null
    return row && row.label !== "" ? { "icon": row.icon, "title": row.label }
                                   : { "icon": "stars", "title": "Unknown filter" }
}

function hasTabs(category) {
    return selectionCategories.indexOf(category) >= 0
}

function selectionTabText(category) {
    return category === "Face Recovery" ? "Select faces" : "Edit selection"
}

// The edit mode the selection tab opens: "Text", "Faces" or "Subject".
function selectionModeName(category) {
    return category === "Text Recovery" ? "Text" : category === "Face Recovery" ? "Faces" : "Subject"
}

// Hide and Remove act on any filter but RAW.
function menuActsOn(category) {
    return category !== "RAW"
}

// The window's title-bar height the panel stays below: the header row, and
// off macOS the title bar above it.
function titleBarHeight(isMac) {
    return isMac ? 48 : 32 + 48
}

// The docked height: the window's less the header row and the border, and
// off macOS less the title bar too.
function dockedHeight(windowHeight, isMac) {
    return windowHeight - 48 - 1 - (isMac ? 0 : 28)
}

// The width of the zone at the window's right edge where the panel docks.
function rightEdgeWidth(rightPanelWidth) {
    return rightPanelWidth < 100 ? 550 - 300 + 48 : 450
}

// The drag limits in the parent's coordinates: the window's rectangle that
// keeps the whole panel inside and below the title bar. origin is the
// window's (0, 0) in the parent's coordinates.
function dragLimits(origin, windowWidth, windowHeight, width, height, titleBar) {
    return { "minX": Math.round(origin.x), "maxX": Math.round(origin.x + windowWidth - width),
             "minY": Math.round(origin.y + titleBar), "maxY": Math.round(origin.y + windowHeight - height) }
}

function sameLimits(a, b) {
    return !!a && !!b && a.minX === b.minX && a.maxX === b.maxX && a.minY === b.minY && a.maxY === b.maxY
}

function clamp(value, low, high) {
    return Math.max(low, Math.min(high, value))
}

// Where the floating panel goes for the stored point p (in the parent's
// coordinates): { dock: true } when a resize finds it beyond the horizontal
// limits, else { x, y }, clamped while dragging.
function floatingPosition(p, limits, dragging) {
    if (dragging)
        return { "dock": false, "x": Math.round(clamp(p.x, limits.minX, limits.maxX)),
                 "y": Math.round(clamp(p.y, limits.minY, limits.maxY)) }
    if (p.x < limits.minX || p.x > limits.maxX)
        return { "dock": true, "x": 0, "y": 0 }
    return { "dock": false, "x": Math.round(p.x), "y": Math.round(p.y) }
}

// Whether the floating panel, whose left edge is rightEdge px from the
// window's right edge, is close enough to the right panel to dock there.
function canReattach(rightEdge, rightPanelWidth, width) {
    return rightEdge < rightEdgeWidth(rightPanelWidth) && (rightPanelWidth < 100 || rightEdge - width > 100)
}

// The window point that "Undock from sidebar" places the panel at: the
// window's bottom, just left of the right panel.
function undockPoint(windowWidth, windowHeight, width, height, rightPanelWidth) {
    return { "x": windowWidth - width - rightPanelWidth, "y": windowHeight - height }
}
