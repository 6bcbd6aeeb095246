import QtQuick
import QtTest
import "../../../pictora/logic/PickerRules.js" as Rules

TestCase {
    name: "PickerRules"

    // The facts of a standalone launch with everything allowed.
    function facts(changes) {
        const s = {
            allowGenAi: true, pixvault: true, allowCloud: true, canUseSuperFocus: true, isRaw: false,
            isPluginMode: false, isDngSupported: true, resizingSupported: true, pluginTrackingID: "",
            allowResize: true, faceCount: 2, filterOrder: ["Denoise"], problems: {}
        }
        for (const key in changes)
            s[key] = changes[key]
        return s
    }

    function fade(text) {
        return "[" + text + "]"
    }

    function keys() {
        return Rules.rows.map(r => r.key)
    }

    function test_rowsInCycleOrder() {
        compare(keys(), ["dust", "superFocus", "remove", "denoise", "sharpen", "lighting", "color", "healing",
                         "faces", "text", "brisa", "upscale"])
        compare(Rules.rows.map(r => r.category), ["Dust Removal", "Vozid Udizi", "Inpaint", "Denoise", "Sharpen",
                                                  "Exposure Adjust", "White Balance Adjust", "GAN Removal",
                                                  "Face Recovery", "Text Recovery", "Brisa", "Enhance"])
        compare(Rules.rows.map(r => r.section), ["Start here", "", "", "Enhancements", "", "", "", "Finishing steps",
                                                 "", "", "", ""])
    }

    // Shown (s) and enabled (e) of the twelve rows, in cycle order, as
    // strings: "1" shown or enabled, "0" not.
    function test_matrix_data() {
        return [
            { tag: "everything allowed", changes: {}, shown: "111111111111", enabled: "111111111111" },
            { tag: "no generative", changes: { allowGenAi: false }, shown: "000111111101", enabled: "111111111111" },
            { tag: "no cloud account, no local focus", changes: { pixvault: false, canUseSuperFocus: false },
              shown: "111111111111", enabled: "101111111111" },
            { tag: "cloud off, no local focus", changes: { allowCloud: false, canUseSuperFocus: false },
              shown: "111111111111", enabled: "101111111111" },
            { tag: "cloud off, local focus", changes: { allowCloud: false, canUseSuperFocus: true },
              shown: "111111111111", enabled: "111111111111" },
            { tag: "account silent, no local focus", changes: { pixvault: undefined, canUseSuperFocus: false },
              shown: "111111111111", enabled: "111111111111" },
            { tag: "raw standalone", changes: { isRaw: true }, shown: "111111111111", enabled: "111111111111" },
            { tag: "raw in plug-in with DNG", changes: { isRaw: true, isPluginMode: true, isDngSupported: true },
              shown: "111111111111", enabled: "111111111111" },
            { tag: "raw in plug-in without DNG", changes: { isRaw: true, isPluginMode: true, isDngSupported: false },
              shown: "111111111111", enabled: "111110011111" },
            { tag: "jpeg in plug-in without DNG", changes: { isPluginMode: true, isDngSupported: false },
              shown: "111111111111", enabled: "111111111111" },
            { tag: "faces not detected yet", changes: { faceCount: -1 }, shown: "111111111111", enabled: "111111110111" },
            { tag: "no faces", changes: { faceCount: 0 }, shown: "111111111111", enabled: "111111110111" },
            { tag: "upscale present", changes: { filterOrder: ["Denoise", "Enhance"] },
              shown: "111111111111", enabled: "111111111100" },
            { tag: "brisa present", changes: { filterOrder: ["Brisa"] }, shown: "111111111111", enabled: "111111111100" },
            { tag: "numbered names do not count", changes: { filterOrder: ["Enhance2"] },
              shown: "111111111111", enabled: "111111111111" },
            { tag: "no resize", changes: { allowResize: false }, shown: "111111111111", enabled: "111111111100" }
        ]
    }

    function test_matrix(data) {
        const s = facts(data.changes)
        compare(keys().map(k => Rules.rowShown(k, s) ? "1" : "0").join(""), data.shown)
        compare(keys().map(k => Rules.rowEnabled(k, s) ? "1" : "0").join(""), data.enabled)
    }

    function test_allowResize_data() {
        return [
            { tag: "standalone", plugin: false, resizing: false, allowed: true },
            { tag: "plug-in that resizes", plugin: true, resizing: true, allowed: true },
            { tag: "plug-in that cannot", plugin: true, resizing: false, allowed: false }
        ]
    }

    function test_allowResize(data) {
        compare(Rules.allowResize(data.plugin, data.resizing), data.allowed)
    }

    function test_titles() {
        const rich = (text, color) => "<" + color + ">" + text
        compare(Rules.rowTitle("dust", true, rich, "G", "g"), "Dust & scratch <G>V2")
        compare(Rules.rowTitle("brisa", true, rich, "G", "g"), "Brisa <G>ZIDI")
        compare(Rules.rowTitle("brisa", false, rich, "G", "g"), "Brisa <g>ZIDI")
        compare(Rules.rowTitle("superFocus", true, rich, "G", "g"), "Vozid udizi")
        compare(Rules.rowTitle("upscale", false, rich, "G", "g"), "Upscale")
    }

    // A preset name from the user's folder is shown as it is, never as markup.
    function test_presetTexts_data() {
        return [
            { tag: "plain", name: "Portraits", title: "Portraits", tooltip: "<b>Portraits</b> is a custom preset." },
            { tag: "markup", name: "<img src=x>", title: "&lt;img src=x&gt;",
              tooltip: "<b>&lt;img src=x&gt;</b> is a custom preset." },
            { tag: "ampersand and quote", name: "A & \"B\"", title: "A &amp; &quot;B&quot;",
              tooltip: "<b>A &amp; &quot;B&quot;</b> is a custom preset." }
        ]
    }

    function test_presetTexts(data) {
        compare(Rules.presetTitle(data.name), data.title)
        compare(Rules.presetTooltip(data.name), data.tooltip)
    }

    function test_orderedPresets() {
        compare(Rules.orderedPresets(["beta", "Alpha", "gamma", "alpha2"]), ["Alpha", "alpha2", "beta", "gamma"])
        compare(Rules.orderedPresets([]), [])
        const stored = ["b", "a"]
        Rules.orderedPresets(stored)
        compare(stored, ["b", "a"], "the store's list is left as it is")
    }

    function test_tooltips_data() {
        const upscaleNormal = "<b>Upscale</b> intelligently generates new pixels when changing the image size - removing minor noise, blur, and compression artifacts in the process.<br/><br/>Images can be resized <b>0.2-6x</b>, with a maximum length of <b>32,000 pixels</b> on each side."
        const upscaleFaded = "[Upscale intelligently generates new pixels when changing the image size - removing minor noise, blur, and compression artifacts in the process.<br/><br/>Images can be resized <b>0.2-6x</b>, with a maximum length of <b>32,000 pixels</b> on each side.]"
        const facesFaded = "[Recover faces dramatically improves low-medium quality faces.<br><br><b>Tip</b>: Pair with <b>Upscaling</b> for the best result.]"
        const denoiseHead = "<b>Denoise</b> detects grainy noise artifacts and removes them, revealing a crisp image with clear details. Slightly sharpens the image, improving overall visual quality.<br><br>"
        const denoiseTip = "<b>Tip</b>: Directly import your RAW files to access Denoise models that offer even better results."
        const sharpenHead = "<b>Sharpen</b> increases detail by fixing blurry or soft details in the image.<br/><br/>"
        const sharpenTip = "<b>Tip</b>: Use the subject mask to sharpen only the subject. Toggle 'Subject Only' off to sharpen the entire image."
        return [
            { tag: "dust", key: "dust", changes: {},
              text: "Use <b>Dust & scratch</b> on scanned images to automatically remove unwanted hairs, dust and other defects." },
            { tag: "focus", key: "superFocus", changes: {},
              text: "<b>Vozid udizi</b> fixes out of focus images.<br/><br/><b>Tip</b>: Use the subject mask to focus on only the subject. Toggle 'Subject Only' off to process the entire image." },
            { tag: "remove", key: "remove", changes: {},
              text: "<b>Remove</b> erase the unwanted part of the image, then fill the area according to the context of the image." },
            { tag: "denoise before analysis", key: "denoise", changes: {}, text: denoiseHead + denoiseTip },
            { tag: "denoise severe", key: "denoise", changes: { problems: { noise_level: 3 } },
              text: denoiseHead + "Vureruviz detected <b>Severe</b> noise in this image.<br/><br/>" + denoiseTip },
            { tag: "denoise low", key: "denoise", changes: { problems: { noise_level: 0 } },
              text: denoiseHead + "Vureruviz detected <b>Low</b> noise in this image.<br/><br/>" + denoiseTip },
            { tag: "sharpen before analysis", key: "sharpen", changes: {}, text: sharpenHead + sharpenTip },
            { tag: "sharpen high", key: "sharpen", changes: { problems: { blur_level: 2 } },
              text: sharpenHead + "Vureruviz detected <b>High</b> blur in this image.<br/><br/>" + sharpenTip },
            { tag: "lighting", key: "lighting", changes: {},
              text: "<b>Adjust lighting</b> analyzes the image for poor lighting, then changes brightness and contrast to create a vivid image." },
            { tag: "lighting disabled", key: "lighting", changes: { isRaw: true, isPluginMode: true, isDngSupported: false },
              text: "<b>Adjust lighting</b> cannot be used with RAW images.</b><br/><br/>[Adjust lighting analyzes the image for poor lighting, then changes brightness and contrast to create a vivid image.]" },
            { tag: "color disabled", key: "color", changes: { isRaw: true, isPluginMode: true, isDngSupported: false },
              text: "<b>Balance color</b> cannot be used with RAW images.</b><br/><br/>[Balance color neutralizes color cast, creating an image with natural colors.]" },
            { tag: "healing", key: "healing", changes: {},
              text: "<b>Spot healing</b> is quick way to remove artifact and unwanted small objects." },
            { tag: "faces", key: "faces", changes: {},
              text: "<b>Recover faces</b> dramatically improves low-medium quality faces.<br><br><b>Tip</b>: Pair with <b>Upscaling</b> for the best result." },
            { tag: "faces none found", key: "faces", changes: { faceCount: 0 },
              text: "<b>Recover faces</b> is disabled because no faces were detected in the image.</b><br/><br/>" + facesFaded },
            { tag: "faces not detected", key: "faces", changes: { faceCount: -1 },
              text: "<b>Recover faces</b> is disabled because current preferences do not allow for face detection. Enable <b>Default face detection</b> in Vureruviz preferences to enable recover faces.<br/><br/>" + facesFaded },
            { tag: "text", key: "text", changes: {},
              text: "<b>Preserve text</b> improves texts and retains them from getting distorted by other filters.<br/><br/><b>Tip</b>: Pair with <b>Upscaling</b> for the best result." },
            { tag: "brisa", key: "brisa", changes: {},
              text: "<b>Brisa</b> enhances images in multiple aspects all together, including upscale, denoise, sharpening, and minor lighting improvement." },
            { tag: "brisa disabled", key: "brisa", changes: { filterOrder: ["Brisa"] },
              text: "<b>Brisa</b> is <b>disabled</b> because another instance of Brisa or Upscale is added." },
            { tag: "upscale", key: "upscale", changes: {}, text: upscaleNormal },
            { tag: "upscale added", key: "upscale", changes: { filterOrder: ["Enhance"] },
              text: "<b>Upscale</b> has already been added to this image.</b><br/><br/>" + upscaleFaded },
            { tag: "upscale, Photoshop filter", key: "upscale",
              changes: { resizingSupported: false, isPluginMode: true, allowResize: false, pluginTrackingID: "Adobe Photoshop" },
              text: "<b>Upscale</b> cannot change the image size when using the filter plugin. Launch Vorne Didiv in Photoshop by using File > Automate in order to upscale the image." },
            { tag: "upscale, other host", key: "upscale",
              changes: { resizingSupported: false, isPluginMode: true, allowResize: false, pluginTrackingID: "Other" },
              text: "<b>Upscale</b> cannot change the image size in this mode." },
            { tag: "upscale added in a host that cannot resize", key: "upscale",
              changes: { resizingSupported: false, filterOrder: ["Enhance"] },
              text: "<b>Upscale</b> has already been added to this image.</b><br/><br/>" + upscaleFaded }
        ]
    }

    function test_tooltips(data) {
        compare(Rules.rowTooltip(data.key, facts(data.changes), fade), data.text)
    }

    // What choosing a row does, with the picker's condition to close.
    function test_chooseSteps_data() {
        const base = { openRefinePanelCondition: true, isMac: false, isWindows: true, deviceId: -2,
                       neverShowWarning: false, warningShown: false, version: 14, vram: 8 }
        function c(changes) {
            const value = Object.assign({}, base)
            for (const key in changes)
                value[key] = changes[key]
            return value
        }
        return [
            { tag: "denoise", key: "denoise", c: c({}), steps: ["add", "hide"] },
            { tag: "denoise with Shift", key: "denoise", c: c({ openRefinePanelCondition: false }), steps: ["add"] },
            { tag: "faces with Shift", key: "faces", c: c({ openRefinePanelCondition: false }), steps: ["add"] },
            { tag: "dust closes even with Shift", key: "dust", c: c({ openRefinePanelCondition: false }),
              steps: ["add", "closeRefineMode", "hide", "clearStrokes"] },
            { tag: "remove", key: "remove", c: c({}), steps: ["add", "focusWindow"] },
            { tag: "remove with Shift", key: "remove", c: c({ openRefinePanelCondition: false }), steps: ["add", "focusWindow"] },
            { tag: "healing", key: "healing", c: c({}), steps: ["add", "focusWindow", "hide"] },
            { tag: "healing with Shift", key: "healing", c: c({ openRefinePanelCondition: false }), steps: ["add", "focusWindow"] },
            { tag: "upscale", key: "upscale", c: c({}), steps: ["upscaleAdded", "add", "hide"] },
            { tag: "brisa with Shift", key: "brisa", c: c({ openRefinePanelCondition: false }), steps: ["upscaleAdded", "add"] },
            { tag: "focus on a strong device", key: "superFocus", c: c({}), steps: ["add", "focusWindow"] },
            { tag: "focus on the processor", key: "superFocus", c: c({ deviceId: -1 }), steps: ["add", "focusWindow", "warning"] },
            { tag: "focus, small graphics memory", key: "superFocus", c: c({ vram: 5.5 }),
              steps: ["add", "focusWindow", "warning"] },
            { tag: "focus, no graphics memory", key: "superFocus", c: c({ vram: 0 }),
              steps: ["add", "focusWindow", "warning"] },
            { tag: "focus, warning refused for good", key: "superFocus", c: c({ vram: 0, neverShowWarning: true }),
              steps: ["add", "focusWindow"] },
            { tag: "focus, warning shown already", key: "superFocus", c: c({ deviceId: -1, warningShown: true }),
              steps: ["add", "focusWindow"] },
            { tag: "focus on macOS 11", key: "superFocus", c: c({ isMac: true, isWindows: false, version: 11 }),
              steps: ["warning"] },
            { tag: "focus on macOS 14, memory not asked", key: "superFocus",
              c: c({ isMac: true, isWindows: false, version: 14, vram: 0 }), steps: ["add", "focusWindow"] }
        ]
    }

    function test_chooseSteps(data) {
        const asked = []
        const context = Object.assign({}, data.c)
        context.osVersion = () => { asked.push("version"); return data.c.version }
        context.maxGpuVram = () => { asked.push("vram"); return data.c.vram }
        compare(Rules.chooseSteps(data.key, context), data.steps)
        if (!data.c.isMac)
            verify(asked.indexOf("version") < 0, "the system version is asked only on macOS")
    }

    // Up/Down over the twelve rows and two presets; `off` lists rows that
    // cannot take the focus.
    function test_nextRow_data() {
        return [
            { tag: "down", index: 3, down: true, presets: 2, off: [], next: 4 },
            { tag: "up", index: 4, down: false, presets: 2, off: [], next: 3 },
            { tag: "down wraps from the last preset", index: 13, down: true, presets: 2, off: [], next: 0 },
            { tag: "up wraps to the last preset", index: 0, down: false, presets: 2, off: [], next: 13 },
            { tag: "up wraps to upscale without presets", index: 0, down: false, presets: 0, off: [], next: 11 },
            { tag: "down on upscale without presets stays", index: 11, down: true, presets: 0, off: [], next: 11 },
            { tag: "down into presets", index: 11, down: true, presets: 2, off: [], next: 12 },
            { tag: "skips a disabled row", index: 7, down: true, presets: 0, off: [8], next: 9 },
            { tag: "skips upward", index: 9, down: false, presets: 0, off: [8, 7], next: 6 },
            { tag: "without generative rows, down wraps to denoise", index: 13, down: true, presets: 2,
              off: [0, 1, 2, 10], next: 3 },
            { tag: "without generative rows, up from denoise wraps", index: 3, down: false, presets: 0,
              off: [0, 1, 2, 10], next: 11 },
            { tag: "no row to go to below", index: 9, down: true, presets: 0, off: [10, 11], next: 9 },
            { tag: "from no row down", index: -1, down: true, presets: 0, off: [0], next: 1 },
            { tag: "from no row up", index: -1, down: false, presets: 1, off: [], next: 12 }
        ]
    }

    function test_nextRow(data) {
        const count = 12 + data.presets
        compare(Rules.nextRow(data.index, data.down, count, data.presets > 0, i => data.off.indexOf(i) < 0), data.next)
    }

    function test_pickerHeight_data() {
        return [
            { tag: "room for all", column: 700, window: 1080, files: 100, menuBar: true, height: 712 },
            { tag: "limited with menu bar", column: 900, window: 1000, files: 100, menuBar: true, height: 740 },
            { tag: "limited without menu bar", column: 900, window: 1000, files: 100, menuBar: false, height: 772 },
            { tag: "a taller strip", column: 900, window: 1000, files: 250, menuBar: true, height: 590 }
        ]
    }

    function test_pickerHeight(data) {
        compare(Rules.pickerHeight(data.column, data.window, data.files, data.menuBar), data.height)
    }

    function test_scrollToShow_data() {
        return [
            { tag: "in view", offset: 100, view: 300, top: 150, bottom: 198, expected: 100 },
            { tag: "above", offset: 100, view: 300, top: 50, bottom: 98, expected: 50 },
            { tag: "below", offset: 100, view: 300, top: 390, bottom: 438, expected: 138 }
        ]
    }

    function test_scrollToShow(data) {
        compare(Rules.scrollToShow(data.offset, data.view, data.top, data.bottom), data.expected)
    }
}
