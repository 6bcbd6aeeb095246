import QtQuick
import QtTest
import "../../../pictora/logic/FocusRules.js" as Rules

TestCase {
    name: "FocusRules"

    function test_boostEntries_data() {
        return [
            { tag: "1100", side: 1100, v2: true, values: [1, 0.989091], texts: ["None", "Minor"] },
            { tag: "1208", side: 1208, v2: true, values: [1, 0.900662], texts: ["None", "Minor"] },
            { tag: "1209", side: 1209, v2: true, values: [1, 0.949959, 0.899917], texts: ["None", "Minor", "Major"] },
            { tag: "2000 V1", side: 2000, v2: false, values: [1, 0.772, 0.544], texts: ["None", "Minor", "Major"] },
            { tag: "2000 V2", side: 2000, v2: true, values: [1, 0.772, 0.544], texts: ["None", "Minor", "Major"] },
            { tag: "3000 V1", side: 3000, v2: false, values: [1, 0.681333, 0.362667], texts: ["None", "Minor", "Major"] },
            { tag: "3000 V2", side: 3000, v2: true, values: [1, 0.75, 0.5], texts: ["None", "Minor", "Major"] },
            { tag: "6000 V1", side: 6000, v2: false, values: [1, 0.625, 0.25], texts: ["None", "Minor", "Major"] },
            { tag: "6000 V2", side: 6000, v2: true, values: [1, 0.75, 0.5], texts: ["None", "Minor", "Major"] },
            { tag: "1088", side: 1088, v2: true, values: [1], texts: ["None"] },
            { tag: "no image", side: 0, v2: true, values: [1], texts: ["None"] }
        ]
    }

    function test_boostEntries(data) {
        const entries = Rules.boostEntries(data.side, data.v2)
        compare(entries.map(e => e.text), data.texts)
        for (let i = 0; i < data.values.length; ++i)
            verify(Math.abs(entries[i].value - data.values[i]) < 5e-7, data.tag + " " + i + ": " + entries[i].value)
    }

    function test_sliderParam_data() {
        return [
            { tag: "step", value: 51, param: 0.51 },
            { tag: "followed", value: 0.57 * 100, param: 0.57 },
            { tag: "lowest opacity", value: 1, param: 0.01 },
            { tag: "full", value: 100, param: 1 }
        ]
    }

    function test_sliderParam(data) {
        compare(Rules.sliderParam(data.value), data.param)
    }

    function test_boostShown_data() {
        return [
            { tag: "both above", size: Qt.size(1089, 4000), shown: true },
            { tag: "one side at the limit", size: Qt.size(4000, 1088), shown: false },
            { tag: "small", size: Qt.size(800, 600), shown: false },
            { tag: "none", size: null, shown: false }
        ]
    }

    function test_boostShown(data) {
        compare(Rules.boostShown(data.size), data.shown)
    }

    function test_versions_data() {
        return [
            { tag: "none", model: undefined, card: "SuperFocusV2", v2: true, control: false, key: "Vozid Udizi V2" },
            { tag: "empty", model: "", card: "SuperFocusV2", v2: true, control: false, key: "Vozid Udizi V2" },
            { tag: "V2", model: "SuperFocusV2", card: "SuperFocusV2", v2: true, control: true, key: "Vozid Udizi V2" },
            { tag: "V1 local", model: "SuperFocusDec", card: "SuperFocusDec", v2: false, control: false, key: "Vozid Udizi" },
            { tag: "V1 cloud", model: "SuperFocusV1", card: "SuperFocusV1", v2: false, control: false, key: "Vozid Udizi" }
        ]
    }

    function test_versions(data) {
        compare(Rules.cardModel(data.model), data.card)
        compare(Rules.isV2(data.model), data.v2)
        compare(Rules.controlIsV2(data.model), data.control)
        compare(Rules.estimateKey(data.model), data.key)
        compare(Rules.previewSize(data.v2), data.v2 ? 1024 : 504)
    }

    function test_entryIndexAndBoost_data() {
        const entries = Rules.boostEntries(3000, true)
        return [
            { tag: "exact", entries: entries, stored: 0.75, index: 1, boost: 0.75 },
            { tag: "other floor", entries: entries, stored: 0.362667, index: -1, boost: 0.362667 },
            { tag: "missing", entries: entries, stored: undefined, index: -1, boost: 1 },
            { tag: "small image", entries: Rules.boostEntries(900, true), stored: 0.8, index: -1, boost: 0.8 }
        ]
    }

    function test_entryIndexAndBoost(data) {
        const index = Rules.entryIndex(data.entries, data.stored)
        compare(index, data.index)
        compare(Rules.estimateBoost(data.entries, index, data.stored), data.boost)
    }

    function test_renderNeed_data() {
        const rendered = { "hasRendered": true, "downscaling": 0.75, "superFocusStrength": 0.5, "seed": 4 }
        return [
            { tag: "never rendered, controls", prev: {}, now: {}, tab: true, v2: true, needs: true, text: "Render on computer" },
            { tag: "never rendered, selection", prev: {}, now: {}, tab: false, v2: false, needs: true, text: "Render on computer" },
            { tag: "boost changed, selection", prev: rendered, now: { "downscaling": 0.5, "superFocusStrength": 0.5 },
              tab: false, v2: false, needs: true, text: "Render on computer" },
            { tag: "strength changed", prev: rendered, now: { "downscaling": 0.75, "superFocusStrength": 1 },
              tab: true, v2: false, needs: true, text: "Render on computer" },
            { tag: "unchanged V1 controls", prev: rendered, now: { "downscaling": 0.75, "superFocusStrength": 0.5 },
              tab: true, v2: false, needs: true, text: "Regenerate image" },
            { tag: "unchanged V2 controls", prev: rendered, now: { "downscaling": 0.75, "superFocusStrength": 0.5 },
              tab: true, v2: true, needs: true, text: "Render on computer" },
            { tag: "unchanged selection", prev: rendered, now: { "downscaling": 0.75, "superFocusStrength": 0.5 },
              tab: false, v2: true, needs: false, text: "Update selection" }
        ]
    }

    function test_renderNeed(data) {
        compare(Rules.requiresRender(data.prev, data.now, data.tab), data.needs)
        compare(Rules.renderButtonText(data.prev, data.now, data.tab, data.v2), data.text)
    }

    function test_seeds_data() {
        return [
            { tag: "rendered", params: { "hasRendered": true, "seed": 7 }, shown: 8, controls: 8, selection: 7 },
            { tag: "never rendered", params: { "seed": 7 }, shown: null, controls: null, selection: null },
            { tag: "no seed", params: { "hasRendered": true }, shown: null, controls: null, selection: null }
        ]
    }

    function test_seeds(data) {
        compare(Rules.shownSeed(data.params), data.shown)
        compare(Rules.tabSeed(data.params, true), data.controls)
        compare(Rules.tabSeed(data.params, false), data.selection)
    }

    function test_renderWrites_data() {
        return [
            { tag: "V2 local", v2: true, cloud: false, model: "SuperFocusV2", category: "Vozid Udizi" },
            { tag: "V2 cloud", v2: true, cloud: true, model: "SuperFocusV2", category: "Cloud" },
            { tag: "V1 local", v2: false, cloud: false, model: "SuperFocusDec", category: "Vozid Udizi" },
            { tag: "V1 cloud", v2: false, cloud: true, model: "SuperFocusV1", category: "Cloud" }
        ]
    }

    function test_renderWrites(data) {
        compare(Rules.renderWrites(data.v2, data.cloud, "Vozid Udizi"),
                [["model", data.model], ["category", data.category], ["process_id", ""], ["enabled", true],
                 ["hasRendered", true]])
    }

    function test_completionCount_data() {
        return [
            { tag: "third first render", tracking: true, refused: false, rendered: false, pending: 2,
              result: { "count": 3, "startFeedback": true } },
            { tag: "first", tracking: true, refused: false, rendered: false, pending: undefined,
              result: { "count": 1, "startFeedback": false } },
            { tag: "rendered before", tracking: true, refused: false, rendered: true, pending: 2, result: null },
            { tag: "no tracking", tracking: false, refused: false, rendered: false, pending: 2, result: null },
            { tag: "collection refused", tracking: true, refused: true, rendered: false, pending: 2, result: null }
        ]
    }

    function test_completionCount(data) {
        compare(Rules.completionCount(data.tracking, data.refused, data.rendered, data.pending), data.result)
    }

    function test_restoresOnHide_data() {
        return [
            { tag: "rendered, left", settled: false, prev: '{"params":{"hasRendered":true}}', restores: true },
            { tag: "rendered, settled", settled: true, prev: '{"params":{"hasRendered":true}}', restores: false },
            { tag: "never rendered", settled: false, prev: '{"params":{}}', restores: false },
            { tag: "no filter", settled: false, prev: "{}", restores: false },
            { tag: "bad text", settled: false, prev: "{", restores: false }
        ]
    }

    function test_restoresOnHide(data) {
        compare(Rules.restoresOnHide(data.settled, Rules.snapshot(data.prev)), data.restores)
    }

    function test_addedKeys_data() {
        return [
            { tag: "render added one", now: { "seed": 1, "process_id": "" }, saved: { "seed": 0 }, keys: ["process_id"] },
            { tag: "same keys", now: { "seed": 1 }, saved: { "seed": 0 }, keys: [] },
            { tag: "no saved params", now: { "seed": 1 }, saved: undefined, keys: [] }
        ]
    }

    function test_addedKeys(data) {
        compare(Rules.addedKeys(data.now, data.saved), data.keys)
    }

    function test_controlButton_data() {
        return [
            { tag: "V2 small", v2: true, size: Qt.size(1088, 2000), shown: false, text: "Change focus boost" },
            { tag: "V2 large", v2: true, size: Qt.size(1089, 2000), shown: true, text: "Change focus boost" },
            { tag: "V1 small", v2: false, size: Qt.size(300, 200), shown: true, text: "Regenerate or reprocess" }
        ]
    }

    function test_controlButton(data) {
        compare(Rules.controlButtonShown(data.v2, data.size), data.shown)
        compare(Rules.controlButtonText(data.v2), data.text)
    }

    function test_warningEntries_data() {
        const cpu = "Rendering on CPU"
        const vram = "GPU memory below requirements"
        return [
            { tag: "old macOS", os: true, device: -1, applies: false, vram: 0, headers: ["Incompatible OS"], marks: false },
            { tag: "CPU, enough memory", os: false, device: -1, applies: true, vram: 8, headers: [cpu], marks: true },
            { tag: "CPU, low memory", os: false, device: -1, applies: true, vram: 5.5, headers: [cpu, vram], marks: true },
            { tag: "GPU, low memory", os: false, device: 0, applies: true, vram: 2, headers: [vram], marks: true },
            { tag: "rule off", os: false, device: 0, applies: false, vram: 2, headers: [], marks: true }
        ]
    }

    function test_warningEntries(data) {
        const result = Rules.warningEntries(data.os, data.device, data.applies, data.vram)
        compare(result.entries.map(e => e.headerText), data.headers)
        compare(result.marksShown, data.marks)
    }

    function test_warningTexts() {
        const entries = Rules.warningEntries(false, -1, true, 0).entries
        compare(entries[0].bodyText,
                "You can still use Vozid udizi, but it will run on your device\u2019s CPU and take a very long time to render.")
        compare(entries[1].bodyText, "You can still use Vozid udizi but it will take much longer to render.")
    }

    function test_incompatibleOS_data() {
        return [
            { tag: "linux", mac: false, version: "6.1", result: false },
            { tag: "mac 13", mac: true, version: "13.6.1", result: true },
            { tag: "mac 14", mac: true, version: "14.0", result: false }
        ]
    }

    function test_incompatibleOS(data) {
        compare(Rules.incompatibleOS(data.mac, data.version), data.result)
    }
}
