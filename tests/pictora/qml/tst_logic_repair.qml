import QtQuick
import QtTest
import pictora

// The repair cards' rules (which filter a card edits, what a stroke stores)
// and the text card's model list.
TestCase {
    name: "RepairCardRules"

    function test_editedFilter_data() {
        const controls = {
            "Dust Removal": { "category": "Dust Removal" },
            "Dust Removal2": { "category": "Dust Removal" },
            "Cloud Dust Removal": { "category": "Cloud" },
            "Cloud": { "category": "Cloud" },
            "GAN Removal": { "category": "GAN Removal" },
            "GAN Removal3": { "category": "GAN Removal" },
            "Denoise": { "category": "Denoise" }
        }
        return [
            { tag: "dust: a second dust filter", kind: "dust", current: "Dust Removal2", expected: "Dust Removal2" },
            { tag: "dust: the cloud's dust filter", kind: "dust", current: "Cloud Dust Removal", expected: "Cloud Dust Removal" },
            { tag: "dust: another cloud filter", kind: "dust", current: "Cloud", expected: "Dust Removal" },
            { tag: "dust: a healing filter", kind: "dust", current: "GAN Removal3", expected: "Dust Removal" },
            { tag: "dust: another kind", kind: "dust", current: "Denoise", expected: "Dust Removal" },
            { tag: "dust: none current", kind: "dust", current: "", expected: "Dust Removal" },
            { tag: "dust: a name not in the controls", kind: "dust", current: "Dust Removal7", expected: "Dust Removal" },
            { tag: "healing: a third healing filter", kind: "healing", current: "GAN Removal3", expected: "GAN Removal3" },
            { tag: "healing: a dust filter", kind: "healing", current: "Dust Removal2", expected: "GAN Removal" }
        ].map(row => Object.assign({ controls: controls }, row))
    }

    function test_editedFilter(data) {
        const fixed = data.kind === "dust" ? "Dust Removal" : "GAN Removal"
        compare(RepairCards.editedFilter(data.kind, data.current, data.controls, fixed), data.expected)
    }

    function test_paintedSettings_data() {
        return [
            { tag: "first stroke", strokes: undefined, expected: ["s"] },
            { tag: "at the end", strokes: [{ "id": "a" }, { "id": "b" }], expected: ["a", "b", "s"] }
        ]
    }

    function test_paintedSettings(data) {
        const before = data.strokes ? data.strokes.slice() : undefined
        const settings = RepairCards.paintedSettings(data.strokes, { "id": "s" })
        compare(settings.strokes.map(s => s.id), data.expected)
        compare(settings.feather, 100)
        compare(Object.keys(settings).sort(), ["feather", "strokes"])
        compare(data.strokes, before, "the stored list is not changed in place")
    }

    function test_strokesOf_data() {
        return [
            { tag: "no entry", entry: undefined, expected: 0 },
            { tag: "no subject settings", entry: {}, expected: 0 },
            { tag: "no stroke list", entry: { "subjectSettings": {} }, expected: 0 },
            { tag: "two strokes", entry: { "subjectSettings": { "strokes": [{}, {}] } }, expected: 2 }
        ]
    }

    function test_strokesOf(data) {
        compare(RepairCards.strokesOf(data.entry).length, data.expected)
    }

    function test_textShownModel_data() {
        return [
            { tag: "no stroke list", settings: { "model": "Text Recovery" }, expected: "All" },
            { tag: "strokes", settings: { "model": "Text Recovery", "strokes": [{}] }, expected: "Custom" },
            { tag: "text", settings: { "model": "Text Recovery", "strokes": [] }, expected: "Text" },
            { tag: "cleared", settings: { "model": "none", "strokes": [] }, expected: "Custom" },
            { tag: "a selection model", settings: { "model": "Sky", "strokes": [] }, expected: "" }
        ]
    }

    function test_textShownModel(data) {
        const index = BrushRules.shownModel(data.settings, BrushRules.textModels)
        compare(index >= 0 ? BrushRules.textModels[index].text : "", data.expected)
        compare(BrushRules.customIndexOf(BrushRules.textModels), 2)
        compare(BrushRules.customIndexOf(BrushRules.selectionModels), BrushRules.customIndex)
    }
}
