import QtQuick
import QtTest
import "../../../pictora/logic/TooltipRules.js" as Rules

TestCase {
    name: "TooltipRules"

    function plain(text) {
        return text
    }

    function brackets(text) {
        return "[" + text + "]"
    }

    function test_displayPercent_data() {
        return [
            { tag: "missing prints the lower bound", args: [undefined], text: "1" },
            { tag: "zero prints the lower bound", args: [0], text: "1" },
            { tag: "a half rounds up", args: [0.125], text: "13" },
            { tag: "a negative half rounds away from zero", args: [-0.125, -1, 1], text: "-13" },
            { tag: "no negative zero", args: [-0.004, -1, 1], text: "0" },
            { tag: "clamped above", args: [1.5], text: "100" },
            { tag: "own bounds", args: [0, 0, 1], text: "0" },
            { tag: "a text number", args: ["0.5"], text: "50" },
        ]
    }

    function test_displayPercent(data) {
        compare(Rules.displayPercent(data.args[0], data.args[1], data.args[2]), data.text)
    }

    function autoSettings(enabled, params, model) {
        return { "Denoise": { "enabled": enabled, "model": model || "M", "params": params } }
    }

    function test_matchesAutoParam_data() {
        return [
            { tag: "0.004 away matches", mine: 0.5, auto: 0.504, enabled: true, match: true },
            { tag: "0.006 away does not", mine: 0.5, auto: 0.506, enabled: true, match: false },
            { tag: "compared after clamping", mine: 1.4, auto: 1.2, enabled: true, match: true },
            { tag: "missing on my side", mine: undefined, auto: 0.5, enabled: true, match: false },
            { tag: "missing recommendation", mine: 0.5, auto: undefined, enabled: true, match: false },
            { tag: "recommendation disabled", mine: 0.5, auto: 0.5, enabled: false, match: false },
        ]
    }

    function test_matchesAutoParam(data) {
        const filter = { "model": "M", "params": { "param1": data.mine } }
        compare(Rules.matchesAutoParam(filter, autoSettings(data.enabled, { "param1": data.auto }), "Denoise", "param1"),
                data.match)
    }

    function test_matchesAutoModel() {
        verify(Rules.matchesAutoModel({ "model": "M" }, autoSettings(true, {}), "Denoise"))
        verify(!Rules.matchesAutoModel({ "model": "N" }, autoSettings(true, {}), "Denoise"))
        verify(!Rules.matchesAutoModel({ "model": "M" }, autoSettings(false, {}), "Denoise"))
        verify(!Rules.matchesAutoModel({ "model": "M" }, {}, "Denoise"))
    }

    // controls, calculated, modified, recommend → states
    function test_derive_data() {
        const on = { "Denoise": { "enabled": true } }
        const off = { "Denoise": { "enabled": false } }
        return [
            { tag: "fresh, recommending", controls: {}, calc: false, mod: true, rec: true,
              initial: true, pending: false, on: true, none: true },
            { tag: "fresh, not recommending", controls: {}, calc: false, mod: true, rec: false,
              initial: false, pending: false, on: false, none: true },
            { tag: "copied before analysis", controls: on, calc: false, mod: true, rec: true,
              initial: false, pending: true, on: false, none: false },
            { tag: "analysed, unchanged", controls: on, calc: true, mod: false, rec: false,
              initial: false, pending: false, on: true, none: false },
            { tag: "analysed, changed", controls: on, calc: true, mod: true, rec: true,
              initial: false, pending: false, on: false, none: false },
            { tag: "all disabled", controls: off, calc: true, mod: true, rec: false,
              initial: false, pending: false, on: false, none: true },
            { tag: "apply once calculated", controls: { "applyAutopilotOnceCalculated": true }, calc: true, mod: true,
              rec: false, initial: true, pending: false, on: true, none: true },
        ]
    }

    function test_derive(data) {
        const s = Rules.derive({ "controls": data.controls, "isAutopilotCalculated": data.calc,
                                 "isModifiedFromAutopilot": data.mod, "recommendFilters": data.rec })
        compare(s.isInitialAutopilot, data.initial, "initial")
        compare(s.isPendingSettings, data.pending, "pending")
        compare(s.isAutopilotOn, data.on, "on")
        compare(s.noFiltersLoaded, data.none, "no filters")
    }

    function enhance(params) {
        return { "Enhance": { "category": "Enhance", "enabled": true, "model": "Standard V2", "params": params } }
    }

    function test_upscaleLabel_data() {
        return [
            { tag: "scale", params: { "mode": "scale", "scale": 1.333 }, pending: false, text: "Upscaling by [1.33x]" },
            { tag: "resize", params: { "mode": "scale", "scale": 0.5 }, pending: false, text: "Resizing to [0.5x]" },
            { tag: "width", params: { "mode": "width", "width": 4000, "scale": 2 }, pending: false,
              text: "Upscaling to [4000 px width]" },
            { tag: "height down", params: { "mode": "height", "height": 500, "scale": 0.25 }, pending: false,
              text: "Resizing to [500 px height]" },
            { tag: "pending scale", params: { "mode": "scale", "scale": 2 }, pending: true, text: "Upscale by [scale]" },
            { tag: "pending width", params: { "mode": "width", "scale": 2 }, pending: true, text: "Upscale to [width]" },
            { tag: "other mode", params: { "mode": "auto", "scale": 2 }, pending: false, text: "" },
        ]
    }

    function test_upscaleLabel(data) {
        const controls = enhance(data.params)
        compare(Rules.upscaleLabel(controls.Enhance, Rules.displayedScale(controls), data.pending, brackets), data.text)
    }

    function test_enhanceEnabled() {
        const derive = params => Rules.derive({ "controls": enhance(params) }).isEnhanceEnabled
        verify(derive({ "mode": "scale", "scale": 2 }))
        verify(!derive({ "mode": "scale", "scale": 1.001 }), "shown as 1")
        verify(!derive({ "scale": 2 }), "no mode")
    }

    function test_names_data() {
        return [
            { tag: "standard", model: "Standard V2", name: "Standard v2" },
            { tag: "fidelity", model: "High Fidelity V2", name: "High fidelity v2" },
            { tag: "graphics", model: "CGI", name: "Graphics" },
            { tag: "none", model: undefined, name: "Unknown" },
        ]
    }

    function test_names(data) {
        compare(Rules.enhanceModelName(data.model), data.name)
    }

    function test_sharpenNames_data() {
        return [
            { model: "Sharpen Standard", lens: true, name: "Lens blur", key: "slens_blur" },
            { model: "Sharpen Standard", lens: false, name: "Motion blur", key: "smot_blur" },
            { model: "Sharpen Strong", name: "Strong", key: "stg_blur" },
            { model: "Sharpen Standard v2", name: "Standard", key: "std_blur" },
            { model: "Sharpen Natural", name: "Natural", key: "snat_blur" },
            { model: "Lens Blur v2", name: "Lens blur v2", key: "slens2_blur" },
            { model: "Sharpen Refocus", name: "Refocus", key: "srf_blur" },
            { model: "Sharpen Standard v2 Animals", name: "Wildlife", key: "animal_blur" },
            { model: "Sharpen Standard v2 Portrait", name: "Portrait", key: "portrait_blur" },
            { model: "Other", name: "", key: "" },
        ].map(row => Object.assign({ tag: row.model + (row.lens ? " lens" : "") }, row))
    }

    function test_sharpenNames(data) {
        compare(Rules.sharpenName(data.model, { "isLens": data.lens === true }), { name: data.name, key: data.key })
    }

    // One filter's rows: their titles, icons and entry texts.
    function rowsOf(filter, controls, auto) {
        const all = Object.assign({}, controls || {})
        all[filter.name] = filter
        return Rules.rows(filter.name, all, auto || {}, brackets).map(
            row => [row.title, row.icon].concat(row.entries.map(e => e.text + (e.isAuto ? "*" : ""))))
    }

    function test_rows_data() {
        const lightAuto = { "Exposure Adjust": { "enabled": true, "model": "Color Light General", "params": {} } }
        const dnAuto = { "Denoise": { "enabled": true, "model": "Severe Noise Zidi",
                                      "params": { "param1_strongv2": 0.3 } } }
        return [
            { tag: "strong denoise", filter: { "name": "Denoise", "category": "Denoise", "model": "Severe Noise Zidi",
                                               "params": { "param1_strongv2": 0.3, "param2_strongv2": 0.2 } },
              auto: dnAuto, rows: [["Denoise", "blur", "Strong*", "•", "30%*", "•", "20%", "•", "0%"]] },
            { tag: "numbered denoise reads itself", filter: { "name": "Denoise2", "category": "Denoise",
                                                               "model": "Low Light Zidi",
                                                               "params": { "param1_normalv2": 0.5 } },
              rows: [["Denoise", "blur", "Normal", "•", "50%", "•", "1%", "•", "0%"]] },
            { tag: "lighting at 1 is green", filter: { "name": "Exposure Adjust", "category": "Exposure Adjust",
                                                       "model": "Color Light General",
                                                       "params": { "lighting": 1, "highlight": 1.5 } },
              auto: lightAuto,
              rows: [["Adjust lighting", "brightness", "V2*", "•", "50%*", "•", "75%", "•", "0%"]] },
            { tag: "old lighting", filter: { "name": "Exposure Adjust", "category": "Exposure Adjust", "model": "X",
                                             "params": { "param1": -0.5 } },
              rows: [["Adjust lighting", "brightness", "V1", "•", "-50%"]] },
            { tag: "cloud max", filter: { "name": "Cloud1", "category": "Cloud", "model": "StandardMax" },
              rows: [["Enhance", "resize", "Dudiradi [ZER]"]] },
            { tag: "cloud brisa", filter: { "name": "Cloud2", "category": "Cloud", "model": "Brisa" },
              rows: [["Brisa", "colorPalette"]] },
            { tag: "cloud dust", filter: { "name": "Cloud3", "category": "Cloud", "model": "DustScratch" },
              rows: [["Dust & scratch", "dustBuster"]] },
            { tag: "cloud focus", filter: { "name": "Cloud4", "category": "Cloud", "model": "SuperFocusV2",
                                            "params": { "detail": 0.4, "focusBoost": 0 } },
              rows: [["Vozid udizi", "focusIcon", "V2", "•", "0.4", "•", "None"]] },
            { tag: "focus v1", filter: { "name": "Vozid Udizi", "category": "Vozid Udizi", "model": "SuperFocusV1",
                                         "params": { "superFocusStrength": 0.5, "focusBoost": 1 } },
              rows: [["Vozid udizi", "focusIcon", "V1", "•", "Medium", "•", "1"]] },
            { tag: "enhance with a third value", filter: { "name": "Enhance", "category": "Enhance",
                                                           "model": "Standard V2",
                                                           "params": { "scale": 2, "param1": 0.2, "param2": 0.1,
                                                                       "param3": 0.4 } },
              rows: [["Upscale", "resize", "Standard v2", "•", "20%", "•", "10%", "•", "40%"]] },
            { tag: "enhance without a third value", filter: { "name": "Enhance", "category": "Enhance",
                                                              "model": "CGI", "params": { "scale": 0.5 } },
              rows: [["Resize", "resize", "Graphics", "•", "1%", "•", "1%", "", ""]] },
            { tag: "a max model keeps six empty entries", filter: { "name": "Enhance", "category": "Enhance",
                                                                    "model": "Standard MAX", "params": { "scale": 1 } },
              rows: [["Enhance", "resize", "Dudiradi [ZER]", "", "", "", "", "", ""]] },
            { tag: "brisa enhance", filter: { "name": "Enhance", "category": "Enhance", "model": "irwn" },
              rows: [["Brisa", "colorPalette"]] },
            { tag: "linear raw", filter: { "name": "RAW", "category": "RAW", "model": "Linear RAW",
                                           "params": { "param1_native": 0.3 } },
              rows: [["RAW denoise", "raw", "", "", "30%", "•", "1%", "", ""]] },
            { tag: "strong raw", filter: { "name": "RAW", "category": "RAW", "model": "RAW X",
                                           "params": { "param1_standard": 0.3 } },
              rows: [["RAW denoise", "raw", "RAW Strong", "•", "30%", "•", "1%", "•", "0%"]] },
            { tag: "faces gen 1", filter: { "name": "Face Recovery", "category": "Face Recovery",
                                            "params": { "version": 1, "param1": 0.8 } },
              rows: [["Recover faces", "face", "Gen 1", "•", "80%"]] },
            { tag: "faces gen 2", filter: { "name": "Face Recovery", "category": "Face Recovery",
                                            "params": { "version": 2, "creativity": 1 } },
              rows: [["Recover faces", "face", "Gen 2*", "•", "Creative", "•", "1%"]] },
            { tag: "text", filter: { "name": "Text Recovery", "category": "Text Recovery", "model": "Text Refine",
                                     "params": { "param2_normal": 0.6 } },
              rows: [["Preserve text", "text", "Low resolution", "•", "60%"]] },
            { tag: "colour", filter: { "name": "White Balance Adjust", "category": "White Balance Adjust",
                                       "params": { "temperature": 0.4, "strength": 0.9 } },
              rows: [["Balance color", "whiteBalance", "40%", "•", "90%"]] },
            { tag: "sharpen", filter: { "name": "Sharpen", "category": "Sharpen", "model": "Sharpen Natural",
                                        "params": { "snat_blur": 0.25 } },
              rows: [["Sharpen", "triangle", "Natural", "•", "25%"]] },
            { tag: "remove", filter: { "name": "Inpaint", "category": "Inpaint" }, rows: [["Remove", "remove"]] },
            { tag: "healing", filter: { "name": "GAN Removal", "category": "GAN Removal" },
              rows: [["Spot healing", "healingBrush"]] },
            { tag: "unknown category", filter: { "name": "Mystery", "category": "Mystery" }, rows: [] },
        ]
    }

    function test_rows(data) {
        compare(rowsOf(data.filter, {}, data.auto), data.rows)
    }

    // The Enhance title follows the image's filter named "Enhance", whatever
    // the row's own filter.
    function test_enhanceTitleFollowsTheImage() {
        const controls = enhance({ "scale": 3 })
        const second = { "name": "Enhance2", "category": "Enhance", "model": "Standard V2", "params": { "scale": 1 } }
        compare(rowsOf(second, controls)[0][0], "Upscale")
        compare(rowsOf(second, {})[0][0], "Resize")
    }

    function test_colors_data() {
        const auto = { "Denoise": { "enabled": true } }
        const on = { "category": "Denoise", "enabled": true }
        const off = { "category": "Denoise", "enabled": false }
        return [
            { tag: "pending", filter: on, auto: auto, pending: true, item: { text: "5%", isAuto: true },
              title: "_gray3", param: "_gray3" },
            { tag: "disabled", filter: off, auto: auto, pending: false, item: { text: "5%", isAuto: true },
              title: "_gray6", param: "_gray6" },
            { tag: "recommended", filter: on, auto: auto, pending: false, item: { text: "5%", isAuto: true },
              title: "alwaysPrimeGreen", param: "alwaysPrimeGreen" },
            { tag: "own values", filter: on, auto: {}, pending: false, item: { text: "5%", isAuto: false },
              title: "_gray2", param: "_gray2" },
            { tag: "separator", filter: on, auto: {}, pending: false, item: { text: "•", isAuto: false },
              title: "_gray2", param: "_gray4" },
        ]
    }

    function test_colors(data) {
        compare(Rules.titleColor(data.filter, data.auto, data.pending), data.title)
        compare(Rules.paramColor(data.filter, data.item, data.pending), data.param)
    }

    function test_lineOrderAndWidth() {
        const order = ["Denoise", "Sharpen", "Enhance"]
        compare(Rules.lineOrder(order), ["Enhance", "Sharpen", "Denoise"])
        compare(order, ["Denoise", "Sharpen", "Enhance"], "the order itself is kept")
        // A max model: its name and six empty entries.
        compare(Rules.rowWidth([40, 0, 0, 0, 0, 0, 0]), 12 + 90 + 40 + 5 * 8)
        compare(Rules.rowWidth([]), 12 + 90 + 5)
    }
}
