import QtQuick
import QtTest
import "../../../pictora/logic/ControlsPanelRules.js" as Rules

// The floating filter panel's rules: the header by category, the docking zone,
// the drag limits and where the panel goes for a stored position.
TestCase {
    name: "ControlsPanelRules"

    function test_header_data() {
        return [
            { tag: "upscale", category: "Enhance", icon: "resize", title: "Upscale", tabs: false, mode: "Subject",
              tab: "Edit selection" },
            { tag: "denoise", category: "Denoise", icon: "blur", title: "Denoise", tabs: true, mode: "Subject",
              tab: "Edit selection" },
            { tag: "raw", category: "RAW", icon: "raw", title: "RAW denoise", tabs: false, mode: "Subject",
              tab: "Edit selection" },
            { tag: "sharpen", category: "Sharpen", icon: "triangle", title: "Sharpen", tabs: true, mode: "Subject",
              tab: "Edit selection" },
            { tag: "lighting", category: "Exposure Adjust", icon: "brightness", title: "Adjust lighting", tabs: true,
              mode: "Subject", tab: "Edit selection" },
            { tag: "color", category: "White Balance Adjust", icon: "whiteBalance", title: "Balance color", tabs: true,
              mode: "Subject", tab: "Edit selection" },
            { tag: "focus", category: "Vozid Udizi", icon: "focusIcon", title: "Vozid udizi", tabs: true,
              mode: "Subject", tab: "Edit selection" },
            { tag: "faces", category: "Face Recovery", icon: "face", title: "Recover faces", tabs: true, mode: "Faces",
              tab: "Select faces" },
            { tag: "text", category: "Text Recovery", icon: "text", title: "Preserve text", tabs: true, mode: "Text",
              tab: "Edit selection" },
            { tag: "cloud", category: "Cloud", icon: "focusIcon", title: "Vozid udizi", tabs: true, mode: "Subject",
              tab: "Edit selection" },
            { tag: "remove", category: "Inpaint", icon: "remove", title: "Remove", tabs: false, mode: "Subject",
              tab: "Edit selection" },
            { tag: "dust", category: "Dust Removal", icon: "stars", title: "Unknown filter", tabs: false, mode: "Subject",
              tab: "Edit selection" },
            { tag: "healing", category: "GAN Removal", icon: "stars", title: "Unknown filter", tabs: false,
              mode: "Subject", tab: "Edit selection" },
            { tag: "none", category: "", icon: "stars", title: "Unknown filter", tabs: false, mode: "Subject",
              tab: "Edit selection" }
        ]
    }

    function test_header(data) {
        compare(Rules.headerOf(data.category), { "icon": data.icon, "title": data.title })
        compare(Rules.hasTabs(data.category), data.tabs)
        compare(Rules.selectionModeName(data.category), data.mode)
        compare(Rules.selectionTabText(data.category), data.tab)
        compare(Rules.menuActsOn(data.category), data.category !== "RAW")
    }

    function test_sizes() {
        compare(Rules.titleBarHeight(false), 80)
        compare(Rules.titleBarHeight(true), 48)
        compare(Rules.dockedHeight(1000, false), 1000 - 49 - 28)
        compare(Rules.dockedHeight(1000, true), 1000 - 49)
        compare(Rules.rightEdgeWidth(99), 298)
        compare(Rules.rightEdgeWidth(100), 450)
        compare(Rules.rightEdgeWidth(320), 450)
    }

    // The parent's origin at window point (1080, 0): the limits are the
    // window in the parent's coordinates, rounded.
    function test_dragLimits() {
        compare(Rules.dragLimits({ "x": -1080.4, "y": 0.2 }, 1400, 1000, 252, 300, 80),
                { "minX": -1080, "maxX": -1080 + 1400 - 252, "minY": 80, "maxY": 700 })
    }

    function test_floatingPosition_data() {
        const limits = { "minX": -1000, "maxX": 100, "minY": 80, "maxY": 700 }
        return [
            { tag: "inside", p: { "x": -400.6, "y": 300.2 }, dragging: false, limits: limits,
              expected: { "dock": false, "x": -401, "y": 300 } },
            { tag: "above the title bar, not dragging: y kept", p: { "x": -400, "y": 10 }, dragging: false,
              limits: limits, expected: { "dock": false, "x": -400, "y": 10 } },
            { tag: "left of the window, not dragging: docks", p: { "x": -1001, "y": 300 }, dragging: false,
              limits: limits, expected: { "dock": true, "x": 0, "y": 0 } },
            { tag: "right of the window, not dragging: docks", p: { "x": 101, "y": 300 }, dragging: false,
              limits: limits, expected: { "dock": true, "x": 0, "y": 0 } },
            { tag: "dragging clamps into the window", p: { "x": 500, "y": 10 }, dragging: true, limits: limits,
              expected: { "dock": false, "x": 100, "y": 80 } },
            { tag: "dragging clamps the lower left", p: { "x": -2000, "y": 2000 }, dragging: true, limits: limits,
              expected: { "dock": false, "x": -1000, "y": 700 } }
        ]
    }

    function test_floatingPosition(data) {
        compare(Rules.floatingPosition(data.p, data.limits, data.dragging), data.expected)
    }

    // rightEdge: from the panel's left edge to the window's right edge.
    function test_canReattach_data() {
        return [
            { tag: "narrow panel, inside the zone", rightEdge: 297, panel: 48, expected: true },
            { tag: "narrow panel, at the zone's edge", rightEdge: 298, panel: 48, expected: false },
            { tag: "narrow panel, little room right", rightEdge: 260, panel: 48, expected: true },
            { tag: "wide panel, room to the right", rightEdge: 449, panel: 320, expected: true },
            { tag: "wide panel, outside the zone", rightEdge: 450, panel: 320, expected: false },
            { tag: "wide panel, over the right panel", rightEdge: 352, panel: 320, expected: false },
            { tag: "wide panel, just enough room", rightEdge: 353, panel: 320, expected: true }
        ]
    }

    function test_canReattach(data) {
        compare(Rules.canReattach(data.rightEdge, data.panel, 252), data.expected)
    }

    function test_undockPoint() {
        compare(Rules.undockPoint(1400, 1000, 252, 300, 320), { "x": 1400 - 252 - 320, "y": 700 })
    }
}
