import QtQuick
import QtTest
import "../../../pictora/logic/PanelRules.js" as Rules

TestCase {
    name: "PanelRules"

    // Categories of a stack: a filter's category is its name without a
    // trailing number, "Cloud" for names listed as cloud-rendered.
    function categoryOf(name, cloud) {
        if ((cloud || []).indexOf(name) >= 0)
            return "Cloud"
        return name.replace(/[0-9]+$/, "")
    }

    function test_adjustedFilterName_data() {
        return [
            { tag: "free", category: "Denoise", order: ["RAW"], expected: "Denoise" },
            { tag: "taken: 2", category: "Denoise", order: ["Denoise"], expected: "Denoise2" },
            { tag: "first gap", category: "Denoise", order: ["Denoise", "Denoise3"], expected: "Denoise2" },
            { tag: "numbered only", category: "Denoise", order: ["Denoise2"], expected: "Denoise" },
            { tag: "2 and 3 taken", category: "Denoise", order: ["Denoise", "Denoise2", "Denoise3"], expected: "Denoise4" },
            { tag: "Brisa", category: "Brisa", order: ["Brisa"], expected: "Brisa2" }
        ]
    }

    function test_adjustedFilterName(data) {
        compare(Rules.adjustedFilterName(data.category, data.order), data.expected)
    }

    function test_placeFilter_data() {
        return [
            { tag: "dust after the inpaint anchor", order: ["RAW", "Denoise", "Inpaint", "Sharpen"],
              name: "Dust Removal", category: "Dust Removal",
              expected: ["RAW", "Denoise", "Inpaint", "Dust Removal", "Sharpen"] },
            { tag: "dust after the last anchor", order: ["Vozid Udizi", "Denoise", "GAN Removal", "Sharpen"],
              name: "Dust Removal", category: "Dust Removal",
              expected: ["Vozid Udizi", "Denoise", "GAN Removal", "Dust Removal", "Sharpen"] },
            { tag: "dust after a cloud anchor", order: ["Denoise", "Focus", "Sharpen"], cloud: ["Focus"],
              name: "Dust Removal", category: "Dust Removal", expected: ["Denoise", "Focus", "Dust Removal", "Sharpen"] },
            { tag: "dust after RAW", order: ["RAW", "Denoise"], name: "Dust Removal", category: "Dust Removal",
              expected: ["RAW", "Dust Removal", "Denoise"] },
            { tag: "dust first", order: ["Denoise"], name: "Dust Removal", category: "Dust Removal",
              expected: ["Dust Removal", "Denoise"] },
            { tag: "dust into nothing", order: [], name: "Dust Removal", category: "Dust Removal",
              expected: ["Dust Removal"] },
            { tag: "RAW first", order: ["Denoise", "Sharpen"], name: "RAW", category: "RAW",
              expected: ["RAW", "Denoise", "Sharpen"] },
            { tag: "others last", order: ["RAW", "Inpaint"], name: "Sharpen", category: "Sharpen",
              expected: ["RAW", "Inpaint", "Sharpen"] }
        ]
    }

    function test_placeFilter(data) {
        const placed = Rules.placeFilter(data.order, data.name, data.category, n => categoryOf(n, data.cloud))
        compare(placed, data.expected)
        verify(placed !== data.order, "a copy, the order untouched")
    }

    function test_locking_data() {
        return [
            { tag: "lock before an added Enhance", rule: "lock", order: ["RAW", "Denoise", "Enhance"], name: "Enhance",
              expected: ["RAW", "Denoise"] },
            { tag: "lock: name not in the order", rule: "lock", order: ["RAW"], name: "Enhance", expected: [] },
            { tag: "unlock back to the previous flattening filter", rule: "unlock",
              order: ["RAW", "Denoise", "Inpaint", "Sharpen", "Enhance"], name: "Enhance",
              expected: ["Inpaint", "Sharpen"] },
            { tag: "unlock everything without one", rule: "unlock", order: ["RAW", "Denoise", "Inpaint", "Sharpen"],
              name: "Inpaint", expected: ["RAW", "Denoise"] },
            { tag: "unlock back to a cloud filter", rule: "unlock", order: ["Denoise", "Focus", "Sharpen", "Inpaint"],
              cloud: ["Focus"], name: "Inpaint", expected: ["Focus", "Sharpen"] },
            { tag: "unlock: a first filter unlocks nothing", rule: "unlock", order: ["Inpaint", "Sharpen"],
              name: "Inpaint", expected: [] },
            { tag: "unlock: name not in the order", rule: "unlock", order: ["Denoise"], name: "Inpaint", expected: [] },
            { tag: "mark before the last Enhance", rule: "mark", order: ["RAW", "Denoise", "Enhance", "Sharpen"],
              expected: ["RAW", "Denoise"] },
            { tag: "mark: Inpaint does not count", rule: "mark", order: ["Denoise", "Inpaint"], expected: [] },
            { tag: "mark before the last of Enhance and Brisa", rule: "mark",
              order: ["Denoise", "Enhance", "Sharpen", "Brisa", "Text Recovery"],
              expected: ["Denoise", "Enhance", "Sharpen"] },
            { tag: "mark by name: Enhance2", rule: "mark", order: ["Denoise", "Enhance2"], expected: ["Denoise"] }
        ]
    }

    function test_locking(data) {
        if (data.rule === "lock")
            compare(Rules.namesToLock(data.order, data.name), data.expected)
        else if (data.rule === "unlock")
            compare(Rules.namesToUnlock(data.order, data.name, n => categoryOf(n, data.cloud)), data.expected)
        else
            compare(Rules.namesToMark(data.order), data.expected)
    }

    function test_autopilotCategories_data() {
        return [
            { tag: "no faces", sizes: [], enhanceBeforeFaces: false },
            { tag: "large faces", sizes: [40000, 90000], enhanceBeforeFaces: false },
            { tag: "one face of 39999", sizes: [90000, 39999], enhanceBeforeFaces: true }
        ]
    }

    function test_autopilotCategories(data) {
        const categories = Rules.autopilotCategories(data.sizes)
        compare(categories.length, Rules.allFilters.length)
        compare(categories.indexOf("Enhance") < categories.indexOf("Face Recovery"), data.enhanceBeforeFaces)
        if (data.enhanceBeforeFaces)
            compare(categories.indexOf("Enhance") + 1, categories.indexOf("Face Recovery"))
        compare(Rules.allFilters[7], "Enhance", "the fixed list stays")
    }

    function test_displayRows_data() {
        return [
            { tag: "Enhance on top", order: ["RAW", "Denoise", "Enhance"], rows: ["Enhance", "Denoise", "RAW"],
              filter: "Enhance", index: 0 },
            { tag: "Inpaint in the middle", order: ["Denoise", "Inpaint", "Sharpen"],
              rows: ["Sharpen", "Inpaint", "Denoise"], filter: "Inpaint", index: 1 },
            { tag: "the topmost of two", order: ["Inpaint", "Denoise", "GAN Removal", "Sharpen"],
              rows: ["Sharpen", "GAN Removal", "Denoise", "Inpaint"], filter: "GAN Removal", index: 1 },
            { tag: "none", order: ["RAW", "Denoise"], rows: ["Denoise", "RAW"], filter: "", index: -1 },
            { tag: "a name without settings has no category", order: ["Enhance"], unknown: true, rows: ["Enhance"],
              filter: "", index: -1 }
        ]
    }

    function test_displayRows(data) {
        const display = Rules.displayRows(data.order, n => data.unknown ? "" : categoryOf(n))
        compare(display.rows, data.rows)
        compare(display.lastFlattenFilter, data.filter)
        compare(display.lastFlattenIndex, data.index)
    }

    function test_record_data() {
        return [
            { tag: "empty", record: {}, faceCount: -1, drops: false },
            { tag: "no face count", record: { "currentStep": "faces" }, faceCount: -1, drops: false },
            { tag: "not detected", record: { "faceCount": -1 }, faceCount: -1, drops: false },
            { tag: "no face", record: { "faceCount": 0 }, faceCount: 0, drops: true },
            { tag: "three faces", record: { "faceCount": 3 }, faceCount: 3, drops: false }
        ]
    }

    function test_record(data) {
        compare(Rules.faceCountOf(data.record), data.faceCount)
        compare(Rules.dropsFaceRecovery(data.record), data.drops)
    }

    function test_mergeReport() {
        const record = { "faceCount": 2, "currentStep": "subject", "existSalient": true }
        const merged = Rules.mergeReport(record, { "currentStep": "faces" })
        compare(merged, { "faceCount": 2, "currentStep": "faces", "existSalient": true })
        verify(merged !== record, "a new object, so bindings re-evaluate")
        compare(record.currentStep, "subject")
    }

    function test_tinySubject_data() {
        return [
            { tag: "absent", record: {}, tiny: false },
            { tag: "null counts as 0", record: { "salientRatio": null }, tiny: true },
            { tag: "0.005", record: { "salientRatio": 0.005 }, tiny: true },
            { tag: "0.01", record: { "salientRatio": 0.01 }, tiny: false }
        ]
    }

    function test_tinySubject(data) {
        compare(Rules.tinySubject(data.record), data.tiny)
    }

    function test_isReadablePreset_data() {
        return [
            { tag: "stored", preset: { "filterOrder": ["Denoise"], "controls": { "Denoise": {} } }, readable: true },
            { tag: "empty lists", preset: { "filterOrder": [], "controls": {} }, readable: true },
            { tag: "nothing", preset: {}, readable: false },
            { tag: "undefined", preset: undefined, readable: false },
            { tag: "order as text", preset: { "filterOrder": "Denoise", "controls": {} }, readable: false },
            { tag: "order of numbers", preset: { "filterOrder": [1], "controls": {} }, readable: false },
            { tag: "no controls", preset: { "filterOrder": [] }, readable: false },
            { tag: "controls as a list", preset: { "filterOrder": [], "controls": [] }, readable: false }
        ]
    }

    function test_isReadablePreset(data) {
        compare(Rules.isReadablePreset(data.preset), data.readable)
    }

    function test_sharpenSubjectModel_data() {
        return [
            { tag: "auto with a decision", type: "Auto", intelligence: { "subjectDecision": "Portrait" }, model: "Portrait" },
            { tag: "auto, empty decision", type: "Auto", intelligence: { "subjectDecision": "" }, model: "All" },
            { tag: "auto, nothing stored", type: "Auto", intelligence: {}, model: "All" },
            { tag: "setting", type: "Sky", intelligence: { "subjectDecision": "Portrait" }, model: "Sky" }
        ]
    }

    function test_sharpenSubjectModel(data) {
        compare(Rules.sharpenSubjectModel(data.type, data.intelligence), data.model)
    }

    function test_waitsForSubjectDecision_data() {
        return [
            { tag: "auto, nothing yet", type: "Auto", intelligence: {}, waits: true },
            { tag: "auto, no map", type: "Auto", intelligence: undefined, waits: true },
            { tag: "auto, empty decision", type: "Auto", intelligence: { "subjectDecision": "" }, waits: true },
            { tag: "auto, decided", type: "Auto", intelligence: { "subjectDecision": "Subject" }, waits: false },
            { tag: "auto, decided All", type: "Auto", intelligence: { "subjectDecision": "All" }, waits: false },
            { tag: "a fixed setting", type: "All", intelligence: {}, waits: false }
        ]
    }

    function test_waitsForSubjectDecision(data) {
        compare(Rules.waitsForSubjectDecision(data.type, data.intelligence), data.waits)
    }

    function test_lateSubjectModel_data() {
        const fallback = { "model": "All", "strokes": [] }
        const landscape = { "subjectDecision": "Landscape" }
        return [
            { tag: "Sharpen takes it", category: "Sharpen", subject: fallback, intelligence: landscape,
              model: "Landscape" },
            { tag: "White Balance takes it", category: "White Balance Adjust", subject: fallback,
              intelligence: landscape, model: "Landscape" },
            { tag: "no strokes member", category: "Sharpen", subject: { "model": "All" }, intelligence: landscape,
              model: "Landscape" },
            { tag: "another category", category: "Denoise", subject: fallback, intelligence: landscape, model: "" },
            { tag: "model changed", category: "Sharpen", subject: { "model": "Sky", "strokes": [] },
              intelligence: landscape, model: "" },
            { tag: "strokes painted", category: "Sharpen", subject: { "model": "All", "strokes": [{ "mode": "add" }] },
              intelligence: landscape, model: "" },
            { tag: "setting left Auto", type: "All", category: "Sharpen", subject: fallback, intelligence: landscape,
              model: "" },
            { tag: "empty decision", category: "Sharpen", subject: fallback, intelligence: { "subjectDecision": "" },
              model: "" },
            { tag: "no decision", category: "Sharpen", subject: fallback, intelligence: {}, model: "" },
            { tag: "decided All", category: "Sharpen", subject: fallback, intelligence: { "subjectDecision": "All" },
              model: "" },
            { tag: "no selection", category: "Sharpen", subject: undefined, intelligence: landscape, model: "" }
        ]
    }

    function test_lateSubjectModel(data) {
        compare(Rules.lateSubjectModel(data.type || "Auto", data.category, data.subject, data.intelligence),
                data.model)
    }

    function test_answersCurrentImage_data() {
        return [
            { tag: "the current input", uid: "/p/a.jpg|3", input: "/p/a.jpg|3", image: "/p/a.jpg", answers: true },
            { tag: "an earlier read", uid: "/p/a.jpg|2", input: "/p/a.jpg|3", image: "/p/a.jpg", answers: false },
            { tag: "another image", uid: "/p/b.jpg|4", input: "/p/a.jpg|3", image: "/p/a.jpg", answers: false },
            { tag: "next image still loading", uid: "/p/a.jpg|3", input: "/p/a.jpg|3", image: "/p/b.jpg",
              answers: false },
            { tag: "no image", uid: "/p/a.jpg|3", input: "/p/a.jpg|3", image: "", answers: false },
            { tag: "no uid", uid: "", input: "", image: "/p/a.jpg", answers: false }
        ]
    }

    function test_answersCurrentImage(data) {
        compare(Rules.answersCurrentImage(data.uid, data.input, data.image), data.answers)
    }

    function test_strokesWithFill() {
        compare(Rules.strokesWithFill("All", [{ "mode": "add" }]), [{ "mode": "fill" }, { "mode": "add" }])
        compare(Rules.strokesWithFill("Subject", [{ "mode": "add" }]), [{ "mode": "add" }])
        compare(Rules.strokesWithFill("All", undefined), [{ "mode": "fill" }])
    }

    function test_cancelAction_data() {
        return [
            { tag: "None", mode: 0, action: "close" }, { tag: "Crop", mode: 1, action: "none" },
            { tag: "Subject", mode: 2, action: "none" }, { tag: "Faces", mode: 3, action: "close" },
            { tag: "Text", mode: 4, action: "none" }, { tag: "Inpaint", mode: 5, action: "inpaint" },
            { tag: "SuperFocus", mode: 6, action: "superFocus" },
            { tag: "SuperFocusSelection", mode: 7, action: "superFocus" },
            { tag: "DustRemoval", mode: 8, action: "none" }, { tag: "GanRemoval", mode: 9, action: "none" },
            { tag: "outside", mode: 42, action: "unknown" }
        ]
    }

    function test_cancelAction(data) {
        compare(Rules.cancelAction(data.mode), data.action)
    }

    function test_busyGenerating_data() {
        return [
            { tag: "subject: mask", mode: 2, card: { "generatingMask": true }, expected: true },
            { tag: "subject: superpixels", mode: 2, card: { "generatingSuperpixels": true }, expected: true },
            { tag: "subject: idle card", mode: 2, card: { "generatingMask": false }, expected: false },
            { tag: "subject: no card", mode: 2, card: null, expected: false },
            { tag: "focus: preview", mode: 6, preview: true, expected: true },
            { tag: "inpaint: working", mode: 5, inpaint: true, expected: true },
            { tag: "inpaint: idle", mode: 5, inpaint: false, expected: false },
            { tag: "crop: never", mode: 1, card: { "generatingMask": true }, preview: true, inpaint: true, expected: false }
        ]
    }

    function test_busyGenerating(data) {
        compare(Rules.busyGenerating(data.mode, data.card, data.preview === true, data.inpaint === true), data.expected)
    }

    function test_canUseSuperFocus_data() {
        return [
            { tag: "not macOS", mac: false, apple: false, device: -2, processors: 5, expected: true },
            { tag: "Intel Mac", mac: true, apple: false, device: -2, processors: 3, expected: false },
            { tag: "Apple processor", mac: true, apple: true, device: -2, processors: 3, expected: true },
            { tag: "CPU", mac: true, apple: false, device: -1, processors: 3, expected: true },
            { tag: "two processors", mac: true, apple: false, device: 0, processors: 2, expected: true }
        ]
    }

    function test_canUseSuperFocus(data) {
        compare(Rules.canUseSuperFocus(data.mac, data.apple, data.device, data.processors), data.expected)
    }
}
