import QtQuick
import QtTest
import "../../../pictora/logic/FilterControlRules.js" as Rules

TestCase {
    name: "FilterControlRules"

    // A model table in the engine's shape.
    readonly property var info: ({
        "Sharpen": {
            "Sharpen Standard v2": { "gui": { "parameters": { "strength": { "default": 1.0 },
                                                               "std_blur": { "default": 0.01 } } } },
            "Sharpen Standard v2 Portrait": { "gui": { "parameters": { "strength": { "default": 0.8 } } } },
            "Sharpen Refocus": { "gui": { "parameters": { "srf_blur": { "default": 0.01 },
                                                           "srf_noise": { "default": 0.01 } } } }
        }
    })

    function test_shouldWrite_data() {
        return [
            { tag: "stored 0 shown at 1", stored: 0, low: 0.01, high: 1, value: 1, write: false },
            { tag: "stored 1.5 shown at 100", stored: 1.5, low: 0.01, high: 1, value: 100, write: false },
            { tag: "stored 1.5 moved to 99", stored: 1.5, low: 0.01, high: 1, value: 99, write: true },
            { tag: "0.123 shown at 12", stored: 0.123, low: 0, high: 1, value: 12, write: false },
            { tag: "0.003 shown at 1", stored: 0.003, low: 0, high: 1, value: 1, write: true },
            { tag: "0.003 on a 0.01 guard", stored: 0.003, low: 0.01, high: 1, value: 1, write: false },
            { tag: "one step", stored: 0.5, low: 0.01, high: 1, value: 51, write: true },
            { tag: "v1 strength -0.2", stored: -0.2, low: -0.25, high: 0.75, value: -20, write: false },
            { tag: "v1 strength 0.8 at 75", stored: 0.8, low: -0.25, high: 0.75, value: 75, write: false },
            { tag: "less than half a step is no write", stored: 0.504, low: 0, high: 1, value: 50, write: false }
        ]
    }

    function test_shouldWrite(data) {
        compare(Rules.shouldWrite(data.stored, data.low, data.high, data.value), data.write)
    }

    function test_shownValue_data() {
        return [
            { tag: "rounded", stored: 0.123, shown: 12 },
            { tag: "half up", stored: 0.125, shown: 13 },
            { tag: "negative", stored: -0.2, shown: -20 },
            { tag: "beyond", stored: 1.5, shown: 150 }
        ]
    }

    function test_shownValue(data) {
        compare(Rules.shownValue(data.stored), data.shown)
    }

    function test_readParam_data() {
        return [
            { tag: "stored", params: { "std_blur": 0.4 }, key: "std_blur", model: "Sharpen Standard v2", value: 0.4 },
            { tag: "stored zero", params: { "std_blur": 0 }, key: "std_blur", model: "Sharpen Standard v2", value: 0 },
            { tag: "model default", params: {}, key: "strength", model: "Sharpen Standard v2 Portrait", value: 0.8 },
            { tag: "other model's", params: {}, key: "srf_noise", model: "Sharpen Standard v2", value: 0.01 },
            { tag: "undeclared", params: {}, key: "nothing", model: "Sharpen Standard v2", value: 0 }
        ]
    }

    function test_readParam(data) {
        compare(Rules.readParam(data.params, data.key, info, "Sharpen", data.model), data.value)
    }

    function test_suggestion_data() {
        return [
            { tag: "clamped below", auto: {}, key: "k", low: 1, high: 100, value: 1 },
            { tag: "scaled", auto: { "k": 0.456 }, key: "k", low: 1, high: 100, value: 46 },
            { tag: "clamped above", auto: { "k": 0.9 }, key: "k", low: -25, high: 75, value: 75 },
            { tag: "missing lighting strength", auto: {}, key: "k", low: -25, high: 75, value: -25 },
            { tag: "missing colour", auto: {}, key: "k", low: 0, high: 100, value: 0 },
            { tag: "unclamped missing", auto: {}, key: "k", low: undefined, high: undefined, value: -100 },
            { tag: "unclamped", auto: { "k": 1.2 }, key: "k", low: undefined, high: undefined, value: 120 }
        ]
    }

    function test_suggestion(data) {
        compare(Rules.suggestion(data.auto, data.key, data.low, data.high), data.value)
    }

    function test_subjectRow_data() {
        return [
            { tag: "no strokes entry", settings: { "model": "Sky" }, row: 0 },
            { tag: "drawn strokes", settings: { "model": "Sky", "strokes": [{ "x": 1 }] }, row: 6 },
            { tag: "sky", settings: { "model": "Sky", "strokes": [] }, row: 5 },
            { tag: "custom", settings: { "model": "none", "strokes": [] }, row: 6 },
            { tag: "unknown", settings: { "model": "Cars", "strokes": [] }, row: -1 },
            { tag: "nothing", settings: undefined, row: 0 }
        ]
    }

    function test_subjectRow(data) {
        compare(Rules.subjectRow(data.settings), data.row)
    }

    function test_subjectWrite_data() {
        return [
            { tag: "new selection", row: 5, settings: { "model": "All", "strokes": [] },
              write: { "model": "Sky", "strokes": [] } },
            { tag: "stored already", row: 5, settings: { "model": "Sky", "strokes": [] }, write: null },
            { tag: "all without strokes entry", row: 0, settings: { "model": "All" },
              write: { "model": "All", "strokes": [] } },
            { tag: "custom is never followed", row: 6, settings: { "model": "Sky", "strokes": [] }, write: null },
            { tag: "no row", row: -1, settings: {}, write: null }
        ]
    }

    function test_subjectWrite(data) {
        compare(JSON.stringify(Rules.subjectWrite(data.row, data.settings)), JSON.stringify(data.write))
    }

    function test_gridChoice_data() {
        return [
            { tag: "other model", index: 1, stored: "Low Light Zidi", model: "Severe Noise Zidi" },
            { tag: "stored already", index: 0, stored: "Low Light Zidi", model: "" },
            { tag: "no row", index: -1, stored: "Low Light Zidi", model: "" },
            { tag: "past the rows", index: 3, stored: "Low Light Zidi", model: "" }
        ]
    }

    function test_gridChoice(data) {
        compare(Rules.gridChoice(Rules.denoiseRows, data.index, data.stored), data.model)
    }

    function test_denoiseKeys_data() {
        return [
            { tag: "normal", model: "Low Light Zidi", strength: "param1_normalv2", deblur: "param2_normalv2" },
            { tag: "strong", model: "Severe Noise Zidi", strength: "param1_strongv2", deblur: "param2_strongv2" },
            { tag: "extreme", model: "Severe Noise", strength: "param1", deblur: "param2" }
        ]
    }

    function test_denoiseKeys(data) {
        const keys = Rules.denoiseKeys(data.model)
        compare(keys.strength, data.strength)
        compare(keys.deblur, data.deblur)
    }

    function test_minorWriteValue_data() {
        return [
            { tag: "shown takes the suggestion", shown: true, suggestion: 35, value: 0.35 },
            { tag: "shown, no suggestion", shown: true, suggestion: -1, value: 0.01 },
            { tag: "hidden", shown: false, suggestion: 35, value: 0 }
        ]
    }

    function test_minorWriteValue(data) {
        compare(Rules.minorWriteValue(data.shown, data.suggestion), data.value)
    }

    function test_raw_data() {
        return [
            { tag: "standard", model: "RAW Standard", strength: "param1_standard", grain: "param3_standard" },
            { tag: "native", model: "RAW Native", strength: "param1_native", grain: "param3_native" },
            { tag: "linear", model: "Linear RAW", strength: "param1_native", grain: "param3_native" }
        ]
    }

    function test_raw(data) {
        compare(Rules.rawKeys(data.model).strength, data.strength)
        compare(Rules.rawKeys(data.model).grain, data.grain)
    }

    function test_rawAutoRow_data() {
        return [
            { tag: "no proposal", model: undefined, row: 0 },
            { tag: "strong", model: "RAW Standard", row: 1 },
            { tag: "linear", model: "Linear RAW", row: -1 }
        ]
    }

    function test_rawAutoRow(data) {
        compare(Rules.rawAutoRow(data.model), data.row)
    }

    function test_sharpenDisplayedType_data() {
        return [
            { tag: "lens", model: "Sharpen Standard", isLens: true, type: "lensblur" },
            { tag: "motion", model: "Sharpen Standard", isLens: false, type: "motionblur" },
            { tag: "motion without flag", model: "Sharpen Standard", isLens: undefined, type: "motionblur" },
            { tag: "missing model", model: undefined, isLens: false, type: "standard" },
            { tag: "strong", model: "Sharpen Strong", isLens: false, type: "strong" },
            { tag: "lens v2", model: "Lens Blur v2", isLens: true, type: "lensblurv2" },
            { tag: "animals", model: "Sharpen Standard v2 Animals", isLens: false, type: "animal" },
            { tag: "unknown", model: "Sharpen Future", isLens: false, type: "motionblur" }
        ]
    }

    function test_sharpenDisplayedType(data) {
        compare(Rules.sharpenDisplayedType(data.model, data.isLens), data.type)
    }

    function test_sharpenAutoType_data() {
        return [
            { tag: "refocus", model: "Sharpen Refocus", enabled: true, visible: true, lens: false, type: "refocus", error: "" },
            { tag: "not enabled", model: "Sharpen Refocus", enabled: undefined, visible: true, lens: false, type: "", error: "" },
            { tag: "hidden", model: "Sharpen Refocus", enabled: true, visible: false, lens: false, type: "", error: "" },
            { tag: "standard by own lens flag", model: "Sharpen Standard", enabled: true, visible: true, lens: true,
              type: "lensblur", error: "" },
            { tag: "animals", model: "Sharpen Standard v2 Animals", enabled: true, visible: true, lens: false, type: "",
              error: "Could not map AP suggested model: 'Sharpen Standard v2 Animals'" },
            { tag: "unknown", model: "X", enabled: true, visible: true, lens: false, type: "",
              error: "Could not map AP suggested model: 'X'" }
        ]
    }

    function test_sharpenAutoType(data) {
        const result = Rules.sharpenAutoType(data.model, data.enabled, data.visible, data.lens)
        compare(result.type, data.type)
        compare(result.error, data.error)
    }

    function test_sharpenTypeWrite_data() {
        return [
            { tag: "stored copies", type: "refocus", params: { "srf_blur": 0.3, "srf_noise": 0.2 },
              write: { "model": "Sharpen Refocus", "param2": 0.3, "param1": 0.2, "isLens": false } },
            { tag: "never stored", type: "refocus", params: {},
              write: { "model": "Sharpen Refocus", "param2": 0.01, "param1": 0.01, "isLens": false } }
        ]
    }

    function test_sharpenTypeWrite(data) {
        compare(Rules.sharpenTypeWrite(data.type, data.params, info), data.write)
    }

    function test_expoChoice_data() {
        const neutral = { lighting: 1, highlight: 1, shadow: 1, adjustColor: false }
        const tuned = { lighting: 1.3, highlight: 0.8, shadow: 1.1, adjustColor: true }
        return [
            { tag: "v1 to v2", previous: "Exposure G", row: 1, current: neutral, strength: 50,
              writes: [{ model: "Color Light General" }, { key: "lighting", value: 1 }, { key: "highlight", value: 1 },
                       { key: "shadow", value: 1 }, { key: "adjustColor", value: false }],
              kept: neutral },
            { tag: "v2 to v1 keeps v2", previous: "Color Light General", row: 0, current: tuned, strength: 40,
              writes: [{ key: "param1", value: 0.4 }, { model: "Exposure G" }], kept: tuned },
            { tag: "v2 to v3 writes v3's", previous: "Color Light General", row: 2, current: tuned, strength: 40,
              writes: [{ model: "Color Light Underexposed" }, { key: "lighting", value: 1 }, { key: "highlight", value: 1 },
                       { key: "shadow", value: 1 }, { key: "adjustColor", value: false }],
              kept: tuned }
        ]
    }

    function test_expoChoice(data) {
        const choice = Rules.expoChoice(data.previous, data.row, data.current, Rules.expoNeutralRecords(), data.strength)
        compare(choice.writes, data.writes)
        compare(choice.records["Color Light General"], data.kept)
        // Back from v1 to v2: the kept values return.
        const back = Rules.expoChoice("Exposure G", 1, data.current, choice.records, 50)
        compare(back.writes[1], { key: "lighting", value: data.kept.lighting })
    }
}
