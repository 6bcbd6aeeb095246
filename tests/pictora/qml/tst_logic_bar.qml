import QtQuick
import QtTest
import pictora

// The bottom bar's rules: which cells show, the status words, the progress
// fill, "Select all", the capture's file, event and link, the help address.
TestCase {
    name: "BarRules"

    readonly property var mode: RightPanel.EditMode

    // A bar state: two images loaded, one selected, a finished result.
    function state(changes) {
        const s = { loaded: 2, selected: 1, editMode: mode.None, cardOpen: false, pluginMode: false,
                    singleView: false, processing: false, enhanced: true, generatingPreview: false,
                    errorStatus: "", viewOriginal: false, healingNoStrokes: true }
        for (const key in changes)
            s[key] = changes[key]
        return s
    }

    function test_cells_data() {
        return [
            { tag: "one image: no Select all nor its separator", changes: { loaded: 1 },
              expected: { selectAll: false, selectAllSeparator: false, stripToggle: true, addImages: true } },
            { tag: "two images: Select all", changes: {},
              expected: { selectAll: true, selectAllSeparator: true, applyAutopilot: false, applySeparator: false } },
            { tag: "Apply Vureruviz needs two selected", changes: { selected: 2 },
              expected: { applyAutopilot: true, applySeparator: true } },
            { tag: "a card hides the strip toggle, Add images and Apply; separators stay",
              changes: { selected: 2, cardOpen: true },
              expected: { stripToggle: false, stripSeparator: true, addImages: false, addSeparator: true,
                          applyAutopilot: false, applySeparator: true, selectAll: true } },
            { tag: "plug-in mode: no Add images", changes: { pluginMode: true },
              expected: { addImages: false, addSeparator: true, stripToggle: true } },
            { tag: "a generative mode hides the strip toggle and Add images",
              changes: { editMode: mode.SuperFocusSelection, selected: 2 },
              expected: { stripToggle: false, addImages: false, applyAutopilot: false, selectAll: false,
                          panHint: false } },
            { tag: "Crop: no eye, no Select all", changes: { editMode: mode.Crop },
              expected: { eye: false, selectAll: false, selectAllSeparator: true, panHint: false } },
            { tag: "pan hint in Subject", changes: { editMode: mode.Subject }, expected: { panHint: true, selectAll: true } },
            { tag: "pan hint in Text", changes: { editMode: mode.Text }, expected: { panHint: true } },
            { tag: "pan hint in Inpaint", changes: { editMode: mode.Inpaint }, expected: { panHint: true, selectAll: false } },
            { tag: "pan hint in DustRemoval", changes: { editMode: mode.DustRemoval }, expected: { panHint: true } },
            { tag: "pan hint in GanRemoval", changes: { editMode: mode.GanRemoval }, expected: { panHint: true } },
            { tag: "no pan hint in Faces", changes: { editMode: mode.Faces }, expected: { panHint: false, eye: true } },
            { tag: "GanRemoval without strokes: no check mark nor word",
              changes: { editMode: mode.GanRemoval, healingNoStrokes: true },
              expected: { checkMark: false, resultWord: false } },
            { tag: "GanRemoval with strokes: check mark and word",
              changes: { editMode: mode.GanRemoval, healingNoStrokes: false },
              expected: { checkMark: true, resultWord: true } },
            { tag: "no strokes matter only in GanRemoval", changes: { healingNoStrokes: true },
              expected: { checkMark: true, resultWord: true } },
            { tag: "empty filter order: no check mark nor word", changes: { enhanced: false },
              expected: { checkMark: false, resultWord: false } },
            { tag: "held view-original key: word, no check mark", changes: { viewOriginal: true },
              expected: { checkMark: false, resultWord: true, eye: true } },
            { tag: "generating a preview: no result", changes: { generatingPreview: true },
              expected: { checkMark: false, resultWord: false } },
            { tag: "an error: warning, text and help link, no result", changes: { errorStatus: "Model failed" },
              expected: { warning: true, errorText: true, helpLink: true, checkMark: false, resultWord: false } },
            { tag: "out of memory: no help link", changes: { errorStatus: "Out of memory" },
              expected: { warning: true, errorText: true, helpLink: false } },
            { tag: "no error: no warning", changes: {},
              expected: { warning: false, errorText: false, helpLink: false } },
            { tag: "single view: no capture", changes: { singleView: true }, expected: { capture: false } },
            { tag: "side by side or split: capture", changes: { singleView: false }, expected: { capture: true } },
            { tag: "processing: spinner, text and bar", changes: { processing: true, enhanced: false },
              expected: { spinner: true, progressText: true, progressBar: true, checkMark: false } },
            { tag: "SuperFocus ignores processing for the spinner",
              changes: { editMode: mode.SuperFocus, processing: true },
              expected: { spinner: false, progressText: false, progressBar: true } },
            { tag: "SuperFocus spins while generating",
              changes: { editMode: mode.SuperFocus, generatingPreview: true },
              expected: { spinner: true, progressText: true, progressBar: false } },
            { tag: "SuperFocusSelection follows processing",
              changes: { editMode: mode.SuperFocusSelection, processing: true },
              expected: { spinner: true, progressText: true } },
            { tag: "SuperFocusSelection ignores a generating preview",
              changes: { editMode: mode.SuperFocusSelection, generatingPreview: true },
              expected: { spinner: false, progressText: false } },
        ]
    }

    function test_cells(data) {
        const cells = BarRules.cells(state(data.changes), mode)
        for (const key in data.expected)
            compare(cells[key], data.expected[key], key)
    }

    function test_resultWord_data() {
        return [
            { tag: "plain", finished: false, superFocus: false, original: false, word: "Enhanced" },
            { tag: "eye alone stays Enhanced", finished: false, superFocus: false, original: false, word: "Enhanced" },
            { tag: "held key", finished: false, superFocus: false, original: true, word: "Original" },
            { tag: "preview generated in the card", finished: true, superFocus: true, original: true,
              word: "Preview generated" },
            { tag: "finished without the card", finished: true, superFocus: false, original: false, word: "Enhanced" },
            { tag: "card without a finished preview", finished: false, superFocus: true, original: false,
              word: "Enhanced" },
        ]
    }

    function test_resultWord(data) {
        compare(BarRules.resultWord(data.finished, data.superFocus, data.original), data.word)
    }

    function test_progressText_data() {
        return [
            { tag: "noise", status: "Reducing noise", generating: false, editMode: mode.None, text: "Denoising" },
            { tag: "enhancing", status: "Enhancing 2x", generating: false, editMode: mode.None, text: "Upscaling" },
            { tag: "empty in DustRemoval", status: "", generating: false, editMode: mode.DustRemoval,
              text: "Removing selected area" },
            { tag: "empty elsewhere", status: "", generating: false, editMode: mode.None, text: "" },
            { tag: "other status as it stands", status: "Sharpening", generating: false, editMode: mode.DustRemoval,
              text: "Sharpening" },
            { tag: "generating comes first", status: "Reducing noise", generating: true, editMode: mode.SuperFocus,
              text: "Generating preview" },
            { tag: "case matters", status: "Noise", generating: false, editMode: mode.None, text: "Noise" },
        ]
    }

    function test_progressText(data) {
        compare(BarRules.progressText(data.status, data.generating, data.editMode, mode), data.text)
    }

    function test_progressFill_data() {
        return [
            { tag: "half", progress: 0.5, status: "Denoising", width: 78.5 },
            { tag: "total 1 with a status: empty", progress: 1, status: "Upscaling", width: 0 },
            { tag: "total 1 without a status: full", progress: 1, status: "", width: 157 },
            { tag: "none", progress: 0, status: "", width: 0 },
            { tag: "not a number", progress: NaN, status: "", width: 0 },
            { tag: "above 1 held at the track", progress: 1.5, status: "", width: 157 },
        ]
    }

    function test_progressFill(data) {
        compare(BarRules.progressFill(157, data.progress, data.status), data.width)
    }

    function test_selectAll_data() {
        return [
            { tag: "all of two", selected: 2, loaded: 2, checked: true },
            { tag: "one of two", selected: 1, loaded: 2, checked: false },
            { tag: "none of none", selected: 0, loaded: 0, checked: false },
        ]
    }

    function test_selectAll(data) {
        compare(BarRules.allSelected(data.selected, data.loaded), data.checked)
    }

    function test_selectAllSignal() {
        compare(BarRules.selectAllSignal(true), "selectAllImages")
        compare(BarRules.selectAllSignal(false), "deselectAllImages")
    }

    function test_healingNoStrokes_data() {
        const stroke = { "id": 1, "points": [] }
        return [
            { tag: "no filter", controls: { "Denoise": {} }, none: true },
            { tag: "no controls", controls: undefined, none: true },
            { tag: "empty subject", controls: { "GAN Removal": { "subjectSettings": {} } }, none: true },
            { tag: "no stroke list", controls: { "GAN Removal": { "subjectSettings": { "model": "x" } } }, none: true },
            { tag: "empty strokes", controls: { "GAN Removal": { "subjectSettings": { "strokes": [] } } }, none: true },
            { tag: "a stroke", controls: { "GAN Removal": { "subjectSettings": { "strokes": [stroke] } } }, none: false },
        ]
    }

    function test_healingNoStrokes(data) {
        compare(BarRules.healingNoStrokes(data.controls), data.none)
    }

    function test_capturePath_data() {
        return [
            { tag: "name with its extension", folder: "/home/a/Downloads", name: "photo.jpg",
              path: "/home/a/Downloads/photo.jpg_before_and_after.png" },
            { tag: "nothing of the name dropped", folder: "/d", name: "my.photo.final.tif",
              path: "/d/my.photo.final.tif_before_and_after.png" },
            { tag: "folder with a slash", folder: "/d/", name: "x.png", path: "/d/x.png_before_and_after.png" },
            { tag: "space and accents kept", folder: "/home/a/Mes téléchargements", name: "été.jpg",
              path: "/home/a/Mes téléchargements/été.jpg_before_and_after.png" },
            { tag: "no folder: no path", folder: "", name: "x.jpg", path: "" },
            { tag: "a web address is not a folder", folder: "https://example.org/d", name: "x.jpg", path: "" },
            { tag: "an undecoded file address is not a folder", folder: "file:///home/a/My%20Downloads",
              name: "x.jpg", path: "" },
        ]
    }

    function test_capturePath(data) {
        compare(BarRules.capturePath(data.folder, data.name), data.path)
    }

    function test_captureTexts() {
        compare(BarRules.captureEventOs(false, "12"), "Linux 12")
        compare(BarRules.captureEventOs(true, "14.1"), "MacOS 14.1")
        compare(BarRules.captureLinkText(false, true), "View in file explorer")
        compare(BarRules.captureLinkText(true, true), "View in finder")
        compare(BarRules.captureLinkText(false, false), "Could not save the capture")
    }

    function test_captureEnabled_data() {
        return [
            { tag: "completed", loading: false, autopilot: false, state: ProgressState.Completed, enabled: true },
            { tag: "loading", loading: true, autopilot: false, state: ProgressState.Completed, enabled: false },
            { tag: "Vureruviz running", loading: false, autopilot: true, state: ProgressState.Completed, enabled: false },
            { tag: "processing", loading: false, autopilot: false, state: ProgressState.Processing, enabled: false },
            { tag: "cropping", loading: false, autopilot: false, state: ProgressState.Cropping, enabled: false },
            { tag: "original shown", loading: false, autopilot: false, state: ProgressState.ViewOriginal, enabled: false },
        ]
    }

    function test_captureEnabled(data) {
        compare(BarRules.captureEnabled(data.loading, data.autopilot, data.state, ProgressState.Completed), data.enabled)
    }

    function test_supportLink_data() {
        const article = BarRules.modelErrorArticle
        return [
            { tag: "site", site: "https://help.example.org", address: "https://help.example.org" + article },
            { tag: "trailing slash", site: "https://help.example.org/", address: "https://help.example.org" + article },
            { tag: "unset", site: "", address: "" },
            { tag: "undefined", site: undefined, address: "" },
            { tag: "plain http refused", site: "http://help.example.org", address: "" },
            { tag: "file refused", site: "file:///tmp", address: "" },
        ]
    }

    function test_supportLink(data) {
        compare(BarRules.supportLink(data.site, BarRules.modelErrorArticle), data.address)
    }

    function test_article() {
        compare(BarRules.modelErrorArticle, "/article/123-fixing-error-loading-model-in-vorne-lumetra")
    }
}
