import QtQuick
import QtTest
import "../../../pictora/logic/StripRules.js" as Rules

TestCase {
    name: "StripRules"

    function filter(enabled, params) {
        return { "category": "x", "enabled": enabled, "params": params || {} }
    }

    function badgeNames(result) {
        return Object.keys(result).filter(key => result[key]).sort()
    }

    function test_badges_data() {
        return [
            { tag: "second denoise enabled", controls: { "Denoise2": filter(true) }, badges: ["enhancementEnabled"] },
            { tag: "denoise disabled", controls: { "Denoise": filter(false) }, badges: [] },
            { tag: "missing map is not enabled", names: ["Sharpen"], controls: {}, badges: [] },
            { tag: "raw", controls: { "RAW": filter(true) }, badges: ["enhancementEnabled"] },
            { tag: "lighting", controls: { "Exposure Adjust": filter(true) }, badges: ["enhancementEnabled"] },
            { tag: "faces", controls: { "Face Recovery": filter(true) }, badges: ["enhancementEnabled"] },
            { tag: "enhance at scale 1", controls: { "Enhance": filter(true, { "scale": 1 }) }, badges: [] },
            { tag: "enhance without scale", controls: { "Enhance": filter(true) }, badges: [] },
            { tag: "enhance at scale 2", controls: { "Enhance": filter(true, { "scale": 2 }) },
              badges: ["upscaleEnabled"] },
            { tag: "enhance disabled at scale 2", controls: { "Enhance": filter(false, { "scale": 2 }) }, badges: [] },
            { tag: "disabled inpaint", controls: { "Inpaint": filter(false) }, badges: ["removeObjectEnabled"] },
            { tag: "cloud dust by its name", controls: { "Dust Removal": { "category": "Cloud", "enabled": false } },
              badges: ["dustEnabled"] },
            { tag: "focus", controls: { "Vozid Udizi": filter(false) }, badges: ["refocusEnabled"] },
            { tag: "brisa", controls: { "Brisa": filter(false) }, badges: ["brisaEnabled"] },
            { tag: "healing", controls: { "GAN Removal": filter(false) }, badges: ["healEnabled"] },
            { tag: "per-image keys set nothing", controls: { "autoPilot": 1, "justSaved": false }, badges: [] },
            { tag: "several", controls: { "Denoise": filter(true), "Inpaint": filter(true),
                                          "Enhance": filter(true, { "scale": 4 }) },
              badges: ["enhancementEnabled", "removeObjectEnabled", "upscaleEnabled"] },
        ]
    }

    function test_badges(data) {
        const names = data.names || Object.keys(data.controls)
        compare(badgeNames(Rules.badges(names, data.controls)), data.badges)
    }

    function test_cropAndThumbnail() {
        verify(!Rules.cropEnabled({ "cropRoi": Qt.rect(0, 0, 1, 1) }))
        verify(Rules.cropEnabled({ "cropRoi": Qt.rect(0.1, 0, 0.9, 1) }))
        verify(Rules.cropEnabled({ "cropRoi": Qt.rect(0, 0, 1, 0.5) }))
        verify(!Rules.cropEnabled({}))
        compare(Rules.thumbnailOf({ "thumbnail": "/t/a.jpg" }, "/p/a.dng"), "/t/a.jpg")
        compare(Rules.thumbnailOf({ "thumbnail": "" }, "/p/a.dng"), "/p/a.dng")
        compare(Rules.thumbnailOf({}, "/p/a.dng"), "/p/a.dng")
    }

    function test_loadsDirectly_data() {
        return [
            { tag: "jpeg", path: "/p/a.JPG", raw: false, loads: true },
            { tag: "png", path: "/p/a.png", raw: false, loads: true },
            { tag: "camera raw", path: "/p/a.dng", raw: true, loads: false },
            { tag: "heic", path: "/p/a.HEIC", raw: false, loads: false },
            { tag: "heif", path: "/p/a.heif", raw: false, loads: false },
            { tag: "nothing", path: "", raw: false, loads: false },
        ]
    }

    function test_loadsDirectly(data) {
        compare(Rules.loadsDirectly(data.path, data.raw), data.loads)
    }

    // modified, applyOnce, calculated, recommend → dot
    function test_autoIndicator_data() {
        return [
            { tag: "matches its recommendation", args: [false, false, true, false], shown: true },
            { tag: "fresh, recommending", args: [true, false, false, true], shown: true },
            { tag: "fresh, not recommending", args: [true, false, false, false], shown: false },
            { tag: "analysed and changed", args: [true, false, true, true], shown: false },
            { tag: "to apply once calculated", args: [true, true, true, false], shown: true },
        ]
    }

    function test_autoIndicator(data) {
        compare(Rules.showAutoIndicator(data.args[0], data.args[1], data.args[2], data.args[3]), data.shown)
    }

    function test_sortedIsNumeric() {
        compare(Rules.sorted(new Set([10, 9, 100, 2])), [2, 9, 10, 100])
    }

    function range(from, to) {
        const list = []
        for (let i = from; i <= to; ++i)
            list.push(i)
        return list
    }

    function test_shiftClick_data() {
        return [
            { tag: "on to the right", selection: [3], current: 3, clicked: 12, result: range(3, 12) },
            { tag: "inside the span, left of current", selection: [2, 10], current: 10, clicked: 5, result: [10] },
            { tag: "inside the span, right of current", selection: [2, 10], current: 2, clicked: 5, result: [2] },
            { tag: "inside keeps the clicked one", selection: [2, 5, 7, 10], current: 2, clicked: 6, result: [2, 5] },
            { tag: "the current tile", selection: [2, 4, 6], current: 4, clicked: 4, result: [4] },
            { tag: "beyond the last: from the last member, less left of current", selection: [1, 4, 6], current: 4,
              clicked: 8, result: [4, 6, 7, 8] },
            { tag: "before the first drops right of current", selection: [5, 7, 9], current: 7, clicked: 2,
              result: [2, 3, 4, 5, 7] },
            { tag: "on the first: nothing", selection: [2, 6], current: 6, clicked: 2, result: [2, 6] },
            { tag: "on the last: nothing", selection: [2, 6], current: 2, clicked: 6, result: [2, 6] },
            { tag: "numeric order", selection: [9, 10], current: 10, clicked: 2, result: range(2, 10) },
        ]
    }

    function test_shiftClick(data) {
        compare(Rules.shiftClick(new Set(data.selection), data.current, data.clicked), data.result)
    }

    function test_ctrlClick_data() {
        return [
            { tag: "removes a member", selection: [1, 3], current: 1, clicked: 3, result: [1] },
            { tag: "adds a non-member", selection: [1], current: 1, clicked: 4, result: [1, 4] },
            { tag: "never the sole member", selection: [3], current: 1, clicked: 3, result: [3] },
            { tag: "nothing on the current tile", selection: [1, 3], current: 1, clicked: 1, result: [1, 3] },
        ]
    }

    function test_ctrlClick(data) {
        compare(Rules.ctrlClick(new Set(data.selection), data.current, data.clicked), data.result)
    }

    function test_plainClick_data() {
        return [
            { tag: "a member switches only", selection: [1, 3], current: 1, clicked: 3,
              result: { selection: [1, 3], current: 3 } },
            { tag: "a non-member alone", selection: [1, 3], current: 1, clicked: 2,
              result: { selection: [2], current: 2 } },
            { tag: "already current", selection: [], current: 2, clicked: 2, result: { selection: [2], current: -1 } },
        ]
    }

    function test_plainClick(data) {
        compare(Rules.plainClick(new Set(data.selection), data.current, data.clicked), data.result)
    }

    function test_invert_data() {
        return [
            { tag: "two of four", count: 4, selection: [0, 1], current: 0, result: { selection: [2, 3], current: 2 } },
            { tag: "all", count: 4, selection: [0, 1, 2, 3], current: 1, result: { selection: [1], current: -1 } },
            { tag: "all without current", count: 2, selection: [0, 1], current: -1,
              result: { selection: [], current: -1 } },
            { tag: "none", count: 3, selection: [], current: -1, result: { selection: [0, 1, 2], current: 0 } },
        ]
    }

    function test_invert(data) {
        compare(Rules.invert(data.count, new Set(data.selection), data.current), data.result)
    }

    function paths(n) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push("/p/" + i + ".jpg")
        return list
    }

    function test_afterClose_data() {
        return [
            { tag: "left of current: renumbered", rows: 12, closed: [1], selection: [9, 10], current: 10,
              result: { removed: [1], selection: [8, 9], current: 9 } },
            { tag: "right of current: current stays", rows: 5, closed: [3], selection: [1, 4], current: 1,
              result: { removed: [3], selection: [1, 3], current: null } },
            { tag: "current: nearest selected on the right", rows: 6, closed: [2], selection: [0, 2, 4, 5], current: 2,
              result: { removed: [2], selection: [0, 3, 4], current: 3 } },
            { tag: "current: else nearest on the left", rows: 6, closed: [4], selection: [0, 1, 4], current: 4,
              result: { removed: [4], selection: [0, 1], current: 1 } },
            { tag: "current: else image 0 alone", rows: 4, closed: [2], selection: [2], current: 2,
              result: { removed: [2], selection: [0], current: 0 } },
            { tag: "the last image", rows: 1, closed: [0], selection: [0], current: 0,
              result: { removed: [0], selection: [], current: -1 } },
            { tag: "several", rows: 5, closed: [1, 3], selection: [1, 3], current: 3, total: 2,
              result: { removed: [3, 1], selection: [0], current: 0 } },
            { tag: "all", rows: 3, closed: [0, 1, 2], selection: [0], current: 0, total: 3,
              result: { removed: [2, 1, 0], selection: [], current: -1 } },
        ]
    }

    function test_afterClose(data) {
        const rows = paths(data.rows)
        const loaded = rows.filter((p, i) => data.closed.indexOf(i) < 0)
        compare(Rules.afterClose(rows, loaded, new Set(data.selection), data.current, data.total || 1), data.result)
    }

    function test_thumbnailWindow() {
        // At the start of the list, a strip showing 1000 px.
        const left = Rules.leftmostVisible(0, -1)
        compare(left, -2)
        compare(Rules.rightmostVisible(left, 1000), 2 + Math.ceil(1000 / 116))
        // An edge in the gap after tile 7 still names tile 7.
        compare(Rules.leftmostVisible(-1, 7), 5)
        compare(Rules.leftmostVisible(-1, -1), -2)
    }

    function test_wheel_data() {
        return [
            { tag: "up goes back", mouse: true, delta: Qt.point(0, 120), mac: false, step: -1 },
            { tag: "down goes on", mouse: true, delta: Qt.point(0, -120), mac: false, step: 1 },
            { tag: "horizontal off macOS", mouse: true, delta: Qt.point(120, 0), mac: false, step: -1 },
            { tag: "horizontal ignored on macOS", mouse: true, delta: Qt.point(120, 0), mac: true, step: 1 },
            { tag: "trackpad passes", mouse: false, delta: Qt.point(0, 120), mac: false, step: 0 },
        ]
    }

    function test_wheel(data) {
        compare(Rules.wheelStep(data.mouse, data.delta, data.mac), data.step)
    }

    function test_tooltipX_data() {
        return [
            { tag: "over the tile", tileX: 232, contentX: 0, width: 1000, card: 200, x: 232 },
            { tag: "scrolled", tileX: 232, contentX: 100, width: 1000, card: 200, x: 132 },
            { tag: "8 px from the left", tileX: 0, contentX: 50, width: 1000, card: 200, x: 8 },
            { tag: "8 px from the right", tileX: 928, contentX: 0, width: 1000, card: 200, x: 792 },
            { tag: "too wide: the left end wins", tileX: 500, contentX: 0, width: 300, card: 400, x: 8 },
        ]
    }

    function test_tooltipX(data) {
        compare(Rules.tooltipX(data.tileX, data.contentX, data.width, data.card), data.x)
    }
}
