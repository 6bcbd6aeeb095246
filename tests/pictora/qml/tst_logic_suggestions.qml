import QtQuick
import QtTest
import "../../../pictora/logic/SuggestionRules.js" as Rules
import "../../../pictora/logic/PanelCards.js" as Cards

TestCase {
    name: "SuggestionRules"

    // Subject settings of a stack: name -> model (absent: no settings).
    function settingsOf(models) {
        return name => (name in models) ? { "model": models[name], "strokes": [] } : undefined
    }

    function test_collapseSubject_data() {
        return [
            { tag: "subject and background give all", tokens: ["Denoise-Subject", "Denoise-Portrait", "Denoise-Background",
                                                                 "Sharpen-All", "Denoise-Subject"],
              expected: ["Denoise-Subject", "Denoise-Background", "Denoise-All", "Sharpen-All"] },
            { tag: "duplicates go", tokens: ["Face Recovery-", "Face Recovery-", "Sharpen-Sky"],
              expected: ["Face Recovery-", "Sharpen-Sky"] },
            { tag: "bases in first order", tokens: ["Sharpen-Sky", "Denoise-All", "Sharpen-Portrait"],
              expected: ["Sharpen-Sky", "Sharpen-Portrait", "Denoise-All"] },
            { tag: "a further dash ends the subject", tokens: ["Denoise-Subject-x", "Denoise-Subject"],
              expected: ["Denoise-Subject"] },
            { tag: "nothing", tokens: [], expected: [] }
        ]
    }

    function test_collapseSubject(data) {
        compare(Rules.collapseSubject(data.tokens), data.expected)
    }

    function test_appliedTokens_data() {
        return [
            { tag: "uncounted names left out", order: ["RAW", "Enhance", "Vozid Udizi", "Dust Removal"], models: {},
              expected: [] },
            { tag: "a second upscale counts", order: ["Enhance", "Enhance2"], models: {}, expected: ["Enhance-"] },
            { tag: "models and numbered names", order: ["Denoise", "Denoise2", "Sharpen"],
              models: { "Denoise": "Subject", "Denoise2": "Background", "Sharpen": "All" },
              expected: ["Denoise-Subject", "Denoise-Background", "Denoise-All", "Sharpen-All"] },
            { tag: "no settings, no model", order: ["Exposure Adjust", "Face Recovery"], models: { "Face Recovery": "All" },
              expected: ["Exposure Adjust-", "Face Recovery-"] }
        ]
    }

    function test_appliedTokens(data) {
        compare(Rules.appliedTokens(data.order, settingsOf(data.models)), data.expected)
    }

    function facts(changes) {
        const base = { "record": {}, "faceDetectOption": "subject", "tooLarge": false, "autopilotUpscale": false,
                       "genai": true, "allowGenAi": true, "isRaw": false, "pluginMode": false, "dngSupported": true,
                       "pending": [], "order": [], "settingsOf": settingsOf({}) }
        return Object.assign(base, changes)
    }

    function test_excludedTokens_data() {
        // Collapsed first; the subjects collapsing drops stay excluded.
        const raw = ["White Balance Adjust-Subject", "White Balance Adjust-Background", "White Balance Adjust-All",
                     "Exposure Adjust-Subject", "Exposure Adjust-Background", "Exposure Adjust-All",
                     "White Balance Adjust-Portrait", "White Balance Adjust-Landscape", "White Balance Adjust-Sky",
                     "Exposure Adjust-Portrait", "Exposure Adjust-Landscape", "Exposure Adjust-Sky"]
        return [
            { tag: "nothing to exclude", facts: {}, expected: [] },
            { tag: "no faces found", facts: { "record": { "autoFaces": [] } }, expected: ["Face Recovery-"] },
            { tag: "faces found", facts: { "record": { "autoFaces": [{}] } }, expected: [] },
            { tag: "faces not looked for", facts: { "faceDetectOption": "none" }, expected: ["Face Recovery-"] },
            { tag: "no text", facts: { "record": { "existText": false } },
              expected: ["Text Recovery-All", "Text Recovery-Text"] },
            { tag: "text unknown", facts: { "record": { "existText": undefined } }, expected: [] },
            { tag: "too large", facts: { "tooLarge": true }, expected: ["Enhance-"] },
            { tag: "Vureruviz upscales", facts: { "autopilotUpscale": true }, expected: ["Enhance-"] },
            { tag: "account without generation", facts: { "genai": false }, expected: ["Inpaint-"] },
            { tag: "generation not allowed", facts: { "allowGenAi": false }, expected: ["Inpaint-"] },
            { tag: "raw in a host without DNG", facts: { "isRaw": true, "pluginMode": true, "dngSupported": false },
              expected: raw },
            { tag: "raw in a host with DNG", facts: { "isRaw": true, "pluginMode": true, "dngSupported": true }, expected: [] },
            { tag: "pending subject leaves background open",
              facts: { "pending": [{ "filterName": "Denoise", "subject": "Subject" }] },
              expected: ["Denoise-Portrait", "Denoise-All", "Denoise-Landscape", "Denoise-Sky", "Denoise-Subject"] },
            { tag: "pending all", facts: { "pending": [{ "filterName": "Sharpen", "subject": "All" }] },
              expected: ["Sharpen-Subject", "Sharpen-Background", "Sharpen-All", "Sharpen-Portrait", "Sharpen-Landscape",
                         "Sharpen-Sky"] },
            { tag: "pending sky", facts: { "pending": [{ "filterName": "Sharpen", "subject": "Sky" }] },
              expected: ["Sharpen-Subject", "Sharpen-Background", "Sharpen-All", "Sharpen-Portrait", "Sharpen-Sky"] },
            { tag: "pending without subject", facts: { "pending": [{ "filterName": "Face Recovery", "subject": "" }] },
              expected: ["Face Recovery-Portrait", "Face Recovery-"] },
            { tag: "stack: RAW excludes denoising all", facts: { "order": ["RAW", "Sharpen"],
                                                                 "settingsOf": settingsOf({ "Sharpen": "Sky" }) },
              expected: ["Denoise-All", "Sharpen-Sky"] }
        ]
    }

    function test_excludedTokens(data) {
        compare(Rules.excludedTokens(facts(data.facts)), data.expected)
    }

    function test_decomposeFilter_data() {
        return [
            { tag: "subject", token: "Denoise-Subject", expected: { "filterName": "Denoise", "subject": "Subject" } },
            { tag: "no subject", token: "Face Recovery-", expected: { "filterName": "Face Recovery", "subject": "" } },
            { tag: "first dash", token: "A-B-C", expected: { "filterName": "A", "subject": "B-C" } },
            { tag: "empty", token: "", expected: null },
            { tag: "no dash", token: "Denoise", expected: null }
        ]
    }

    function test_decomposeFilter(data) {
        compare(Rules.decomposeFilter(data.token), data.expected)
    }

    function test_adjustInitial_data() {
        const e = (f, s) => ({ "filterName": f, "subject": s })
        return [
            { tag: "tiny subject reads all", entry: e("Denoise", "Subject"), ratio: 0.005, type: "Auto", intel: {},
              expected: e("Denoise", "All") },
            { tag: "sharpen takes the decision", entry: e("Sharpen", "Subject"), ratio: 0.5, type: "Auto",
              intel: { "subjectDecision": "Portrait" }, expected: e("Sharpen", "Portrait") },
            { tag: "sharpen without decision", entry: e("Sharpen", "Subject"), ratio: undefined, type: "Auto", intel: {},
              expected: e("Sharpen", "") },
            { tag: "setting Subject applies to All", entry: e("Denoise", "All"), ratio: 0.001, type: "Subject",
              intel: {}, expected: e("Denoise", "All") },
            { tag: "background kept without the setting", entry: e("Sharpen", "Background"), ratio: 0.001,
              type: "Auto", intel: { "subjectDecision": "Portrait" }, expected: e("Sharpen", "Background") },
            { tag: "text untouched", entry: e("Text Recovery", "Text"), ratio: 0.001, type: "Subject", intel: {},
              expected: e("Text Recovery", "Text") },
            { tag: "nothing drawn", entry: null, ratio: 0.001, type: "Subject", intel: {}, expected: null }
        ]
    }

    function test_adjustInitial(data) {
        compare(Rules.adjustInitial(data.entry, data.ratio, data.type, data.intel), data.expected)
    }

    function test_samples_data() {
        return [
            { tag: "1", path: "/x/1-texas-theater-bishop-arts.jpg", row: "Sharpen the subject" },
            { tag: "2", path: "/x/2-noisy-bird.jpg", row: "Denoise all" },
            { tag: "3", path: "3-scanned-slide.jpg", row: "Recover faces" },
            { tag: "4", path: "/y/4-drone-forest.jpg", row: "Upscale" },
            { tag: "5", path: "/y/5-parking-meters.jpg", row: "Remove an object" },
            { tag: "6", path: "/y/6-blurry-great-dane.jpeg", row: "Vozid udizi" },
            { tag: "other", path: "/y/bird.jpg", row: "" }
        ]
    }

    function test_samples(data) {
        const entry = Rules.sampleSuggestion(data.path)
        compare(entry ? Rules.rowText(Rules.displayName(entry.filterName), entry.subject) : "", data.row)
    }

    function test_rowText_data() {
        return [
            { tag: "denoise subject", category: "Denoise", subject: "Subject", row: "Denoise the subject" },
            { tag: "sharpen all", category: "Sharpen", subject: "All", row: "Sharpen all" },
            { tag: "lighting", category: "Exposure Adjust", subject: "Background", row: "Adjust the background lighting" },
            { tag: "color", category: "White Balance Adjust", subject: "All", row: "Balance all color" },
            { tag: "text", category: "Text Recovery", subject: "Text", row: "Preserve text" },
            { tag: "faces", category: "Face Recovery", subject: "", row: "Recover faces" },
            { tag: "unknown category", category: "Cloud", subject: "Sky", row: "sky" }
        ]
    }

    function test_rowText(data) {
        compare(Rules.rowText(Rules.displayName(data.category), data.subject), data.row)
        if (Rules.displayName(data.category) !== "")
            compare(Rules.categoryOfDisplay(Rules.displayName(data.category)), data.category)
    }

    function test_tooLarge_data() {
        return [
            { tag: "24 MP", size: Qt.size(6000, 4000), expected: true },
            { tag: "just under", size: Qt.size(5999, 4000), expected: false },
            { tag: "none", size: Qt.size(0, 0), expected: false }
        ]
    }

    function test_tooLarge(data) {
        compare(Rules.isTooLarge(data.size), data.expected)
    }

    // ---- The panel's cards and buttons ----------------------------------

    function test_cloudTime_data() {
        return [
            { tag: "10 MB, estimate 60", bytes: 10000000, estimate: 60, text: "1MIN 49S" },
            { tag: "3814 s", total: 3814, text: "1H 3MIN" },
            { tag: "3600 s", total: 3600, text: "1H" },
            { tag: "120 s", total: 120, text: "2MIN " },
            { tag: "45 s", total: 45, text: "45S" },
            { tag: "hours hide seconds", total: 3661, text: "1H 1MIN" }
        ]
    }

    function test_cloudTime(data) {
        const total = data.total ?? Cards.cloudSeconds(data.bytes, data.estimate)
        compare(Cards.durationText(total), data.text)
    }

    function test_presetButton_data() {
        return [
            { tag: "lone Brisa", order: ["Brisa"], models: { "Brisa": "irwn" }, categories: { "Brisa": "Enhance" },
              expected: false },
            { tag: "Brisa with Denoise", order: ["Denoise", "Brisa"], models: { "Brisa": "irwn", "Denoise": "m" },
              categories: { "Brisa": "Enhance", "Denoise": "Denoise" }, expected: true },
            { tag: "only removal filters", order: ["RAW", "Inpaint"], models: {}, categories: { "RAW": "RAW", "Inpaint": "Inpaint" },
              expected: false },
            { tag: "a card open", order: ["Denoise"], models: {}, categories: { "Denoise": "Denoise" }, editMode: 2,
              expected: false },
            { tag: "collapsed", order: ["Denoise"], models: {}, categories: { "Denoise": "Denoise" }, collapsed: true,
              expected: false }
        ]
    }

    function test_presetButton(data) {
        compare(Cards.presetButtonShown(data.collapsed === true, data.editMode ?? 0, data.order.length, data.order,
                                        n => data.categories[n] ?? "", n => data.models[n] ?? ""), data.expected)
    }

    // Per edit mode: the card host and the grid items, with a Remove card
    // that has no strokes, a Vozid udizi card that needs a render and no
    // cloud estimate.
    function test_lifecycle_data() {
        return [
            { tag: "None", mode: 0, card: "", items: ["preset"] },
            { tag: "Crop", mode: 1, card: "crop", items: [] },
            { tag: "Subject", mode: 2, card: "subject", items: ["done"] },
            { tag: "Faces", mode: 3, card: "faces", items: ["done"] },
            { tag: "Text", mode: 4, card: "text", items: ["done"] },
            { tag: "Inpaint", mode: 5, card: "remove", items: ["removalSave"] },
            { tag: "Inpaint with strokes", mode: 5, strokes: 2, card: "remove", items: ["removeRow"] },
            { tag: "SuperFocus", mode: 6, card: "superFocus", items: ["focusRender"] },
            { tag: "SuperFocus with estimate", mode: 6, estimate: 30, card: "superFocus", items: ["cloudRender", "focusRender"] },
            { tag: "SuperFocusSelection", mode: 7, card: "superFocus", items: ["focusRender", "done"] },
            { tag: "DustRemoval", mode: 8, card: "dust", items: ["done"] },
            { tag: "GanRemoval", mode: 9, card: "healing", items: ["done"] },
            { tag: "GanRemoval collapsed", mode: 9, collapsed: true, card: "", items: ["done"] }
        ]
    }

    function test_lifecycle(data) {
        compare(Cards.cardFor(data.mode, data.collapsed === true), data.card)
        const shown = Cards.bottomItems({
            "editMode": data.mode, "cloudAvailable": data.mode === 6 || data.mode === 7,
            "estimate": data.estimate ?? 0, "requiresRender": true,
            "focusCardVisible": data.mode === 6 || data.mode === 7, "removeCardVisible": data.mode === 5,
            "strokes": data.strokes ?? 0, "presetShown": data.mode === 0
        })
        compare(Object.keys(shown).filter(k => shown[k]), data.items)
    }

    function test_pickerTop_data() {
        return [
            { tag: "fits", top: 100, height: 200, bottom: 600, expected: 100 },
            { tag: "lifted 10 px above the column's end", top: 500, height: 200, bottom: 600, expected: 390 },
            { tag: "never above the top", top: 100, height: 700, bottom: 600, expected: 0 }
        ]
    }

    function test_pickerTop(data) {
        compare(Cards.pickerTop(data.top, data.height, data.bottom), data.expected)
    }

    function test_tips_data() {
        const flags = { "filtertips": { "payload": { "Denoise": [{ "headingText": "a" }],
                                                     "Sharpen2": [{ "headingText": "b" }, { "headingText": "c" }] } } }
        return [
            { tag: "by filter name", flags: flags, dismissed: {}, filter: "Denoise", count: 1, shown: true },
            { tag: "Sharpen2 its own", flags: flags, dismissed: {}, filter: "Sharpen2", count: 2, shown: true },
            { tag: "Sharpen has none", flags: flags, dismissed: {}, filter: "Sharpen", count: 0, shown: false },
            { tag: "dismissed", flags: flags, dismissed: { "Denoise": true }, filter: "Denoise", count: 1, shown: false },
            { tag: "no current filter", flags: flags, dismissed: {}, filter: "", count: 0, shown: false },
            { tag: "no flag", flags: {}, dismissed: {}, filter: "Denoise", count: 0, shown: false },
            { tag: "payload not a map", flags: { "filtertips": { "payload": "x" } }, dismissed: {}, filter: "Denoise",
              count: 0, shown: false }
        ]
    }

    function test_tips(data) {
        compare(Cards.tipsOf(data.flags, data.filter).length, data.count)
        compare(Cards.tipsShown(data.flags, data.dismissed, data.filter), data.shown)
    }

    function test_links_data() {
        return [
            { tag: "https", url: "https://example.org/v", link: "https://example.org/v", picture: "https://example.org/v" },
            { tag: "http", url: "http://example.org/v", link: "http://example.org/v", picture: "http://example.org/v" },
            { tag: "qrc", url: "qrc:/images/a.png", link: "", picture: "qrc:/images/a.png" },
            { tag: "file", url: "file:///etc/passwd", link: "", picture: "" },
            { tag: "javascript", url: "javascript:alert(1)", link: "", picture: "" },
            { tag: "unknown scheme", url: "vorne-x:open", link: "", picture: "" },
            { tag: "relative", url: "images/a.png", link: "", picture: "" },
            { tag: "empty", url: "", link: "", picture: "" }
        ]
    }

    function test_links(data) {
        compare(Cards.safeLink(data.url), data.link)
        compare(Cards.safePicture(data.url), data.picture)
    }

    function test_escapeHtml() {
        compare(Cards.escapeHtml("<b>\"a\" & 'b'</b>"), "&lt;b&gt;&quot;a&quot; &amp; &#39;b&#39;&lt;/b&gt;")
    }
}
