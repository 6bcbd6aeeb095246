import QtQuick
import QtTest
import pictora

// The brush cards' rules: modes, the stroke list and its redo stack, the
// size and feathering steps, the shown selection model and the Remove passes.
TestCase {
    name: "BrushRules"

    function test_modes_data() {
        return [
            { tag: "basic-add", mode: "basic-add", type: "regular", dir: "add", toggled: "basic-sub",
              next: "basic-add-select", prepare: "encoder", onShow: "" },
            { tag: "basic-sub", mode: "basic-sub", type: "regular", dir: "sub", toggled: "basic-add",
              next: "basic-sub-select", prepare: "encoder", onShow: "" },
            { tag: "basic-add-select", mode: "basic-add-select", type: "object", dir: "add", toggled: "basic-sub-select",
              next: "add", prepare: "superpixels", onShow: "encoder" },
            { tag: "basic-sub-select", mode: "basic-sub-select", type: "object", dir: "sub", toggled: "basic-add-select",
              next: "sub", prepare: "superpixels", onShow: "encoder" },
            { tag: "add", mode: "add", type: "superpixel", dir: "add", toggled: "sub",
              next: "basic-add", prepare: "", onShow: "superpixels" },
            { tag: "sub", mode: "sub", type: "superpixel", dir: "sub", toggled: "add",
              next: "basic-sub", prepare: "", onShow: "superpixels" }
        ]
    }

    function test_modes(data) {
        compare(BrushRules.brushType(data.mode), data.type)
        compare(BrushRules.direction(data.mode), data.dir)
        compare(BrushRules.modeOf(data.type, data.dir), data.mode)
        compare(BrushRules.toggled(data.mode), data.toggled)
        compare(BrushRules.nextType(data.mode), { "mode": data.next, "prepare": data.prepare })
        compare(BrushRules.preparationOnShow(data.mode), data.onShow)
        compare(BrushRules.brushTypes[BrushRules.typeIndex(data.mode)].type, data.type)
    }

    function test_tileChoice_data() {
        return [
            { tag: "current tile", mode: "basic-add", type: "regular", expected: null },
            { tag: "Super-pixel keeps remove", mode: "basic-sub", type: "superpixel",
              expected: { "mode": "sub", "aiBrush": true, "prepare": "superpixels" } },
            { tag: "Object asks for the encoder", mode: "add", type: "object",
              expected: { "mode": "basic-add-select", "aiBrush": false, "prepare": "encoder" } },
            { tag: "Regular prepares nothing", mode: "basic-sub-select", type: "regular",
              expected: { "mode": "basic-sub", "aiBrush": false, "prepare": "" } }
        ]
    }

    function test_tileChoice(data) {
        compare(BrushRules.tileChoice(data.mode, data.type), data.expected)
    }

    function test_grainSteps_data() {
        return [
            { tag: "Small back", grain: 0.5, delta: -1, expected: null },
            { tag: "Small on", grain: 0.5, delta: 1, expected: 0.25 },
            { tag: "Medium back", grain: 0.25, delta: -1, expected: 0.5 },
            { tag: "Medium on", grain: 0.25, delta: 1, expected: 0.125 },
            { tag: "Large on", grain: 0.125, delta: 1, expected: null },
            { tag: "off the row", grain: 0.3, delta: 1, expected: null }
        ]
    }

    function test_grainSteps(data) {
        compare(BrushRules.steppedGrain(data.grain, data.delta), data.expected)
    }

    // Undo, then a new stroke, then redo: the new stroke, then the undone one.
    function test_undoPaintRedo() {
        let step = BrushRules.undone([{ "id": "a" }, { "id": "b" }], [])
        compare(step, { "strokes": [{ "id": "a" }], "history": [{ "id": "b" }] })
        const painted = step.strokes.concat([{ "id": "c" }])
        step = BrushRules.redone(painted, step.history)
        compare(step, { "strokes": [{ "id": "a" }, { "id": "c" }, { "id": "b" }], "history": [] })
        compare(BrushRules.undone([], [{ "id": "x" }]), null)
        compare(BrushRules.redone([{ "id": "x" }], []), null)
    }

    // Clearing puts the strokes on the stack so that redo, redo brings back
    // the first, then the second.
    function test_clearThenRedo() {
        let step = BrushRules.cleared([{ "id": "a" }, { "id": "b" }], [{ "id": "old" }])
        compare(step.strokes, [])
        step = BrushRules.redone(step.strokes, step.history)
        compare(step.strokes, [{ "id": "a" }])
        step = BrushRules.redone(step.strokes, step.history)
        compare(step.strokes, [{ "id": "a" }, { "id": "b" }])
        compare(step.history, [{ "id": "old" }])
    }

    function test_placeholder() {
        compare(BrushRules.placeholderStroke("sub", 0.125), { "mode": "sub", "grain": 0.125, "indices": [] })
    }

    function test_pixelSteps_data() {
        return [
            { tag: "349", p: 349, down: 200, up: 400 },
            { tag: "350", p: 350, down: 300, up: 400 },
            { tag: "300", p: 300, down: 200, up: 400 },
            { tag: "200", p: 200, down: 190, up: 210 },
            { tag: "104", p: 104, down: 90, up: 110 },
            { tag: "12", p: 12, down: 5, up: 15 },
            { tag: "10", p: 10, down: 5, up: 15 },
            { tag: "9", p: 9, down: 7, up: 11 },
            { tag: "1", p: 1, down: -1, up: 3 },
            { tag: "below 1", p: 0.5, down: 0.5, up: 0.5 }
        ]
    }

    function test_pixelSteps(data) {
        compare(BrushRules.pixelsDown(data.p), data.down)
        compare(BrushRules.pixelsUp(data.p), data.up)
    }

    function test_clampUnits() {
        compare(BrushRules.clampUnits(-3), 0.5)
        compare(BrushRules.clampUnits(47.28), 47.28)
        compare(BrushRules.clampUnits(120), 100)
    }

    function test_feathering_data() {
        return [
            { tag: "0.1", f: 0.1, down: 0.09, up: 0.15 },
            { tag: "0.23", f: 0.23, down: 0.2, up: 0.25 },
            { tag: "0.25", f: 0.25, down: 0.2, up: 0.3 },
            { tag: "0.11", f: 0.11, down: 0.1, up: 0.15 },
            { tag: "0.09", f: 0.09, down: 0.08, up: 0.1 },
            { tag: "1", f: 1, down: 0.95, up: 1 },
            { tag: "0", f: 0, down: 0, up: 0.01 }
        ]
    }

    function test_feathering(data) {
        compare(BrushRules.featherDown(data.f), data.down)
        compare(BrushRules.featherUp(data.f), data.up)
    }

    function test_shownModel_data() {
        return [
            { tag: "no stroke list", settings: { "model": "Sky" }, expected: "All" },
            { tag: "nothing at all", settings: undefined, expected: "All" },
            { tag: "strokes whatever the model", settings: { "model": "Subject", "strokes": [{ "mode": "add" }] },
              expected: "Custom" },
            { tag: "stored model", settings: { "model": "Subject", "strokes": [] }, expected: "Subject" },
            { tag: "cleared", settings: { "model": "none", "strokes": [] }, expected: "Custom" },
            { tag: "unknown model", settings: { "model": "Water", "strokes": [] }, expected: "" }
        ]
    }

    function test_shownModel(data) {
        const index = BrushRules.shownModel(data.settings)
        compare(index >= 0 ? BrushRules.selectionModels[index].text : "", data.expected)
    }

    function test_applyNumber_data() {
        const pass = { "strokes": [], "steps": 16.5, "seed": 1 }
        return [
            { tag: "fresh", params: {}, expected: 1 },
            { tag: "no params", params: undefined, expected: 1 },
            { tag: "three passes", params: { "apply1": pass, "apply2": pass, "apply3": pass }, expected: 4 },
            { tag: "a gap", params: { "apply1": pass, "apply3": pass }, expected: 2 },
            { tag: "an empty pass", params: { "apply1": {}, "apply2": pass }, expected: 1 }
        ]
    }

    function test_applyNumber(data) {
        compare(BrushRules.currentApplyNumber(data.params), data.expected)
    }

    function test_stepOptions() {
        compare(BrushRules.stepOptions(false).map(row => row.value), [9.7, 16.5, 25])
        compare(BrushRules.stepOptions(true).map(row => row.value), [15.8, 31, 50])
        compare(BrushRules.stepOptions(false).map(row => row.text), ["Speed", "Balanced", "Quality"])
    }

    function test_passesToDrop_data() {
        return [
            { tag: "passes made since", params: { "apply1": 1, "apply2": 2, "strength": 3 }, snapshot: { "apply1": 1 },
              expected: ["apply2"] },
            { tag: "nothing new", params: { "apply1": 1 }, snapshot: { "apply1": 1, "apply2": 2 }, expected: [] },
            { tag: "empty snapshot", params: { "apply1": 1, "apply12": 2 }, snapshot: undefined,
              expected: ["apply1", "apply12"] }
        ]
    }

    function test_passesToDrop(data) {
        compare(BrushRules.passesToDrop(data.params, data.snapshot).sort(), data.expected)
    }

    function test_largeInput_data() {
        return [
            { tag: "2001 wide", box: Qt.rect(0, 0, 2001, 100), expected: true },
            { tag: "2001 high", box: Qt.rect(0, 0, 100, 2001), expected: true },
            { tag: "2000 square", box: Qt.rect(0, 0, 2000, 2000), expected: false },
            { tag: "none", box: null, expected: false }
        ]
    }

    function test_largeInput(data) {
        compare(BrushRules.isLargeInput(data.box), data.expected)
    }

    function test_removeEventOs() {
        compare(BrushRules.removeEventOs(false, "6.1"), "Linux 6.1")
        compare(BrushRules.removeEventOs(true, "14.2"), "MacOS 14.2")
    }
}
