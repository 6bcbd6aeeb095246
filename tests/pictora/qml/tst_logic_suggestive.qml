import QtQuick
import QtTest
import "../../../pictora/logic/SuggestionRules.js" as Rules

// The suggestive card's rules: its variant of the exclusions and the initial
// subject, the preset pick from the history, the row order, the card's
// height, its two buttons and the downloaded tutorial list.
TestCase {
    name: "SuggestiveRules"

    function settingsOf(models) {
        return name => (name in models) ? { "model": models[name], "strokes": [] } : undefined
    }

    function facts(changes) {
        const base = { "record": {}, "faceDetectOption": "subject", "tooLarge": false, "autopilotUpscale": false,
                       "genai": true, "allowGenAi": true, "isRaw": false, "pluginMode": false, "dngSupported": true,
                       "pending": [], "order": [], "settingsOf": settingsOf({}) }
        return Object.assign(base, changes)
    }

    // Each difference from the list's rules, beside the list's answer.
    function test_excludedVariant_data() {
        const dust = { "order": ["Dust Removal"], "settingsOf": settingsOf({ "Dust Removal": "Sky" }) }
        const preset = { "pending": [{ "filterName": "My look", "subject": "", "isPreset": true }] }
        return [
            { tag: "Vureruviz upscales", facts: { "autopilotUpscale": true }, list: ["Enhance-"], card: [] },
            { tag: "too large", facts: { "tooLarge": true }, list: ["Enhance-"], card: ["Enhance-"] },
            { tag: "dust removal with its model", facts: dust, list: ["Dust Removal-"], card: ["Dust Removal-Sky"] },
            { tag: "pending preset", facts: preset, list: ["My look-Portrait", "My look-"], card: [] },
            { tag: "pending filter", facts: { "pending": [{ "filterName": "Face Recovery", "subject": "" }] },
              list: ["Face Recovery-Portrait", "Face Recovery-"], card: ["Face Recovery-Portrait", "Face Recovery-"] }
        ]
    }

    function test_excludedVariant(data) {
        compare(Rules.excludedTokens(facts(data.facts)), data.list)
        compare(Rules.excludedTokens(facts(Object.assign({ "suggestive": true }, data.facts))), data.card)
    }

    function test_displayNames_data() {
        return [
            { tag: "dust has no row", category: "Dust Removal", list: "Dust & scratch", card: "" },
            { tag: "denoise", category: "Denoise", list: "Denoise", card: "Denoise" },
            { tag: "unknown", category: "Cloud", list: "", card: "" }
        ]
    }

    function test_displayNames(data) {
        compare(Rules.displayName(data.category), data.list)
        compare(Rules.suggestiveDisplayName(data.category), data.card)
    }

    function test_adjustSuggestive_data() {
        const e = (f, s) => ({ "filterName": f, "subject": s })
        return [
            { tag: "tiny subject reads all", entry: e("Denoise", "Subject"), ratio: 0.005, type: "Auto", intel: {},
              expected: e("Denoise", "All") },
            { tag: "sharpen takes the subject type", entry: e("Sharpen", "Subject"), ratio: 0.5, type: "Auto",
              intel: {}, expected: e("Sharpen", "Auto") },
            { tag: "decision for sharpen", entry: e("Sharpen", "Subject"), ratio: 0.5, type: "Auto",
              intel: { "subjectDecision": "Portrait" }, expected: e("Sharpen", "Portrait") },
            { tag: "decision for lighting too", entry: e("Exposure Adjust", "Background"), ratio: 0.5, type: "Auto",
              intel: { "subjectDecision": "Subject" }, expected: e("Exposure Adjust", "Subject") },
            { tag: "decision overrides all", entry: e("Exposure Adjust", "Subject"), ratio: 0.001, type: "Subject",
              intel: { "subjectDecision": "Portrait" }, expected: e("Exposure Adjust", "Portrait") },
            { tag: "no decision for denoise", entry: e("Denoise", "Background"), ratio: 0.5, type: "Auto",
              intel: { "subjectDecision": "Portrait" }, expected: e("Denoise", "Background") },
            { tag: "empty decision", entry: e("Exposure Adjust", "Sky"), ratio: 0.5, type: "Auto",
              intel: { "subjectDecision": "" }, expected: e("Exposure Adjust", "Sky") },
            { tag: "text untouched", entry: e("Text Recovery", "Text"), ratio: 0.001, type: "Subject", intel: {},
              expected: e("Text Recovery", "Text") },
            { tag: "nothing drawn", entry: null, ratio: 0.001, type: "Subject", intel: {}, expected: null }
        ]
    }

    function test_adjustSuggestive(data) {
        compare(Rules.adjustSuggestive(data.entry, data.ratio, data.type, data.intel), data.expected)
    }

    function test_presetBucket_data() {
        return [
            { tag: "small", blur: 1, noise: 2, size: Qt.size(3000, 2000), expected: "1-2-0-" },
            { tag: "12 MP", blur: 0, noise: 0, size: Qt.size(4000, 3000), expected: "0-0-1-" },
            { tag: "24 MP", blur: 3, noise: 1, size: Qt.size(6000, 4000), expected: "3-1-2-" }
        ]
    }

    function test_presetBucket(data) {
        compare(Rules.presetBucket(data.blur, data.noise, data.size), data.expected)
    }

    // random is a number in [0, 1): each row is tried at its low end, the
    // middle and its high end.
    function test_pickPreset_data() {
        const b = "1-2-0-"
        return [
            { tag: "a lone preset is always picked", selections: { "1-2-0-Warm": 3 }, presets: ["Warm"],
              picks: ["Warm", "Warm", "Warm"] },
            { tag: "a lone preset beside a small plain weight", selections: { "1-2-0-": 1, "1-2-0-Warm": 3 },
              presets: ["Warm"], picks: ["Warm", "Warm", "Warm"] },
            { tag: "deleted presets give none", selections: { "1-2-0-Gone": 5, "1-2-0-Old": 2 }, presets: ["Warm"],
              picks: ["", "", ""] },
            { tag: "another bucket gives none", selections: { "0-2-0-Warm": 5 }, presets: ["Warm"], picks: ["", "", ""] },
            { tag: "zero weight gives none", selections: { "1-2-0-Warm": 0 }, presets: ["Warm"], picks: ["", "", ""] },
            { tag: "a quarter of the bucket needed", selections: { "1-2-0-": 10, "1-2-0-Warm": 3 }, presets: ["Warm"],
              picks: ["", "", ""] },
            { tag: "walked in key order", selections: { "1-2-0-Cool": 1, "1-2-0-Warm": 1 }, presets: ["Warm", "Cool"],
              picks: ["Cool", "Warm", "Warm"] },
            { tag: "small weights left out", selections: { "1-2-0-Cool": 1, "1-2-0-Warm": 9 }, presets: ["Warm", "Cool"],
              picks: ["Warm", "Warm", "Warm"] }
        ].map(row => Object.assign(row, { "bucket": b }))
    }

    function test_pickPreset(data) {
        const randoms = [0, 0.5, 0.999]
        for (let i = 0; i < randoms.length; ++i) {
            const pick = Rules.pickPreset(data.selections, data.bucket, data.presets, randoms[i])
            compare(pick.name, data.picks[i], "random " + randoms[i])
            compare(pick.error, "")
        }
    }

    // Rows alike keep their order, however many there are (the engine's sort
    // is not stable beyond a few elements).
    function test_sortRows() {
        const rows = []
        for (let i = 0; i < 24; ++i)
            rows.push({ "filterType": "F" + i, "subject": "", "isAPFilter": i % 3 === 0, "isPreset": i === 17 })
        rows.push({ "filterType": "B", "subject": "Background", "isAPFilter": false, "isPreset": false })
        rows.push({ "filterType": "A", "subject": "All", "isAPFilter": false, "isPreset": false })
        const sorted = Rules.sortRows(rows).map(r => r.filterType)
        const ap = [0, 3, 6, 9, 12, 15, 18, 21].map(i => "F" + i)
        const plain = [1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 19, 20, 22, 23].map(i => "F" + i)
        compare(sorted, ["F17"].concat(ap, plain, ["A", "B"]))
    }

    function test_cardHeight_data() {
        const f = (changes) => Object.assign({ "minimized": false, "rows": 2, "entries": 2, "loader": false,
                                               "presetButton": true, "applyButton": false, "tutorial": false }, changes)
        return [
            { tag: "minimised", facts: f({ "minimized": true }), expected: 36 },
            { tag: "empty", facts: f({ "rows": 0, "entries": 0 }), expected: 90 },
            { tag: "empty with loader", facts: f({ "rows": 0, "entries": 0, "loader": true }), expected: 112 + 46 },
            { tag: "two rows", facts: f({}), expected: 112 + 92 },
            { tag: "three rows", facts: f({ "rows": 3, "entries": 3 }), expected: 112 + 138 },
            { tag: "loader", facts: f({ "loader": true }), expected: 112 + 92 + 46 },
            { tag: "no button", facts: f({ "presetButton": false }), expected: 112 + 92 - 30 },
            { tag: "apply button only", facts: f({ "presetButton": false, "applyButton": true }), expected: 112 + 92 },
            { tag: "tutorial", facts: f({ "tutorial": true }), expected: 112 + 92 + 141 }
        ]
    }

    function test_cardHeight(data) {
        compare(Rules.cardHeight(data.facts), data.expected)
    }

    function test_presetButton_data() {
        return [
            { tag: "nothing listed", listed: 0, order: ["Denoise"], shows: false },
            { tag: "a denoise", listed: 1, order: ["Denoise"], shows: true },
            { tag: "numbered sharpen", listed: 2, order: ["RAW", "Sharpen2"], shows: true },
            { tag: "only presetless filters", listed: 4, order: ["RAW", "Inpaint", "Vozid Udizi2", "Dust Removal"],
              shows: false }
        ]
    }

    function test_presetButton(data) {
        compare(Rules.presetButtonShows(data.listed, data.order), data.shows)
    }

    function test_applyButton_data() {
        return [
            { tag: "empty stack with a Vureruviz row", collapsed: false, minimized: false, listed: [], ap: true, shows: true },
            { tag: "RAW only", collapsed: false, minimized: false, listed: ["RAW"], ap: true, shows: true },
            { tag: "a filter listed", collapsed: false, minimized: false, listed: ["RAW", "Denoise"], ap: true, shows: false },
            { tag: "no Vureruviz row", collapsed: false, minimized: false, listed: [], ap: false, shows: false },
            { tag: "panel collapsed", collapsed: true, minimized: false, listed: [], ap: true, shows: false },
            { tag: "card minimised", collapsed: false, minimized: true, listed: [], ap: true, shows: false }
        ]
    }

    function test_applyButton(data) {
        compare(Rules.applyButtonShows(data.collapsed, data.minimized, data.listed, data.ap), data.shows)
    }

    // Only web addresses are kept, for the video and the thumbnail alike.
    function test_tutorialList_data() {
        const ok = { "videoUrl": "https://v.example/d", "thumbnailUrl": "http://t.example/d.jpg" }
        return [
            { tag: "web addresses", list: { "Denoise": ok }, kept: ["Denoise"], skipped: [] },
            { tag: "file video", list: { "Denoise": ok, "Sharpen": { "videoUrl": "file:///bin/sh",
                                                                     "thumbnailUrl": "https://t.example/s.jpg" } },
              kept: ["Denoise"], skipped: ["Sharpen"] },
            { tag: "file thumbnail", list: { "Sharpen": { "videoUrl": "https://v.example/s",
                                                          "thumbnailUrl": "file:///etc/passwd" } },
              kept: [], skipped: ["Sharpen"] },
            { tag: "custom scheme", list: { "Inpaint": { "videoUrl": "vorne-x://run", "thumbnailUrl": ok.thumbnailUrl } },
              kept: [], skipped: ["Inpaint"] },
            { tag: "missing thumbnail", list: { "Inpaint": { "videoUrl": ok.videoUrl } }, kept: [], skipped: ["Inpaint"] },
            { tag: "not an object", list: ["Denoise"], kept: [], skipped: [] }
        ]
    }

    function test_tutorialList(data) {
        const list = Rules.tutorialList(JSON.stringify(data.list))
        compare(list.error, "")
        compare(Object.keys(list.data), data.kept)
        compare(list.skipped, data.skipped)
        for (const name of data.kept)
            compare(list.data[name], Object.assign({ "shown": false }, data.list[name]))
    }

    function test_tutorialListBroken() {
        const list = Rules.tutorialList("{ not json")
        verify(list.error !== "")
        compare(list.data, null)
    }

    function test_tutorialAddress_data() {
        return [
            { tag: "none", server: "", address: "" },
            { tag: "blank", server: "  ", address: "" },
            { tag: "server", server: "https://dl.example",
              address: "https://dl.example/deploy/VorneLumetra/static/xqjd_suggestion_tutorial.json" },
            { tag: "trailing slash", server: "http://127.0.0.1:8080/",
              address: "http://127.0.0.1:8080/deploy/VorneLumetra/static/xqjd_suggestion_tutorial.json" }
        ]
    }

    function test_tutorialAddress(data) {
        compare(Rules.tutorialAddress(data.server), data.address)
    }
}
