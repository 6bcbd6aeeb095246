import QtQuick
import QtTest
import "../../../pictora/logic/StackRules.js" as Rules

TestCase {
    name: "StackRules"

    readonly property var mode: Rules.EditMode

    function test_entryRow_data() {
        const m = Rules.EditMode
        return [
            { tag: "cloud dust", category: "Cloud", name: "Dust Removal", model: "Other",
              label: "Dust & scratch", icon: "dustBuster", editMode: m.DustRemoval, control: "", arrow: true },
            { tag: "cloud dust, DustScratch model", category: "Cloud", name: "Dust Removal2", model: "DustScratch",
              label: "Dust & scratch", icon: "dustBuster", editMode: m.DustRemoval, control: "", arrow: false },
            { tag: "cloud upscale", category: "Cloud", name: "Enhance", model: "StandardMax",
              label: "Upscale", icon: "resize", editMode: m.SuperFocus, control: "ResolutionFilterControl", arrow: true },
            { tag: "cloud brisa", category: "Cloud", name: "Brisa", model: "irwn",
              label: "Brisa", icon: "colorPalette", editMode: m.SuperFocus, control: "", arrow: false },
            { tag: "cloud focus", category: "Cloud", name: "Vozid Udizi2", model: "SuperFocusV1",
              label: "Vozid udizi", icon: "focusIcon", editMode: m.SuperFocus, control: "SuperFocusFilterControl", arrow: true },
            { tag: "cloud, other name", category: "Cloud", name: "Mystery", model: "",
              label: "Vozid udizi", icon: "focusIcon", editMode: m.SuperFocus, control: "", arrow: true },
            { tag: "enhance brisa", category: "Enhance", name: "Brisa", model: "irwn",
              label: "Brisa", icon: "colorPalette", editMode: m.None, control: "", arrow: false },
            { tag: "enhance", category: "Enhance", name: "Enhance", model: "Standard V2",
              label: "Upscale", icon: "resize", editMode: m.None, control: "ResolutionFilterControl", arrow: true },
            { tag: "denoise", category: "Denoise", name: "Denoise2", model: "",
              label: "Denoise", icon: "blur", editMode: m.Subject, control: "DenoiseFilterControl", arrow: true },
            { tag: "raw", category: "RAW", name: "RAW", model: "",
              label: "RAW denoise", icon: "raw", editMode: m.None, control: "RAWFilterControl", arrow: false },
            { tag: "sharpen", category: "Sharpen", name: "Sharpen", model: "",
              label: "Sharpen", icon: "triangle", editMode: m.Subject, control: "SharpenFilterControl", arrow: true },
            { tag: "faces", category: "Face Recovery", name: "Face Recovery", model: "",
              label: "Recover faces", icon: "face", editMode: m.Faces, control: "FaceFilterControl", arrow: true },
            { tag: "text", category: "Text Recovery", name: "Text Recovery", model: "",
              label: "Preserve text", icon: "text", editMode: m.Text, control: "TextFilterControl", arrow: true },
            { tag: "lighting", category: "Exposure Adjust", name: "Exposure Adjust", model: "",
              label: "Adjust lighting", icon: "brightness", editMode: m.Subject, control: "ExpoFilterControl", arrow: true },
            { tag: "color", category: "White Balance Adjust", name: "White Balance Adjust", model: "",
              label: "Balance color", icon: "whiteBalance", editMode: m.Subject, control: "WBFilterControl", arrow: true },
            { tag: "remove", category: "Inpaint", name: "Inpaint", model: "",
              label: "Remove", icon: "remove", editMode: m.Inpaint, control: "", arrow: false },
            { tag: "focus", category: "Vozid Udizi", name: "Vozid Udizi", model: "SuperFocusV2",
              label: "Vozid udizi", icon: "focusIcon", editMode: m.SuperFocus, control: "SuperFocusFilterControl", arrow: true },
            { tag: "dust", category: "Dust Removal", name: "Dust Removal", model: "DustScratch",
              label: "Dust & scratch", icon: "dustBuster", editMode: m.DustRemoval, control: "", arrow: false },
            { tag: "healing", category: "GAN Removal", name: "GAN Removal", model: "",
              label: "Spot healing", icon: "healingBrush", editMode: m.GanRemoval, control: "", arrow: false },
            { tag: "unknown category", category: "Vignette", name: "Vignette", model: "",
              label: "", icon: "", editMode: m.None, control: "", arrow: true },
            { tag: "no settings", category: "", name: "Gone", model: "",
              label: "", icon: "", editMode: m.None, control: "", arrow: true }
        ]
    }

    function test_entryRow(data) {
        const row = Rules.entryRow(data.category, data.name, data.model)
        compare(row.label, data.label)
        compare(row.icon, data.icon)
        compare(row.editMode, data.editMode)
        compare(row.control, data.control)
        compare(row.arrow, data.arrow)
    }

    // Only the filter's own control shows, and none in an edit mode.
    function test_controlVisible_data() {
        return [
            { tag: "denoise", control: "DenoiseFilterControl", category: "Denoise", name: "Denoise", editMode: 0, shown: true, atOnce: true },
            { tag: "denoise in Subject mode", control: "DenoiseFilterControl", category: "Denoise", name: "Denoise", editMode: 2, shown: false, atOnce: true },
            { tag: "other control", control: "SharpenFilterControl", category: "Denoise", name: "Denoise", editMode: 0, shown: false, atOnce: false },
            { tag: "cloud upscale", control: "ResolutionFilterControl", category: "Cloud", name: "Enhance", editMode: 0, shown: true, atOnce: true },
            { tag: "cloud brisa", control: "ResolutionFilterControl", category: "Cloud", name: "Brisa", editMode: 0, shown: false, atOnce: false },
            { tag: "enhance brisa", control: "ResolutionFilterControl", category: "Enhance", name: "Brisa", editMode: 0, shown: false, atOnce: false },
            { tag: "cloud focus", control: "SuperFocusFilterControl", category: "Cloud", name: "Vozid Udizi", editMode: 0, shown: true, atOnce: true },
            { tag: "no control", control: "", category: "Inpaint", name: "Inpaint", editMode: 0, shown: false, atOnce: false }
        ]
    }

    function test_controlVisible(data) {
        compare(Rules.controlVisible(data.control, data.category, data.name, data.editMode), data.shown)
    }

    // The control that can show is made with its expanded entry, in an edit
    // mode too; nothing is made at once for a collapsed entry.
    function test_controlMadeAtOnce_data() {
        const table = []
        for (const row of test_controlVisible_data()) {
            table.push(Object.assign({}, row, { expanded: true }))
            table.push(Object.assign({}, row, { tag: row.tag + ", collapsed", expanded: false, atOnce: false }))
        }
        return table
    }

    function test_controlMadeAtOnce(data) {
        compare(Rules.controlMadeAtOnce(data.control, data.category, data.name, data.expanded), data.atOnce)
    }

    function test_menuItems_data() {
        return [
            { tag: "shown denoise", category: "Denoise", enabled: true, locked: false, label: "Denoise", count: 3,
              texts: ["Hide denoise", "Duplicate denoise", "Remove enhancement", "Remove all enhancements"],
              icons: ["visibleEye", "copy", "trash", ""],
              shown: [true, true, true, true], enabledItems: [true, true, true, true] },
            { tag: "hidden upscale: no duplicate", category: "Enhance", enabled: false, locked: false, label: "Upscale", count: 2,
              texts: ["Show upscale", "Duplicate upscale", "Remove enhancement", "Remove all enhancements"],
              icons: ["invisibleEye", "copy", "trash", ""],
              shown: [true, false, true, true], enabledItems: [true, true, true, true] },
            { tag: "raw, alone", category: "RAW", enabled: true, locked: false, label: "RAW denoise", count: 1,
              texts: ["Hide raw denoise", "Duplicate raw denoise", "Remove enhancement", "Remove all enhancements"],
              icons: ["visibleEye", "copy", "trash", ""],
              shown: [false, false, false, true], enabledItems: [true, true, true, false] },
            { tag: "raw with others", category: "RAW", enabled: true, locked: false, label: "RAW denoise", count: 2,
              texts: ["Hide raw denoise", "Duplicate raw denoise", "Remove enhancement", "Remove all enhancements"],
              icons: ["visibleEye", "copy", "trash", ""],
              shown: [false, false, false, true], enabledItems: [true, true, true, true] },
            { tag: "locked", category: "Sharpen", enabled: true, locked: true, label: "Sharpen", count: 2,
              texts: ["Hide sharpen", "Duplicate sharpen", "Remove enhancement", "Remove all enhancements"],
              icons: ["visibleEye", "copy", "trash", ""],
              shown: [true, true, true, true], enabledItems: [false, false, false, true] }
        ]
    }

    function test_menuItems(data) {
        const items = Rules.menuItems(data.category, data.enabled, data.locked, data.label, data.count)
        compare(items.map(i => i.text), data.texts)
        compare(items.map(i => i.icon), data.icons)
        compare(items.map(i => i.shown), data.shown)
        compare(items.map(i => i.enabled), data.enabledItems)
        compare(items.map(i => i.action), ["toggle", "duplicate", "remove", "removeAll"])
    }

    // Hide and show: a Dudiradi ZER upscale falls back to "Standard V2"; one
    // stored as "Cloud" is made "Enhance" first; the flag flips from the
    // value noted before.
    function test_toggleSteps_data() {
        return [
            { tag: "hide denoise", name: "Denoise", category: "Denoise", model: "Default", enabled: true,
              steps: [{ setParam: ["enabled", false] }] },
            { tag: "show denoise", name: "Denoise", category: "Denoise", model: "Default", enabled: false,
              steps: [{ setParam: ["enabled", true] }] },
            { tag: "hide StandardMax", name: "Enhance", category: "Enhance", model: "StandardMax", enabled: true,
              steps: [{ resetUpscaleModel: "Standard V2" }, { setParam: ["enabled", false] }] },
            { tag: "show StandardMax", name: "Enhance", category: "Enhance", model: "StandardMax", enabled: false,
              steps: [{ resetUpscaleModel: "Standard V2" }, { setParam: ["enabled", true] }] },
            { tag: "hide cloud StandardMax", name: "Enhance", category: "Cloud", model: "StandardMax", enabled: true,
              steps: [{ setParam: ["category", "Enhance"] }, { resetUpscaleModel: "Standard V2" },
                      { setParam: ["enabled", false] }] },
            { tag: "show cloud StandardMax", name: "Enhance", category: "Cloud", model: "StandardMax", enabled: false,
              steps: [{ setParam: ["category", "Enhance"] }, { resetUpscaleModel: "Standard V2" },
                      { setParam: ["enabled", true] }] },
            { tag: "other upscale model", name: "Enhance", category: "Enhance", model: "Standard V2", enabled: true,
              steps: [{ setParam: ["enabled", false] }] },
            { tag: "cloud focus keeps its category", name: "Vozid Udizi", category: "Cloud", model: "StandardMax", enabled: true,
              steps: [{ setParam: ["enabled", false] }] },
            { tag: "no name", name: "", category: "", model: "", enabled: false, steps: [] }
        ]
    }

    function test_toggleSteps(data) {
        compare(Rules.toggleSteps(data.name, data.category, data.model, data.enabled), data.steps)
    }

    function test_spinnerFilter_data() {
        return [
            { tag: "three fields", text: "p3-Denoise2-Denoise", expected: "Denoise2" },
            { tag: "one dash", text: "a-Denoise", expected: "" },
            { tag: "no dash", text: "Denoise", expected: "" },
            { tag: "empty", text: "", expected: "" },
            { tag: "none", text: undefined, expected: "" },
            { tag: "last two of many", text: "x-y-Vozid Udizi-z", expected: "Vozid Udizi" },
            { tag: "empty field", text: "a--b", expected: "" }
        ]
    }

    function test_spinnerFilter(data) {
        compare(Rules.spinnerFilter(data.text), data.expected)
    }

    function test_selectionLine_data() {
        const m = Rules.EditMode
        return [
            { tag: "all, no strokes, mask", editMode: m.Subject, params: { mask: true }, subject: { model: "All", strokes: [] },
              shown: false, text: "All" },
            { tag: "sky", editMode: m.Subject, params: { mask: true }, subject: { model: "Sky", strokes: [] },
              shown: true, text: "Sky" },
            { tag: "strokes", editMode: m.Subject, params: { mask: true }, subject: { model: "All", strokes: [{ id: 1 }] },
              shown: true, text: "Custom" },
            { tag: "nothing selected", editMode: m.Subject, params: { mask: true }, subject: { model: "none", strokes: [] },
              shown: true, text: "Nothing selected" },
            { tag: "mask false", editMode: m.Subject, params: { mask: false }, subject: { model: "Sky", strokes: [] },
              shown: false, text: "Sky" },
            { tag: "mask absent", editMode: m.Subject, params: {}, subject: { model: "Sky" },
              shown: false, text: "Sky" },
            { tag: "text model", editMode: m.Text, params: {}, subject: { model: "Text Recovery" },
              shown: true, text: "Text" },
            { tag: "text, no model", editMode: m.Text, params: {}, subject: {},
              shown: true, text: "Custom" },
            { tag: "faces: none selected", editMode: m.Faces, params: {}, subject: {},
              shown: true, text: "No faces selected" },
            { tag: "faces: one", editMode: m.Faces, params: { selectedFaces: [0] }, subject: {},
              shown: true, text: "1 face" },
            { tag: "faces: auto two", editMode: m.Faces, params: { faceOption: "auto", selectedFaces: [0, 1] }, subject: {},
              shown: true, text: "2 low quality faces" },
            { tag: "faces: subject one", editMode: m.Faces, params: { faceOption: "subject", selectedFaces: [3] }, subject: {},
              shown: true, text: "1 face in subject" },
            { tag: "faces: option none", editMode: m.Faces, params: { faceOption: "none", selectedFaces: [3] }, subject: {},
              shown: true, text: "No faces selected" },
            { tag: "faces: other option", editMode: m.Faces, params: { faceOption: "odd", selectedFaces: [1, 2] }, subject: {},
              shown: true, text: "2 faces" },
            { tag: "no selection mode", editMode: m.None, params: { mask: true }, subject: { model: "Sky" },
              shown: false, text: "" }
        ]
    }

    function test_selectionLine(data) {
        const hasMask = Rules.containsSubjectMask(data.params, data.subject)
        compare(Rules.shouldShowSubheader(false, data.editMode, hasMask), data.shown)
        compare(Rules.shouldShowSubheader(true, data.editMode, hasMask), false, "never on a locked entry")
        compare(Rules.selectionText(data.editMode, data.subject, data.params), data.text)
    }

    function test_flattenRow_data() {
        return [
            { tag: "one older", category: "Enhance", last: true, count: 2, index: 0, shown: true, text: "1 filter flattened" },
            { tag: "two older", category: "Inpaint", last: true, count: 4, index: 1, shown: true, text: "2 filters flattened" },
            { tag: "none older", category: "Enhance", last: true, count: 3, index: 2, shown: false, text: "0 filters flattened" },
            { tag: "not the newest", category: "Enhance", last: false, count: 3, index: 0, shown: false, text: "2 filters flattened" },
            { tag: "not flattening", category: "Denoise", last: true, count: 3, index: 0, shown: false, text: "2 filters flattened" },
            { tag: "cloud", category: "Cloud", last: true, count: 3, index: 0, shown: true, text: "2 filters flattened" }
        ]
    }

    function test_flattenRow(data) {
        const n = Rules.flattenedCount(data.count, data.index)
        compare(Rules.flattenRowShown(data.category, data.last, n), data.shown)
        compare(Rules.flattenText(n), data.text)
    }

    function test_historyLink() {
        compare(Rules.historyLinkText(true), "View history")
        compare(Rules.historyLinkText(false), "Hide history")
    }

    function test_entryHeight_data() {
        return [
            { tag: "collapsed", visible: true, area: 0, expanded: false, flatten: false, height: 44 },
            { tag: "expanded", visible: true, area: 120, expanded: true, flatten: false, height: 172 },
            { tag: "expanded, empty", visible: true, area: 0, expanded: true, flatten: false, height: 52 },
            { tag: "collapsed with flatten row", visible: true, area: 0, expanded: false, flatten: true, height: 81 },
            { tag: "expanded with flatten row", visible: true, area: 100, expanded: true, flatten: true, height: 189 },
            { tag: "not visible", visible: false, area: 100, expanded: true, flatten: true, height: 0 }
        ]
    }

    function test_entryHeight(data) {
        compare(Rules.entryHeight(data.visible, data.area, data.expanded, data.flatten), data.height)
    }

    function test_expandsFor() {
        verify(Rules.expandsFor("Denoise", "Denoise"))
        verify(!Rules.expandsFor("Sharpen", "Denoise"))
        verify(!Rules.expandsFor("", ""))
    }
}
