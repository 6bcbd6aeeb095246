import QtQuick
import QtTest
import "../../../pictora/logic/ProcessingRules.js" as Rules

TestCase {
    name: "ProcessingRules"

    function covers(a, b) {
        return a.width > 0 && a.height > 0 && b.x >= a.x && b.y >= a.y && b.x + b.width <= a.x + a.width
                && b.y + b.height <= a.y + a.height
    }

    function base() {
        return {
            isLoading: false, autoPilotRunning: false, isExporting: false, longRenderActive: false,
            currentImage: "/p/a.jpg", changesCount: 3, roi: Qt.rect(100, 100, 800, 600),
            currentProc: { uid: "/p/a.jpg", changesCount: 3, roi: Qt.rect(0, 0, 1000, 1000) },
            procResult: { requestUid: 0 },
            fromSuperFocusPreview: false, generatingPreview: false, removingObject: false
        }
    }

    function test_decision_data() {
        const result = { requestUid: 7, filepath: "/p/a.jpg", requestRoi: Qt.rect(0, 0, 2000, 2000), changesCount: 3 }
        return [
            { tag: "running request covers the region", change: {}, action: "skip",
              reason: "Skipping proc due to current proc already covering new roi" },
            { tag: "half the width or less: a new request",
              change: { roi: Qt.rect(0, 0, 500, 300) }, action: "process" },
            { tag: "just over half the width: covered",
              change: { roi: Qt.rect(0, 0, 501, 300) }, action: "skip" },
            { tag: "changes count differs", change: { changesCount: 4 }, action: "process" },
            { tag: "another image", change: { currentImage: "/p/b.jpg" }, action: "process" },
            { tag: "region outside the running one", change: { roi: Qt.rect(500, 500, 800, 600) }, action: "process" },
            { tag: "from the focus preview", change: { fromSuperFocusPreview: true }, action: "process" },
            { tag: "no request yet", change: { currentProc: {} }, action: "process" },
            { tag: "finished result covers it",
              change: { currentProc: {}, procResult: result }, action: "skip",
              reason: "Skipping proc due to previous proc already covering new roi" },
            { tag: "finished result covers it even zoomed in",
              change: { currentProc: {}, procResult: result, roi: Qt.rect(0, 0, 10, 10), fromSuperFocusPreview: true },
              action: "skip" },
            { tag: "finished result of other changes",
              change: { currentProc: {}, procResult: Object.assign({}, result, { changesCount: 2 }) }, action: "process" },
            { tag: "finished result of another image",
              change: { currentProc: {}, procResult: Object.assign({}, result, { filepath: "/p/b.jpg" }) },
              action: "process" },
            { tag: "loading", change: { isLoading: true }, action: "ignore",
              reason: "[PROC] Ignoring proc call while running loading image" },
            { tag: "Vureruviz running", change: { autoPilotRunning: true }, action: "ignore",
              reason: "[PROC] Ignoring proc call while running AP" },
            { tag: "exporting", change: { isExporting: true }, action: "ignore",
              reason: "[PROC] Ignoring proc call while exporting" },
            { tag: "loading comes first", change: { isLoading: true, isExporting: true, longRenderActive: true },
              action: "ignore", reason: "[PROC] Ignoring proc call while running loading image" },
            { tag: "long render: the whole image", change: { longRenderActive: true, currentProc: {} }, action: "full" },
            { tag: "generative preview running", change: { currentProc: {}, generatingPreview: true }, action: "skip",
              reason: "Skipping proc due to generative preview currently in progress" },
            { tag: "object removal running", change: { currentProc: {}, removingObject: true }, action: "skip",
              reason: "Skipping proc due to removing object in progress" },
            { tag: "nothing in the way", change: { currentProc: {} }, action: "process", reason: "[PROC] Starting proc" },
            { tag: "no region yet", change: { currentProc: {}, roi: Qt.rect(0, 0, 0, 0) }, action: "ignore",
              reason: "[PROC] Ignoring proc call without a region of the image" },
            { tag: "a region of no height", change: { currentProc: {}, roi: Qt.rect(0, 0, 800, 0) }, action: "ignore" },
            { tag: "a region not a number", change: { currentProc: {}, roi: Qt.rect(NaN, 0, 800, 600) }, action: "ignore" },
            { tag: "a region left from a larger image", change: { currentProc: {}, roi: Qt.rect(1200, 100, 800, 600),
              imageSize: Qt.size(1000, 800) }, action: "ignore" },
            { tag: "a region reaching into the image", change: { currentProc: {}, roi: Qt.rect(900, 700, 800, 600),
              imageSize: Qt.size(1000, 800) }, action: "process" },
            { tag: "image size not known yet", change: { currentProc: {}, imageSize: Qt.size(-1, -1) }, action: "process" },
            { tag: "a long render needs no region", change: { longRenderActive: true, roi: Qt.rect(0, 0, 0, 0) },
              action: "full" },
            { tag: "subtitle bar sliding", change: { currentProc: {}, sliding: true }, action: "ignore",
              reason: "[PROC] Ignoring proc call while the subtitle bar slides" },
            { tag: "a long render while the bar slides", change: { longRenderActive: true, sliding: true },
              action: "full" },
            { tag: "loading while the bar slides", change: { isLoading: true, sliding: true }, action: "ignore",
              reason: "[PROC] Ignoring proc call while running loading image" }
        ]
    }

    function test_decision(data) {
        const state = Object.assign(base(), data.change)
        const decision = Rules.procRoiDecision(state, covers)
        compare(decision.action, data.action)
        if (data.reason !== undefined)
            compare(decision.reason, data.reason)
    }

    function test_bounds_data() {
        return [
            { tag: "inside stays", bounds: { x: 10, y: 20, width: 30, height: 40 }, w: 100, h: 100,
              expected: { x: 10, y: 20, width: 30, height: 40 } },
            // A 50 x 100 box: a crop of the whole 100 x 50 image turned a quarter.
            { tag: "turned crop moved back inside", bounds: { x: 25, y: -25, width: 50, height: 100 }, w: 100, h: 50,
              expected: { x: 25, y: 0, width: 50, height: 50 } },
            { tag: "past the right and bottom moved back", bounds: { x: 80, y: 90, width: 40, height: 30 }, w: 100, h: 100,
              expected: { x: 60, y: 70, width: 40, height: 30 } },
            { tag: "too wide cut at x = 0", bounds: { x: 20, y: 5, width: 130, height: 20 }, w: 100, h: 100,
              expected: { x: 0, y: 5, width: 100, height: 20 } },
            { tag: "too wide from the left cut at x = 0", bounds: { x: -15, y: 5, width: 130, height: 20 }, w: 100, h: 100,
              expected: { x: 0, y: 5, width: 100, height: 20 } },
            { tag: "too tall cut at y = 0", bounds: { x: 5, y: -10, width: 20, height: 300 }, w: 100, h: 100,
              expected: { x: 5, y: 0, width: 20, height: 100 } }
        ]
    }

    function test_bounds(data) {
        compare(Rules.containedBounds(data.bounds, data.w, data.h), data.expected)
    }

    function test_cropInPixels() {
        compare(Rules.cropInPixels(Qt.rect(0.25, 0.5, 0.5, 0.25), 400, 200), { x: 100, y: 100, width: 200, height: 50 })
        compare(Rules.cropInPixels(Qt.rect(0, 0, 1, 1), 640, 480), { x: 0, y: 0, width: 640, height: 480 })
    }

    function test_hashes_data() {
        const hash = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"
        return [
            { tag: "same", expected: hash, computed: hash, match: true },
            { tag: "case does not matter", expected: hash.toUpperCase(), computed: hash, match: true },
            { tag: "different", expected: hash, computed: hash.replace("9f", "9e"), match: false },
            { tag: "both empty", expected: "", computed: "", match: false },
            { tag: "no expected hash", expected: undefined, computed: hash, match: false },
            { tag: "none computed", expected: hash, computed: "", match: false },
            { tag: "too short, both alike", expected: "abc", computed: "abc", match: false },
            { tag: "65 digits", expected: hash + "0", computed: hash + "0", match: false },
            { tag: "not hexadecimal", expected: hash.replace("9f", "zz"), computed: hash.replace("9f", "zz"), match: false },
            { tag: "blanks around", expected: " " + hash, computed: hash, match: false }
        ]
    }

    function test_hashes(data) {
        compare(Rules.hashesMatch(data.expected, data.computed), data.match)
    }
}
