import QtQuick
import QtTest
import "../../../pictora/logic/TitleBarRules.js" as Rules

TestCase {
    name: "TitleBarRules"

    function test_exportButtonText_data() {
        return [
            { tag: "standalone, none", plugin: false, host: "", n: 0, text: "Export image" },
            { tag: "standalone, one", plugin: false, host: "", n: 1, text: "Export image" },
            { tag: "standalone, three", plugin: false, host: "", n: 3, text: "Export 3 images" },
            { tag: "LrC, one", plugin: true, host: "Adobe Lightroom Classic", n: 1, text: "Export to Adobe LrC" },
            { tag: "LrC, four", plugin: true, host: "Adobe Lightroom Classic", n: 4,
              text: "Export 4 images to Adobe LrC" },
            { tag: "Photoshop, two", plugin: true, host: "Adobe Photoshop", n: 2,
              text: "Export 2 images to Adobe Photoshop" },
            { tag: "Photoshop, one", plugin: true, host: "Adobe Photoshop", n: 1, text: "Export to Adobe Photoshop" }
        ]
    }
    function test_exportButtonText(data) {
        compare(Rules.exportButtonText(data.plugin, data.host, data.n), data.text)
    }

    function test_indicatorChoice_data() {
        return [
            { tag: "idle", s: [false, false, false, 0, false], choice: "" },
            { tag: "update available", s: [false, false, false, 0, true], choice: "update" },
            { tag: "download of unknown size keeps the badge", s: [false, false, true, 0, true], choice: "update" },
            { tag: "download of unknown size, no update", s: [false, false, true, 0, false], choice: "" },
            { tag: "download with a size", s: [false, false, true, 120, true], choice: "progress" },
            { tag: "verifying", s: [false, true, false, 0, true], choice: "progress" },
            { tag: "finished", s: [true, false, false, 0, false], choice: "progress" }
        ]
    }
    function test_indicatorChoice(data) {
        compare(Rules.indicatorChoice(data.s[0], data.s[1], data.s[2], data.s[3], data.s[4]), data.choice)
    }

    function test_titleWidth_data() {
        return [
            { tag: "no tags", w: 1280, raw: false, profile: false, width: 324 },
            { tag: "raw tag", w: 1280, raw: true, profile: false, width: 286 },
            { tag: "raw and profile tags", w: 1280, raw: true, profile: true, width: 206 },
            { tag: "wide window", w: 1920, raw: false, profile: false, width: 644 }
        ]
    }
    function test_titleWidth(data) {
        compare(Rules.titlePreferredWidth(data.w, data.raw, 38, data.profile, 80), data.width)
    }

    function test_titleTip_data() {
        return [
            { tag: "27 characters", length: 27, w: 1280, tip: false },
            { tag: "28 characters", length: 28, w: 1280, tip: true },
            { tag: "28 characters, wide window", length: 28, w: 1920, tip: false },
            { tag: "empty", length: 0, w: 1280, tip: false }
        ]
    }
    function test_titleTip(data) {
        compare(Rules.titleNeedsTip("x".repeat(data.length), data.w), data.tip)
    }

    function test_escaped() {
        compare(Rules.escaped("a<b>c&d.jpg"), "a&lt;b&gt;c&amp;d.jpg")
    }

    function test_applyEditsAction_data() {
        const idle = { "retouching": false, "cropping": false, "editingSubject": false, "editingSuperFocus": false,
                       "exportDialogVisible": false, "inputFocused": false, "exportStatus": "NotStarted" }
        const rows = [
            { tag: "nothing open", s: {}, action: "none" },
            { tag: "removal card", s: { "retouching": true, "exportDialogVisible": true }, action: "accept" },
            { tag: "crop", s: { "cropping": true }, action: "crop" },
            { tag: "subject", s: { "editingSubject": true }, action: "subject" },
            { tag: "vozid udizi", s: { "editingSuperFocus": true }, action: "render" },
            { tag: "export dialog, not started", s: { "exportDialogVisible": true }, action: "start" },
            { tag: "export dialog, paused", s: { "exportDialogVisible": true, "exportStatus": "Paused" },
              action: "resume" },
            { tag: "export dialog, running", s: { "exportDialogVisible": true, "exportStatus": "" }, action: "none" },
            { tag: "return in the prefix field", s: { "exportDialogVisible": true, "inputFocused": true },
              action: "none" },
            { tag: "return in the prefix field, paused", s: { "exportDialogVisible": true, "inputFocused": true,
                                                             "exportStatus": "Paused" }, action: "none" }
        ]
        for (const row of rows)
            row.s = Object.assign({}, idle, row.s)
        return rows
    }
    function test_applyEditsAction(data) {
        compare(Rules.applyEditsAction(data.s), data.action)
    }

    // current, count, shift, strip selection, controller selection.
    function test_arrowStep_data() {
        return [
            { tag: "right: one selected moves along", fwd: true, s: [0, 3, false, [0], [0]],
              result: { "action": "step", "selected": [1] } },
            { tag: "right: nothing selected moves along", fwd: true, s: [0, 3, false, [], []],
              result: { "action": "step", "selected": [1] } },
            { tag: "right: nothing at the last image", fwd: true, s: [2, 3, false, [2], [2]],
              result: { "action": "none" } },
            { tag: "right with shift: the selection grows", fwd: true, s: [0, 3, true, [0], [0]],
              result: { "action": "step", "selected": [0, 1] } },
            { tag: "right: several are cycled", fwd: true, s: [0, 4, false, [0, 2], [0, 2]],
              result: { "action": "goto", "index": 2 } },
            { tag: "right: several wrap to the first", fwd: true, s: [2, 4, false, [0, 2], [0, 2]],
              result: { "action": "goto", "index": 0 } },
            { tag: "right: several, last image", fwd: true, s: [3, 4, false, [1, 3], [1, 3]],
              result: { "action": "none" } },
            { tag: "left: one selected moves along", fwd: false, s: [2, 3, false, [2], [2]],
              result: { "action": "step", "selected": [1] } },
            { tag: "left: nothing at the first image", fwd: false, s: [0, 3, false, [0], [0]],
              result: { "action": "none" } },
            { tag: "left: several wrap to the last", fwd: false, s: [1, 4, false, [1, 3], [1, 3]],
              result: { "action": "goto", "index": 3 } },
            { tag: "left: several are cycled", fwd: false, s: [3, 4, false, [0, 1, 3], [0, 1, 3]],
              result: { "action": "goto", "index": 1 } },
            { tag: "left with shift: the selection grows", fwd: false, s: [2, 3, true, [2], [2]],
              result: { "action": "step", "selected": [2, 1] } }
        ]
    }
    function test_arrowStep(data) {
        compare(Rules.arrowStep(data.fwd, data.s[0], data.s[1], data.s[2], data.s[3], data.s[4]), data.result)
    }

    function test_sizeClass_data() {
        return [
            { tag: "small", w: 4000, h: 2999, cls: 0 },
            { tag: "12 MP", w: 4000, h: 3000, cls: 1 },
            { tag: "just below 24 MP", w: 5999, h: 4000, cls: 1 },
            { tag: "24 MP", w: 6000, h: 4000, cls: 2 }
        ]
    }
    function test_sizeClass(data) {
        compare(Rules.sizeClass(data.w, data.h), data.cls)
    }

    function test_paramKey_data() {
        return [
            { tag: "strong", c: "Sharpen", m: "Sharpen Strong", p: {}, key: "stg_blur" },
            { tag: "standard, lens", c: "Sharpen", m: "Sharpen Standard", p: { "isLens": true }, key: "slens_blur" },
            { tag: "standard, motion", c: "Sharpen", m: "Sharpen Standard", p: { "isLens": false }, key: "smot_blur" },
            { tag: "standard v2", c: "Sharpen", m: "Sharpen Standard v2", p: {}, key: "std_blur" },
            { tag: "natural", c: "Sharpen", m: "Sharpen Natural", p: {}, key: "snat_blur" },
            { tag: "refocus", c: "Sharpen", m: "Sharpen Refocus", p: {}, key: "srf_blur" },
            { tag: "lens blur v2", c: "Sharpen", m: "Lens Blur v2", p: {}, key: "slens2_blur" },
            { tag: "unknown sharpen model", c: "Sharpen", m: "Sharpen Standard v2 Portrait", p: {}, key: "" },
            { tag: "low light", c: "Denoise", m: "Low Light Zidi", p: {}, key: "param1_normalv2" },
            { tag: "severe zidi", c: "Denoise", m: "Severe Noise Zidi", p: {}, key: "param1_strongv2" },
            { tag: "other denoise", c: "Denoise", m: "Severe Noise", p: {}, key: "param1" },
            { tag: "other category", c: "Enhance", m: "Standard V2", p: {}, key: "" }
        ]
    }
    function test_paramKey(data) {
        compare(Rules.paramKey(data.c, data.m, data.p), data.key)
    }

    function test_roundHundredths_data() {
        return [
            { tag: "half up", v: 0.285, r: 0.29 },
            { tag: "below half", v: 0.284, r: 0.28 },
            { tag: "negative half towards +inf", v: -0.125, r: -0.12 },
            { tag: "whole", v: 0.5, r: 0.5 }
        ]
    }
    function test_roundHundredths(data) {
        fuzzyCompare(Rules.roundHundredths(data.v), data.r, 1e-9)
    }

    // ---- The learning step ----

    // A step's inputs: learning on, blur level 1 and noise level 2 of a
    // small image, every model preference "Auto", the default maps empty,
    // and the given changes.
    function step(changes) {
        const s = {
            "enabled": true, "problems": { "auto_blur_level": 1, "auto_noise_level": 2 },
            "inputWidth": 400, "inputHeight": 300, "filterOrder": [], "controls": {},
            "sharpeningModel": "Auto", "denoisingModel": "Auto", "upscalingModel": "Auto",
            "strengths": {}, "models": {}, "presets": {}, "imagesUsed": 5, "imagesUsedForPresets": 2
        }
        for (const key in changes)
            s[key] = changes[key]
        return Rules.personalizationStep(s)
    }

    // One filter of the image with Vureruviz's proposal for it.
    function filterControls(name, category, model, value, proposed, key) {
        const controls = { "autoPilotSettings": {} }
        const params = {}
        params[key] = value
        controls[name] = { "category": category, "model": model, "params": params, "enabled": true }
        if (proposed !== undefined) {
            const p = {}
            p[key] = proposed
            controls.autoPilotSettings[name] = { "category": category, "model": model, "params": p }
        }
        return controls
    }

    function test_learningOffOrNoReport_data() {
        return [
            { tag: "learning off", changes: { "enabled": false } },
            { tag: "no analysis report", changes: { "problems": null } },
            { tag: "an empty report", changes: { "problems": {} } }
        ]
    }
    function test_learningOffOrNoReport(data) {
        const changes = data.changes
        changes.filterOrder = ["Denoise"]
        changes.controls = filterControls("Denoise", "Denoise", "Severe Noise", 0.5, 0.45, "param1")
        compare(step(changes), null)
    }

    function test_strengthOffset_data() {
        const key = "Denoise-2-Severe Noise-param1"
        return [
            { tag: "moved from the default", value: 0.50, proposed: 0.45, old: 0.04, learned: 0.045 },
            { tag: "same as proposed", value: 0.45, proposed: 0.45, old: 0.04, learned: 0.04 },
            { tag: "missing offset starts at 0", value: 0.30, proposed: 0.50, old: undefined, learned: -0.02 },
            { tag: "values rounded first", value: 0.504, proposed: 0.4449, old: 0, learned: 0.006 }
        ]
    }
    function test_strengthOffset(data) {
        const key = "Denoise-2-Severe Noise-param1"
        const strengths = { "Sharpen-1-Sharpen Natural-snat_blur": 0.02 }
        if (data.old !== undefined)
            strengths[key] = data.old
        const learned = step({ "filterOrder": ["Denoise"], "strengths": strengths,
                               "controls": filterControls("Denoise", "Denoise", "Severe Noise",
                                                          data.value, data.proposed, "param1") })
        fuzzyCompare(learned.rollingParamStrengths[key], data.learned, 1e-9)
        compare(learned.rollingParamStrengths["Sharpen-1-Sharpen Natural-snat_blur"], 0.02)
        compare(learned.imagesUsedForPersonalization, 6)
        // The input map is not changed in place.
        compare(strengths[key], data.old)
    }

    function test_strengthKeys_data() {
        return [
            { tag: "sharpen at the blur level", name: "Sharpen", c: "Sharpen", m: "Sharpen Natural", p: "snat_blur",
              key: "Sharpen-1-Sharpen Natural-snat_blur", model: "Sharpen-1-Sharpen Natural" },
            { tag: "standard carries its lens flag", name: "Sharpen", c: "Sharpen", m: "Sharpen Standard",
              p: "smot_blur", key: "Sharpen-1-Sharpen Standardfalse-smot_blur",
              model: "Sharpen-1-Sharpen Standardfalse" },
            { tag: "denoise at the noise level", name: "Denoise", c: "Denoise", m: "Low Light Zidi",
              p: "param1_normalv2", key: "Denoise-2-Low Light Zidi-param1_normalv2",
              model: "Denoise-2-Low Light Zidi" }
        ]
    }
    function test_strengthKeys(data) {
        const learned = step({ "filterOrder": [data.name],
                               "controls": filterControls(data.name, data.c, data.m, 0.6, 0.4, data.p) })
        compare(Object.keys(learned.rollingParamStrengths), [data.key])
        fuzzyCompare(learned.rollingParamStrengths[data.key], 0.02, 1e-9)
        compare(Object.keys(learned.rollingModelSelections), [data.model])
        fuzzyCompare(learned.rollingModelSelections[data.model], 0.01, 1e-9)
    }

    function test_modelBucket_data() {
        return [
            { tag: "a bucket above 1 shared out", before: { "Sharpen-1-Sharpen Natural": 0.59,
                                                            "Sharpen-1-Sharpen Strong": 0.45,
                                                            "Sharpen-2-Sharpen Strong": 0.9 },
              after: { "Sharpen-1-Sharpen Natural": 0.575, "Sharpen-1-Sharpen Strong": 0.425,
                       "Sharpen-2-Sharpen Strong": 0.9 } },
            { tag: "a share stops at 0", before: { "Sharpen-1-Sharpen Natural": 1.2,
                                                   "Sharpen-1-Sharpen Strong": 0.001 },
              after: { "Sharpen-1-Sharpen Natural": 1.1045, "Sharpen-1-Sharpen Strong": 0 } },
            { tag: "a zero share takes no loss", before: { "Sharpen-1-Sharpen Natural": 0.995,
                                                           "Sharpen-1-Sharpen Strong": 0 },
              after: { "Sharpen-1-Sharpen Natural": 1.0, "Sharpen-1-Sharpen Strong": 0 } }
        ]
    }
    function test_modelBucket(data) {
        const learned = step({ "filterOrder": ["Sharpen"], "models": data.before,
                               "controls": filterControls("Sharpen", "Sharpen", "Sharpen Natural", 0.5, 0.5,
                                                          "snat_blur") })
        const models = learned.rollingModelSelections
        compare(Object.keys(models).sort(), Object.keys(data.after).sort())
        for (const key in data.after)
            fuzzyCompare(models[key], data.after[key], 1e-9)
    }

    function test_modelsNotCounted_data() {
        return [
            { tag: "irwn upscaling", name: "Enhance", c: "Enhance", m: "irwn", changes: {} },
            { tag: "irwn denoise", name: "Denoise", c: "Denoise", m: "irwn", changes: {} },
            { tag: "upscaling preference set", name: "Enhance", c: "Enhance", m: "Standard V2",
              changes: { "upscalingModel": "Standard V2" } },
            { tag: "sharpening preference set", name: "Sharpen", c: "Sharpen", m: "Sharpen Natural",
              changes: { "sharpeningModel": "Sharpen Natural" } },
            { tag: "denoising preference set", name: "Denoise", c: "Denoise", m: "Severe Noise",
              changes: { "denoisingModel": "Severe Noise" } },
            { tag: "other category", name: "Exposure Adjust", c: "Exposure Adjust", m: "Auto", changes: {} },
            { tag: "no category", name: "Denoise", c: "", m: "Severe Noise", changes: {} }
        ]
    }
    function test_modelsNotCounted(data) {
        const changes = data.changes
        changes.filterOrder = [data.name]
        changes.controls = filterControls(data.name, data.c, data.m, 0.5, 0.5, "param1")
        changes.models = { "Sharpen-0-Sharpen Strong": 0.5 }
        const learned = step(changes)
        compare(learned.rollingModelSelections, { "Sharpen-0-Sharpen Strong": 0.5 })
        compare(learned.imagesUsedForPersonalization, 6)
    }

    function test_enhanceBucketIsTheSizeClass_data() {
        return [
            { tag: "small", w: 400, h: 300, key: "Enhance-0-Standard V2" },
            { tag: "12 MP", w: 4000, h: 3000, key: "Enhance-1-Standard V2" },
            { tag: "24 MP", w: 6000, h: 4000, key: "Enhance-2-Standard V2" }
        ]
    }
    function test_enhanceBucketIsTheSizeClass(data) {
        const controls = { "Enhance": { "category": "Enhance", "model": "Standard V2", "params": {} } }
        const learned = step({ "filterOrder": ["Enhance"], "controls": controls,
                               "inputWidth": data.w, "inputHeight": data.h })
        compare(Object.keys(learned.rollingModelSelections), [data.key])
        compare(Object.keys(learned.rollingParamStrengths), [])
    }

    // A second Denoise filter has no proposal of its name: its model counts,
    // its strength does not.
    function test_secondFilterWithoutProposal() {
        const controls = filterControls("Denoise", "Denoise", "Severe Noise", 0.5, 0.45, "param1")
        controls["Denoise 2"] = { "category": "Denoise", "model": "Low Light Zidi",
                                  "params": { "param1_normalv2": 0.9 } }
        const learned = step({ "filterOrder": ["Denoise", "Denoise 2"], "controls": controls })
        compare(Object.keys(learned.rollingParamStrengths), ["Denoise-2-Severe Noise-param1"])
        compare(Object.keys(learned.rollingModelSelections).sort(),
                ["Denoise-2-Low Light Zidi", "Denoise-2-Severe Noise"])
    }

    function test_presets_data() {
        return [
            { tag: "a lone no-preset entry is removed", applied: [], before: {}, after: {}, used: 2 },
            { tag: "no preset in a bucket with presets", applied: [], before: { "1-2-0-Vivid": 0.5 },
              after: { "1-2-0-Vivid": 0.5, "1-2-0-": 0.1 }, used: 2 },
            { tag: "a preset applied", applied: ["Vivid"], before: { "0-0-0-": 0.3 },
              after: { "0-0-0-": 0.3, "1-2-0-Vivid": 0.1 }, used: 3 },
            { tag: "two presets applied, bucket above 1", applied: ["Vivid", "Soft"],
              before: { "1-2-0-Vivid": 0.7, "1-2-0-": 0.3 },
              after: { "1-2-0-Vivid": 0.8 - 0.2 / 3, "1-2-0-": 0.3 - 0.2 / 3, "1-2-0-Soft": 0.1 - 0.2 / 3 },
              used: 3 }
        ]
    }
    function test_presets(data) {
        const learned = step({ "controls": { "presetsApplied": data.applied }, "presets": data.before })
        const presets = learned.rollingPresetSelections
        compare(Object.keys(presets).sort(), Object.keys(data.after).sort())
        for (const key in data.after)
            fuzzyCompare(presets[key], data.after[key], 1e-9)
        compare(learned.imagesUsedForPresets, data.used)
        compare(learned.imagesUsedForPersonalization, 6)
    }
}
