import QtQuick
import QtTest
import "../../../pictora/logic/WindowState.js" as Rules

TestCase {
    name: "WindowStateRules"

    readonly property var mode: Rules.EditMode

    function test_masking_data() {
        return [
            { tag: "None", mode: mode.None, expected: false },
            { tag: "Crop", mode: mode.Crop, expected: false },
            { tag: "Subject", mode: mode.Subject, expected: true },
            { tag: "Faces", mode: mode.Faces, expected: false },
            { tag: "Text", mode: mode.Text, expected: true },
            { tag: "Inpaint", mode: mode.Inpaint, expected: true },
            { tag: "SuperFocus", mode: mode.SuperFocus, expected: false },
            { tag: "SuperFocusSelection", mode: mode.SuperFocusSelection, expected: true },
            { tag: "DustRemoval", mode: mode.DustRemoval, expected: true },
            { tag: "GanRemoval", mode: mode.GanRemoval, expected: true },
        ]
    }

    function test_masking(data) {
        compare(Rules.isMaskingMode(data.mode), data.expected)
    }

    function test_strokes_data() {
        const subject = { "strokes": [{ "mode": "add" }, { "mode": "add" }, { "mode": "remove" }] }
        const inpaint = [{}, {}]
        const history = { s: [1], t: [1, 2], i: [1, 2, 3] }
        return [
            { tag: "Inpaint counts the Remove list", mode: mode.Inpaint, inpaint: inpaint, subject: subject,
              strokes: 2, history: 3 },
            { tag: "Subject counts the selection", mode: mode.Subject, inpaint: inpaint, subject: subject,
              strokes: 3, history: 1 },
            { tag: "Text keeps its own history", mode: mode.Text, inpaint: inpaint, subject: subject,
              strokes: 3, history: 2 },
            { tag: "dust counts the selection, no history", mode: mode.DustRemoval, inpaint: inpaint,
              subject: subject, strokes: 3, history: 0 },
            { tag: "healing has no history", mode: mode.GanRemoval, inpaint: inpaint, subject: subject,
              strokes: 3, history: 0 },
            { tag: "generative selection has no history", mode: mode.SuperFocusSelection, inpaint: inpaint,
              subject: subject, strokes: 3, history: 0 },
            { tag: "no strokes list", mode: mode.None, inpaint: inpaint, subject: {}, strokes: 0, history: 0 },
            { tag: "no subject settings", mode: mode.Subject, inpaint: null, subject: undefined,
              strokes: 0, history: 1 },
            { tag: "Inpaint without a list", mode: mode.Inpaint, inpaint: undefined, subject: subject,
              strokes: 0, history: 3 },
        ].map(row => Object.assign(row, { histories: history }))
    }

    function test_strokes(data) {
        compare(Rules.numStrokes(data.mode, data.inpaint, data.subject), data.strokes)
        compare(Rules.numStrokesHistory(data.mode, data.histories.s, data.histories.t, data.histories.i),
                data.history)
    }

    function test_emptyMask_data() {
        return [
            { tag: "no analysis", problems: {}, subject: { "strokes": [{ "mode": "add" }] }, expected: true },
            { tag: "ratio null", problems: { "salientRatio": null }, subject: {}, expected: true },
            { tag: "no record", problems: undefined, subject: {}, expected: true },
            { tag: "ratio 0, no strokes", problems: { "salientRatio": 0 }, subject: { "strokes": [] },
              expected: true },
            { tag: "ratio 0 with a stroke", problems: { "salientRatio": 0 },
              subject: { "strokes": [{ "mode": "add" }] }, expected: false },
            { tag: "subject found", problems: { "salientRatio": 0.3 }, subject: { "strokes": [] },
              expected: false },
            { tag: "one empty stroke", problems: { "salientRatio": 0.3 },
              subject: { "strokes": [{ "mode": "empty" }] }, expected: true },
            { tag: "empty stroke among others", problems: { "salientRatio": 0.3 },
              subject: { "strokes": [{ "mode": "empty" }, { "mode": "add" }] }, expected: false },
        ]
    }

    function test_emptyMask(data) {
        compare(Rules.emptyMask(data.problems, data.subject), data.expected)
    }

    function test_scaleAndSizes_data() {
        const on = (scale) => ({ "enabled": true, "params": scale === undefined ? {} : { "scale": scale } })
        const off = (scale) => ({ "enabled": false, "params": { "scale": scale } })
        const image = { width: 6000, height: 4000 }
        const crop = { x: 0.1, y: 0.2, width: 0.5, height: 0.25 }
        return [
            { tag: "Enhance scale 2", controls: { "Enhance": on(2) }, input: image, crop: crop, scale: 2,
              cropped: [3000, 1000], output: [6000, 2000] },
            { tag: "Enhance before Brisa", controls: { "Enhance": on(4), "Brisa": on(2) }, input: image,
              crop: crop, scale: 4, cropped: [3000, 1000], output: [12000, 4000] },
            { tag: "Brisa when Enhance is off", controls: { "Enhance": off(4), "Brisa": on(3) }, input: image,
              crop: crop, scale: 3, cropped: [3000, 1000], output: [9000, 3000] },
            { tag: "Enhance without a scale", controls: { "Enhance": on() }, input: image, crop: crop, scale: 1,
              cropped: [3000, 1000], output: [3000, 1000] },
            { tag: "nothing enabled", controls: { "Brisa": off(2) }, input: image, crop: crop, scale: 1,
              cropped: [3000, 1000], output: [3000, 1000] },
            { tag: "no controls", controls: undefined, input: image, crop: crop, scale: 1,
              cropped: [3000, 1000], output: [3000, 1000] },
            { tag: "halves round up", controls: { "Enhance": on(1.5) }, input: { width: 5, height: 3 },
              crop: { x: 0, y: 0, width: 0.5, height: 0.5 }, scale: 1.5, cropped: [3, 2], output: [5, 3] },
        ]
    }

    function test_scaleAndSizes(data) {
        const scale = Rules.currentScale(data.controls)
        compare(scale, data.scale)
        const cropped = Rules.croppedSize(data.input, data.crop)
        compare([cropped.width, cropped.height], data.cropped)
        const output = Rules.outputSize(cropped, scale)
        compare([output.width, output.height], data.output)
    }

    function test_inputFieldFocused_data() {
        return [
            { tag: "text field", dialog: false, item: true, windowItem: false, type: "WTextField_QMLTYPE_3(0x1)",
              expected: true },
            { tag: "text field in an open dialog", dialog: true, item: true, windowItem: false,
              type: "WTextField_QMLTYPE_3(0x1)", expected: false },
            { tag: "no focus item", dialog: false, item: false, windowItem: false, type: "", expected: false },
            { tag: "the window's own items", dialog: false, item: true, windowItem: true,
              type: "QQuickFocusScope(0x1)", expected: false },
            { tag: "list view", dialog: false, item: true, windowItem: false, type: "QQuickListView(0x1)",
              expected: false },
            { tag: "menu", dialog: false, item: true, windowItem: false, type: "WMenu_QMLTYPE_9(0x1)",
              expected: false },
            { tag: "pop-up", dialog: false, item: true, windowItem: false, type: "QQuickPopupItem(0x1)",
              expected: false },
            { tag: "any other item", dialog: false, item: true, windowItem: false, type: "QQuickRectangle(0x1)",
              expected: true },
        ]
    }

    function test_inputFieldFocused(data) {
        compare(Rules.inputFieldFocused(data.dialog, data.item, data.windowItem, data.type), data.expected)
    }

    function test_allowExit_data() {
        return [
            { tag: "no image", open: false, shown: false, behavior: "ask", plugin: true, expected: true },
            { tag: "image, asking", open: true, shown: false, behavior: "ask", plugin: false, expected: false },
            { tag: "image, confirmed", open: true, shown: true, behavior: "ask", plugin: true, expected: true },
            { tag: "image, always save", open: true, shown: false, behavior: "always", plugin: false,
              expected: true },
            { tag: "image, never save", open: true, shown: false, behavior: "never", plugin: false,
              expected: true },
            { tag: "plug-in asks whatever the setting", open: true, shown: false, behavior: "never", plugin: true,
              expected: false },
        ]
    }

    function test_allowExit(data) {
        compare(Rules.allowExit(data.open, data.shown, data.behavior, data.plugin), data.expected)
    }

    function test_keyFlag_data() {
        return [
            { tag: "Control", key: Qt.Key_Control, expected: "ctrlHeld" },
            { tag: "Shift", key: Qt.Key_Shift, expected: "shiftHeld" },
            { tag: "Alt", key: Qt.Key_Alt, expected: "altHeld" },
            { tag: "Space", key: Qt.Key_Space, expected: "spaceHeld" },
            { tag: "Backslash", key: Qt.Key_Backslash, expected: "slashHeld" },
            { tag: "slash is not backslash", key: Qt.Key_Slash, expected: "" },
            { tag: "H", key: Qt.Key_H, expected: "hHeld" },
            { tag: "M has its own handling", key: Qt.Key_M, expected: "" },
        ]
    }

    function test_keyFlag(data) {
        compare(Rules.keyFlag(data.key), data.expected)
    }

    function test_showFacesOnMask_data() {
        return [
            { tag: "faces, no card", mode: mode.None, problems: { "faceCount": 2 }, expected: true },
            { tag: "no faces", mode: mode.None, problems: { "faceCount": 0 }, expected: false },
            { tag: "not analysed", mode: mode.None, problems: { "faceCount": null }, expected: false },
            { tag: "no record", mode: mode.None, problems: {}, expected: false },
            { tag: "card open", mode: mode.Subject, problems: { "faceCount": 2 }, expected: false },
        ]
    }

    function test_showFacesOnMask(data) {
        compare(Rules.showFacesOnMask(data.mode, data.problems), data.expected)
    }

    function test_navigation_data() {
        return [
            { tag: "none open", index: -1, count: 0, next: false, prev: false },
            { tag: "one open", index: 0, count: 1, next: false, prev: false },
            { tag: "first of three", index: 0, count: 3, next: true, prev: false },
            { tag: "middle of three", index: 1, count: 3, next: true, prev: true },
            { tag: "last of three", index: 2, count: 3, next: false, prev: true },
        ]
    }

    function test_navigation(data) {
        compare(Rules.hasNextImage(data.index, data.count), data.next)
        compare(Rules.hasPrevImage(data.index), data.prev)
    }

    function test_canApplyEdits_data() {
        // image, input focused, export dialog, card open, exporting, generative render up
        return [
            { tag: "image, nothing else", args: [true, false, false, false, false, false], expected: true },
            { tag: "no image", args: [false, false, false, false, false, false], expected: false },
            { tag: "text input focused", args: [true, true, false, true, false, false], expected: false },
            { tag: "export dialog, not exporting", args: [true, false, true, false, false, false], expected: true },
            { tag: "export dialog, exporting", args: [true, false, true, false, true, false], expected: false },
            { tag: "card open, dialog hidden, exporting", args: [true, false, false, true, true, false],
              expected: true },
            { tag: "generative render up", args: [true, false, false, true, false, true], expected: false },
        ]
    }

    function test_canApplyEdits(data) {
        compare(Rules.canApplyEdits.apply(null, data.args), data.expected)
    }

    function test_canCancelEdits_data() {
        // image, input focused, export dialog, card open, expanded filter
        return [
            { tag: "nothing to leave", args: [true, false, false, false, false], expected: false },
            { tag: "export dialog", args: [true, false, true, false, false], expected: true },
            { tag: "card open", args: [true, false, false, true, false], expected: true },
            { tag: "expanded filter", args: [true, false, false, false, true], expected: true },
            { tag: "text input focused", args: [true, true, true, true, true], expected: false },
            { tag: "no image", args: [false, false, true, true, true], expected: false },
        ]
    }

    function test_canCancelEdits(data) {
        compare(Rules.canCancelEdits.apply(null, data.args), data.expected)
    }

    function test_host_data() {
        return [
            { tag: "filter", type: "PSFilter", expected: true },
            { tag: "automate", type: "PSAutomate", expected: true },
            { tag: "other host", type: "Lightroom", expected: false },
            { tag: "none", type: "", expected: false },
        ]
    }

    function test_host(data) {
        compare(Rules.isPSPlugin(data.type), data.expected)
    }

    function test_autopilotSteps_data() {
        return [
            { tag: "defaults", face: "subject", subject: "Auto", expected: ["params", "final", "faces", "subject"] },
            { tag: "no faces", face: "none", subject: "Auto", expected: ["params", "final", "subject"] },
            { tag: "no subject", face: "subject", subject: "none", expected: ["params", "final", "faces"] },
            { tag: "neither", face: "none", subject: "none", expected: ["params", "final"] },
        ]
    }

    function test_autopilotSteps(data) {
        compare(Rules.autopilotSteps(data.face, data.subject), data.expected)
    }

    function test_userName() {
        compare(Rules.userName("Ada", "Lovelace"), "Ada Lovelace")
        compare(Rules.userName("", ""), " ")
    }
}
