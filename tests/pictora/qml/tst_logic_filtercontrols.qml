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

    // ---- Recover faces --------------------------------------------------------

    function test_faceLists_data() {
        return [
            { tag: "ids sorted as text", auto: { "highConfidenceFaces": [10, 2, 1] },
              problems: { "autoFaces": [2], "subjectFaces": [10, 1] }, params: { "selectedFaces": [2, 10] },
              high: [1, 10, 2], low: [2], subject: [1, 10], selected: [10, 2] },
            { tag: "only confident faces count", auto: { "highConfidenceFaces": [0, 1] },
              problems: { "autoFaces": [1, 3], "subjectFaces": [3] }, params: {},
              high: [0, 1], low: [1], subject: [], selected: [] },
            { tag: "no analysis", auto: {}, problems: undefined, params: { "selectedFaces": [4] },
              high: [], low: [], subject: [], selected: [4] }
        ]
    }

    function test_faceLists(data) {
        const lists = Rules.faceLists(data.auto, data.problems, data.params)
        compare(lists.high, data.high)
        compare(lists.low, data.low)
        compare(lists.subject, data.subject)
        compare(lists.selected, data.selected)
    }

    function test_faceChoice_data() {
        const lists = { high: [0, 1, 2], low: [2], subject: [1], selected: [0, 2] }
        return [
            { tag: "all", row: 0, lists: lists, choice: { option: "all", faces: [0, 1, 2] } },
            { tag: "low quality", row: 1, lists: lists, choice: { option: "auto", faces: [2] } },
            { tag: "in subject", row: 2, lists: lists, choice: { option: "subject", faces: [1] } },
            { tag: "custom keeps the faces", row: 3, lists: lists, choice: { option: "custom", faces: null } },
            { tag: "none", row: 4, lists: lists, choice: { option: "none", faces: [] } },
            { tag: "same faces as text are not written", row: 0,
              lists: { high: [1, 10], low: [], subject: [], selected: ["1", "10"] }, choice: { option: "all", faces: null } },
            { tag: "no row", row: -1, lists: lists, choice: null }
        ]
    }

    function test_faceChoice(data) {
        compare(Rules.faceChoice(data.row, data.lists), data.choice)
    }

    function test_faceRow_data() {
        return [
            { tag: "subject", option: "subject", row: 2 },
            { tag: "none", option: "none", row: 4 },
            { tag: "unknown shows all", option: "every", row: 0 }
        ]
    }

    function test_faceRow(data) {
        compare(Rules.faceRow(data.option), data.row)
    }

    function test_faceParts_data() {
        return [
            { tag: "the filter's own", params: { "faceParts": ["necks"] }, setting: ["hair", "necks"], parts: ["necks"] },
            { tag: "the setting's", params: {}, setting: ["hair"], parts: ["hair"] },
            { tag: "neither", params: {}, setting: undefined, parts: ["hair", "necks"] }
        ]
    }

    function test_faceParts(data) {
        compare(Rules.faceParts(data.params, data.setting), data.parts)
    }

    function test_facePartsToggled_data() {
        return [
            { tag: "neck off", parts: ["hair", "necks"], part: "necks", on: false, next: ["hair"] },
            { tag: "hair on goes last", parts: ["necks"], part: "hair", on: true, next: ["necks", "hair"] },
            { tag: "following on", parts: ["hair"], part: "hair", on: true, next: null },
            { tag: "following off", parts: ["hair"], part: "necks", on: false, next: null }
        ]
    }

    function test_facePartsToggled(data) {
        compare(Rules.facePartsToggled(data.parts, data.part, data.on), data.next)
    }

    function test_faceKeyWritable_data() {
        return [
            { tag: "face filter, new value", category: "Face Recovery", stored: 0, value: 1, write: true },
            { tag: "face filter, stored value", category: "Face Recovery", stored: 1, value: 1, write: false },
            { tag: "face filter, same list", category: "Face Recovery", stored: ["hair"], value: ["hair"], write: false },
            { tag: "another filter", category: "Denoise", stored: 0, value: 1, write: false },
            { tag: "upscale following", category: "Enhance", stored: 0, value: 0, write: false }
        ]
    }

    function test_faceKeyWritable(data) {
        compare(Rules.faceKeyWritable(data.category, data.stored, data.value), data.write)
    }

    function test_faceVersionWrites_data() {
        return [
            { tag: "v1 resets creativity", version: 1, tile: 1,
              writes: [{ key: "version", value: 1 }, { key: "creativity", value: 0 }] },
            { tag: "v2 takes the tile", version: 2, tile: 1,
              writes: [{ key: "version", value: 2 }, { key: "creativity", value: 1 }] }
        ]
    }

    function test_faceVersionWrites(data) {
        compare(Rules.faceVersionWrites(data.version, data.tile), data.writes)
    }

    function test_faceSubjectNotice_data() {
        const none = { high: [0], low: [], subject: [], selected: [] }
        return [
            { tag: "no subject, no selection", lists: none, settings: { "model": "none", "strokes": [] }, shown: true },
            { tag: "one clearing stroke", lists: none, settings: { "model": "none", "strokes": [{ "mode": "empty" }] },
              shown: true },
            { tag: "a drawn stroke", lists: none, settings: { "model": "none", "strokes": [{ "mode": "add" }] },
              shown: false },
            { tag: "a selection model", lists: none, settings: { "model": "Subject", "strokes": [] }, shown: false },
            { tag: "a face in the subject", lists: { high: [0], low: [], subject: [0], selected: [] },
              settings: { "model": "none" }, shown: false }
        ]
    }

    function test_faceSubjectNotice(data) {
        compare(Rules.faceSubjectNoticeShown(data.lists, data.settings), data.shown)
    }

    function test_noFaceReport_data() {
        return [
            { tag: "none found in the input", input: "a", uid: "a", report: { "faceCount": 0 }, off: true },
            { tag: "faces found", input: "a", uid: "a", report: { "faceCount": 2 }, off: false },
            { tag: "another image", input: "a", uid: "b", report: { "faceCount": 0 }, off: false },
            { tag: "no count", input: "a", uid: "a", report: {}, off: false },
            { tag: "no input", input: undefined, uid: "a", report: { "faceCount": 0 }, off: false }
        ]
    }

    function test_noFaceReport(data) {
        compare(Rules.noFaceReport(data.input, data.uid, data.report), data.off)
    }

    // ---- Preserve text -----------------------------------------------------------

    function test_textStrengthKey_data() {
        return [
            { tag: "low resolution", model: "Text Refine", key: "param2_normal" },
            { tag: "noisy", model: "Text Refine Noisy", key: "param2_noisy" },
            { tag: "blurry", model: "Text Refine Blurry", key: "param2_blurry" },
            { tag: "another model", model: "Text Something", key: "param2_noisy" }
        ]
    }

    function test_textStrengthKey(data) {
        compare(Rules.textStrengthKey(data.model), data.key)
    }

    function test_textSelectionRow_data() {
        return [
            { tag: "no strokes", settings: { "model": "Text Recovery" }, row: 0 },
            { tag: "text", settings: { "model": "Text Recovery", "strokes": [] }, row: 1 },
            { tag: "drawn", settings: { "model": "Text Recovery", "strokes": [[1]] }, row: 2 },
            { tag: "unknown", settings: { "model": "Sky", "strokes": [] }, row: -1 }
        ]
    }

    function test_textSelectionRow(data) {
        compare(Rules.subjectRow(data.settings, Rules.textSelectionRows), data.row)
        // "Custom" is never written by a row change.
        compare(Rules.subjectWrite(2, data.settings, Rules.textSelectionRows), null)
    }

    // ---- Upscale ----------------------------------------------------------------------

    function test_upscaleLimits_data() {
        return [
            { tag: "8000x6000", w: 8000, h: 6000, max: 4, maxW: 32000, maxH: 24000 },
            { tag: "6000x4000", w: 6000, h: 4000, max: 5.333, maxW: 31998, maxH: 21332 },
            { tag: "6000x4000 automation", w: 6000, h: 4000, automation: true, max: 5, maxW: 30000, maxH: 20000 },
            { tag: "8000x6000 Lightroom", w: 8000, h: 6000, plugin: "Lightroom Classic", max: 3.266, maxW: 26128,
              maxH: 19596 },
            { tag: "12000x9000 passes by 3", w: 12000, h: 9000, max: 2.667, maxW: 32003, maxH: 24003 },
            { tag: "100x100 held to 6x", w: 100, h: 100, max: 6, maxW: 600, maxH: 600 },
            { tag: "5000x4000", w: 5000, h: 4000, max: 6, maxW: 30000, maxH: 24000 },
            { tag: "empty crop", w: 0, h: 0, max: 1, maxW: 0, maxH: 0 },
            { tag: "empty crop in Lightroom", w: 0, h: 100, plugin: "Lightroom", max: 6, maxW: 0, maxH: 600 }
        ]
    }

    function test_upscaleLimits(data) {
        const limits = Rules.upscaleLimits(data.w, data.h, data.plugin ?? "", data.automation === true, 32000, 0.2)
        compare(limits.maxScale, data.max)
        compare(limits.maxWidth, data.maxW)
        compare(limits.maxHeight, data.maxH)
        compare(limits.minScale, 0.2)
    }

    function test_upscaleMinSize() {
        const limits = Rules.upscaleLimits(1001, 10, "", false, 32000, 0.2)
        compare(limits.minWidth, 200)
        compare(limits.minHeight, 2)
    }

    function test_upscaleFit_data() {
        const limits = Rules.upscaleLimits(2000, 1000, "", false, 32000, 0.2)
        const large = Rules.upscaleLimits(200000, 10, "", false, 32000, 0.2)
        return [
            { tag: "scale 2", scale: 2, mode: "scale", w: 2000, h: 1000, limits: limits,
              fit: { "scale": 2, "width": 4000, "height": 2000, "mode": "scale" } },
            { tag: "held to the largest", scale: 50, mode: "width", w: 2000, h: 1000, limits: limits,
              fit: { "scale": 6, "width": 12000, "height": 6000, "mode": "width" } },
            { tag: "held to the smallest", scale: 0.01, mode: "scale", w: 2000, h: 1000, limits: limits,
              fit: { "scale": 0.2, "width": 400, "height": 200, "mode": "scale" } },
            { tag: "not rounded", scale: 1.2345, mode: "scale", w: 2000, h: 1000, limits: limits,
              fit: { "scale": 1.2345, "width": 2469, "height": 1234.5, "mode": "scale" } },
            { tag: "largest below smallest", scale: 3, mode: "scale", w: 200000, h: 10, limits: large,
              fit: { "scale": 0.2, "width": 32000, "height": 1, "mode": "scale" } }
        ]
    }

    function test_upscaleFit(data) {
        const fit = Rules.upscaleFit(data.scale, data.mode, data.w, data.h, data.limits)
        for (const key in data.fit) {
            if (typeof data.fit[key] === "number")
                fuzzyCompare(fit[key], data.fit[key], 1e-9, key)
            else
                compare(fit[key], data.fit[key], key)
        }
    }

    function test_upscaleFitStored_data() {
        return [
            { tag: "by width", params: { "mode": "width", "width": 3000, "scale": 1 },
              fit: { "scale": 1.5, "width": 3000, "height": 1500, "mode": "width", "resolution": 72, "resolutionUnit": 1 } },
            { tag: "by height", params: { "mode": "height", "height": 500, "resolution": 300, "resolutionUnit": 2 },
              fit: { "scale": 0.5, "width": 1000, "height": 500, "mode": "height", "resolution": 300, "resolutionUnit": 2 } },
            { tag: "nothing stored", params: {},
              fit: { "scale": 1, "width": 2000, "height": 1000, "mode": "scale", "resolution": 72, "resolutionUnit": 1 } }
        ]
    }

    function test_upscaleFitStored(data) {
        const limits = Rules.upscaleLimits(2000, 1000, "", false, 32000, 0.2)
        compare(Rules.upscaleFitStored(data.params, 2000, 1000, limits, 1), data.fit)
    }

    function test_convertResolution_data() {
        return [
            { tag: "cm to in", resolution: 10, from: 3, to: 2, result: 25.4 },
            { tag: "in to cm", resolution: 25.4, from: 2, to: 3, result: 10 },
            { tag: "cm to px", resolution: 10, from: 3, to: 1, result: null },
            { tag: "px to in", resolution: 10, from: 1, to: 2, result: null }
        ]
    }

    function test_convertResolution(data) {
        const result = Rules.convertResolution(data.resolution, data.from, data.to)
        if (data.result === null)
            compare(result, null)
        else
            fuzzyCompare(result, data.result, 1e-9)
    }

    function test_unitDisplay_data() {
        return [
            { tag: "pixels", unit: 1, text: "PX", decimals: 0, bound: 31998, scale: 1, shown: 31998 },
            { tag: "inches", unit: 2, text: "IN", decimals: 2, bound: 1000, scale: 300, shown: 3.33 },
            { tag: "centimetres", unit: 3, text: "CM", decimals: 2, bound: 1000, scale: 118.11, shown: 8.47 }
        ]
    }

    function test_unitDisplay(data) {
        compare(Rules.unitText(data.unit), data.text)
        compare(Rules.unitDecimals(data.unit), data.decimals)
        compare(Rules.unitBound(data.bound, data.scale, data.decimals), data.shown)
    }

    function test_upscaleTarget_data() {
        return [
            { tag: "first Enhance", order: ["Denoise", "Enhance", "Enhance 2"],
              controls: { "Denoise": { category: "Denoise" }, "Enhance": { category: "Enhance" },
                          "Enhance 2": { category: "Enhance" } }, target: "Enhance" },
            { tag: "rendered in the cloud", order: ["Enhance"],
              controls: { "Enhance": { category: "Cloud", model: "StandardMax" } }, target: "Enhance" },
            { tag: "another cloud render", order: ["Vozid Udizi"],
              controls: { "Vozid Udizi": { category: "Cloud", model: "SuperFocusV1" } }, target: "" },
            { tag: "a Brisa filter first", order: ["Brisa", "Enhance"],
              controls: { "Brisa": { category: "Enhance", model: "irwn" }, "Enhance": { category: "Enhance" } },
              target: "Enhance" },
            { tag: "only Brisa", order: ["Brisa"], controls: { "Brisa": { category: "Enhance", model: "irwn" } },
              target: "" },
            { tag: "a name of the order not in the map", order: ["Gone"], controls: {}, target: "" }
        ]
    }

    function test_upscaleTarget(data) {
        compare(Rules.upscaleTarget(data.order, data.controls), data.target)
    }

    function test_scaleCell_data() {
        return [
            { tag: "1", scale: 1, cell: 0 }, { tag: "2", scale: 2, cell: 1 }, { tag: "4", scale: 4, cell: 2 },
            { tag: "5.333", scale: 5.333, cell: 3 }, { tag: "near 2", scale: 2.0001, cell: 3 }
        ]
    }

    function test_scaleCell(data) {
        compare(Rules.scaleCell(data.scale), data.cell)
    }

    function test_standardMaxOffered_data() {
        return [
            { tag: "offered", allow: true, features: {}, arm: false, offered: true, rows: 7 },
            { tag: "not allowed", allow: false, features: {}, arm: false, offered: false, rows: 6 },
            { tag: "account without", allow: true, features: { "genai": false }, arm: false, offered: false, rows: 6 },
            { tag: "Windows on Arm", allow: true, features: { "genai": true }, arm: true, offered: false, rows: 6 }
        ]
    }

    function test_standardMaxOffered(data) {
        const offered = Rules.standardMaxOffered(data.allow, data.features, data.arm)
        compare(offered, data.offered)
        compare(Rules.upscaleModelRows(offered, "MAX").length, data.rows)
        compare(Rules.upscaleTip(offered, word => "<b>" + word + "</b>").indexOf("Dudiradi ZER") >= 0, data.offered)
    }

    function test_standardMaxSteps_data() {
        const open = { loader: "active", value: true }
        return [
            { tag: "cloud not allowed", allow: false, option: "cloud", pixels: 1, rendered: false, last: "local",
              steps: [{ key: "strength", value: 1 }, { loader: "skipProcessSelection", value: true },
                      { key: "enabled", value: true }, open] },
            { tag: "ask every time", allow: true, option: "", pixels: 1, rendered: false, last: "local",
              steps: [{ key: "strength", value: 1 }, { key: "enabled", value: false },
                      { loader: "skipProcessSelection", value: false }, open] },
            { tag: "cloud, 6000x4000 asks", allow: true, option: "cloud", pixels: 24000000, rendered: false,
              last: "local",
              steps: [{ key: "strength", value: 1 }, { key: "enabled", value: false },
                      { loader: "skipProcessSelection", value: false }, open] },
            { tag: "cloud, smaller", allow: true, option: "cloud", pixels: 23999999, rendered: false, last: "local",
              steps: [{ key: "strength", value: 1 }, { loader: "skipProcessSelection", value: true },
                      { model: "StandardMax" }, { key: "category", value: "Cloud" },
                      { key: "lastRenderOption", value: "cloud" }, { key: "process_id", value: "" },
                      { key: "enabled", value: true }, open] },
            { tag: "local", allow: true, option: "local", pixels: 1, rendered: false, last: "cloud",
              steps: [{ key: "strength", value: 1 }, { loader: "skipProcessSelection", value: true },
                      { key: "lastRenderOption", value: "local" }, { key: "enabled", value: true }, open] },
            { tag: "rendered locally, asks", allow: true, option: "", pixels: 1, rendered: true, last: "local",
              steps: [{ key: "strength", value: 1 }, { loader: "skipProcessSelection", value: false }] },
            { tag: "rendered in the cloud, asks", allow: true, option: "", pixels: 1, rendered: true, last: "cloud",
              steps: [{ key: "strength", value: 1 }, { loader: "skipProcessSelection", value: false },
                      { model: "StandardMax" }, { key: "category", value: "Cloud" }] },
            { tag: "an unknown answer", allow: true, option: "later", pixels: 1, rendered: false, last: "local",
              steps: [{ key: "strength", value: 1 }, open] }
        ]
    }

    function test_standardMaxSteps(data) {
        compare(Rules.standardMaxSteps(data.allow, data.option, data.pixels, data.rendered, data.last), data.steps)
    }

    function test_upscaleSuggestion_data() {
        return [
            { tag: "proposed", params: { "param1": 0.234 }, key: "param1", value: 23 },
            { tag: "none", params: {}, key: "param1", value: 1 },
            { tag: "above", params: { "param2": 1.7 }, key: "param2", value: 100 }
        ]
    }

    function test_upscaleSuggestion(data) {
        compare(Rules.upscaleSuggestion(data.params, data.key), data.value)
    }
}
