import QtQuick
import QtTest
import "../../../pictora/logic/ExportQueue.js" as Rules

TestCase {
    name: "ExportQueue"

    function test_batchStatus_data() {
        return [
            { tag: "done wins over paused", done: true, paused: true, index: 2, status: Rules.Status.Finished },
            { tag: "paused", done: false, paused: true, index: 0, status: Rules.Status.Paused },
            { tag: "position set", done: false, paused: false, index: 0, status: Rules.Status.Processing },
            { tag: "idle", done: false, paused: false, index: -1, status: Rules.Status.NotStarted },
            { tag: "anything else", done: false, paused: false, index: -2, status: Rules.Status.Unknown },
        ]
    }

    function test_batchStatus(data) {
        compare(Rules.batchStatus(data.done, data.paused, data.index), data.status)
    }

    function test_endedAndRestored_data() {
        return [
            { tag: "complete", status: "Complete", ended: true, restored: "Complete" },
            { tag: "writer error", status: "Error: disk full", ended: true, restored: "Error: disk full" },
            { tag: "wrong file", status: "Error writing image", ended: true, restored: "Error writing image" },
            { tag: "skipped is queued again", status: "Skipped: no edits applied", ended: true, restored: "Queued" },
            { tag: "exporting", status: "Exporting", ended: false, restored: "Queued" },
            { tag: "processing", status: "Processing", ended: false, restored: "Queued" },
            { tag: "waiting", status: "Waiting", ended: false, restored: "Queued" },
            { tag: "queued", status: "Queued", ended: false, restored: "Queued" },
            { tag: "complete is exact", status: "Completed?", ended: false, restored: "Queued" },
        ]
    }

    function test_endedAndRestored(data) {
        compare(Rules.hasEnded(data.status), data.ended)
        compare(Rules.restoredStatus(data.status), data.restored)
    }

    function test_skip_data() {
        const row = (autoPilot, none, once) => ({ "autoPilot": autoPilot, "noFiltersActive": none,
                                                  "applyAutopilotOnceCalculated": once })
        return [
            { tag: "no edits", row: row(2, true, false), recommend: false, raw: false, skip: true },
            { tag: "edits", row: row(2, false, false), recommend: false, raw: false, skip: false },
            { tag: "analysis off, no edits", row: row(0, true, true), recommend: true, raw: true, skip: true },
            { tag: "analysing, nothing can come", row: row(1, true, false), recommend: false, raw: false, skip: true },
            { tag: "analysing, filters recommended", row: row(1, true, false), recommend: true, raw: false, skip: false },
            { tag: "analysing, applied once calculated", row: row(1, true, true), recommend: false, raw: false,
              skip: false },
            { tag: "analysing a raw file", row: row(1, true, false), recommend: false, raw: true, skip: false },
            { tag: "analysing with edits", row: row(1, false, false), recommend: false, raw: false, skip: false },
        ]
    }

    function test_skip(data) {
        compare(Rules.shouldSkip(data.row, data.recommend, data.raw), data.skip)
    }

    function test_current_facts_data() {
        const row = (autoPilot, none) => ({ "inputFile": "/a.jpg", "autoPilot": autoPilot, "noFiltersActive": none,
                                            "applyAutopilotOnceCalculated": false })
        const on = { "enabled": true, "index": 0 }
        const off = { "enabled": false, "index": 0 }
        return [
            { tag: "analysis ended, nothing added", row: row(1, true), controls: { "autoPilot": 3 }, order: [],
              facts: { "autoPilot": 3, "noFiltersActive": true, "applyAutopilotOnceCalculated": false } },
            { tag: "analysis ended, a filter added", row: row(1, true), controls: { "autoPilot": 3, "Denoise": on },
              order: ["Denoise"], facts: { "autoPilot": 3, "noFiltersActive": false, "applyAutopilotOnceCalculated": false } },
            { tag: "a disabled filter", row: row(1, true), controls: { "autoPilot": 3, "Denoise": off },
              order: ["Denoise"], facts: { "autoPilot": 3, "noFiltersActive": true, "applyAutopilotOnceCalculated": false } },
            { tag: "the row's edits stay", row: row(2, false), controls: { "autoPilot": 3 }, order: [],
              facts: { "autoPilot": 3, "noFiltersActive": false, "applyAutopilotOnceCalculated": false } },
            { tag: "no status kept", row: row(2, true), controls: {}, order: [],
              facts: { "autoPilot": 2, "noFiltersActive": true, "applyAutopilotOnceCalculated": false } },
            { tag: "applied once calculated", row: row(1, true), controls: { "applyAutopilotOnceCalculated": true },
              order: [], facts: { "autoPilot": 1, "noFiltersActive": true, "applyAutopilotOnceCalculated": true } },
        ]
    }

    function test_current_facts(data) {
        const facts = Rules.currentFacts(data.row, data.controls, data.order)
        compare(facts.inputFile, "/a.jpg")
        for (const key in data.facts)
            compare(facts[key], data.facts[key], key)
    }

    function test_restoreKey_data() {
        const state = (statuses, paused, done) => ({ "model": statuses.map(status => ({ "status": status })),
                                                     "paused": paused ?? false, "done": done ?? false,
                                                     "currentIndex": 1, "exportedImages": 0 })
        const base = state(["Complete", "Processing", "Queued"])
        return [
            { tag: "handed to the writer, the next one started", other: state(["Complete", "Exporting", "Processing"]),
              same: true },
            { tag: "a row skipped", other: state(["Complete", "Skipped: no edits applied", "Queued"]), same: true },
            { tag: "waiting for a writer", other: state(["Complete", "Waiting", "Queued"]), same: true },
            { tag: "a row written", other: state(["Complete", "Complete", "Queued"]), same: false },
            { tag: "a row failed", other: state(["Complete", "Error: disk full", "Queued"]), same: false },
            { tag: "paused", other: state(["Complete", "Queued", "Queued"], true), same: false },
            { tag: "done", other: state(["Complete", "Processing", "Queued"], false, true), same: false },
            { tag: "a row more", other: state(["Complete", "Processing", "Queued", "Queued"]), same: false },
        ].map(row => Object.assign(row, { "base": base }))
    }

    function test_restoreKey(data) {
        compare(Rules.restoreKey(data.other) === Rules.restoreKey(data.base), data.same)
    }

    function test_waitsForSubjectDecision_data() {
        const filter = (category, model, strokes, enabled) => ({
            "category": category, "enabled": enabled ?? true,
            "subjectSettings": { "model": model, "strokes": strokes ?? [] } })
        const stroke = [{ "mode": "add" }]
        return [
            { tag: "sharpen on the fallback", type: "Auto", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "All") }, order: ["Sharpen"], waits: true },
            { tag: "white balance on the fallback", type: "Auto", intelligence: null,
              controls: { "White Balance Adjust": filter("White Balance Adjust", "All") },
              order: ["White Balance Adjust"], waits: true },
            { tag: "a failed analysis gives an empty decision", type: "Auto", intelligence: { "subjectDecision": "" },
              controls: { "Sharpen": filter("Sharpen", "All") }, order: ["Sharpen"], waits: true },
            { tag: "the decision has arrived", type: "Auto", intelligence: { "subjectDecision": "All" },
              controls: { "Sharpen": filter("Sharpen", "All") }, order: ["Sharpen"], waits: false },
            { tag: "a fixed selection", type: "All", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "All") }, order: ["Sharpen"], waits: false },
            { tag: "a selection of the user's own", type: "Auto", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "All", stroke) }, order: ["Sharpen"], waits: false },
            { tag: "a model chosen", type: "Auto", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "Subject") }, order: ["Sharpen"], waits: false },
            { tag: "a disabled filter", type: "Auto", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "All", [], false) }, order: ["Sharpen"], waits: false },
            { tag: "a filter outside the order", type: "Auto", intelligence: {},
              controls: { "Sharpen": filter("Sharpen", "All") }, order: [], waits: false },
            { tag: "other categories only", type: "Auto", intelligence: {},
              controls: { "Denoise": filter("Denoise", "All") }, order: ["Denoise"], waits: false },
            { tag: "a second sharpen on the fallback", type: "Auto", intelligence: {},
              controls: { "Denoise": filter("Denoise", "All"), "Sharpen-1": filter("Sharpen", "All") },
              order: ["Denoise", "Sharpen-1"], waits: true },
        ]
    }

    function test_waitsForSubjectDecision(data) {
        compare(Rules.waitsForSubjectDecision(data.type, data.intelligence, data.order, data.controls), data.waits)
    }

    function test_resultFailure_data() {
        const image = { "w": 1 }
        return [
            { tag: "overwrite error", result: { "error": "Overwrite", "image": image }, path: "/a.jpg",
              failure: "Error writing image" },
            { tag: "other error", result: { "error": "model failed", "image": image }, path: "/a.jpg",
              failure: "Error: Processing Failed" },
            { tag: "error before missing image", result: { "error": "x" }, path: "", failure: "Error: Processing Failed" },
            { tag: "no image", result: { "error": "" }, path: "/a.jpg", failure: "Error: Output image doesn't exist" },
            { tag: "null image", result: { "image": null }, path: "/a.jpg", failure: "Error: Output image doesn't exist" },
            { tag: "empty path", result: { "image": image }, path: "", failure: "Error: Invalid output path" },
            { tag: "fine", result: { "image": image, "error": "" }, path: "/a.jpg", failure: "" },
        ]
    }

    function test_resultFailure(data) {
        compare(Rules.resultFailure(data.result, data.path), data.failure)
    }

    function test_outputPath() {
        const placeholder = "<font color=\"#878d96\">-[ai-filters]</font>"
        compare(Rules.outputPath("/f/a-vorne" + placeholder + ".jpg", placeholder, "-dn-sh"), "/f/a-vorne-dn-sh.jpg")
        compare(Rules.outputPath("/f/a-vorne" + placeholder + ".jpg", placeholder, ""), "/f/a-vorne.jpg")
        compare(Rules.outputPath("/f/a.jpg", placeholder, "-dn"), "/f/a.jpg")
    }

    function test_takenPaths_data() {
        return [
            { tag: "other positions' paths", position: 1, overwrite: false, own: "/o/b.png",
              taken: ["/o/a-vorne.png"] },
            { tag: "a position's own earlier path is free", position: 0, overwrite: false, own: "/o/a.jpg",
              taken: ["/o/b-vorne.png"] },
            { tag: "overwriting takes the other inputs", position: 2, overwrite: true, own: "/o/a.png",
              taken: ["/o/a-vorne.png", "/o/b-vorne.png", "/o/a.jpg", "/o/b.png"] },
            { tag: "file addresses", position: 2, overwrite: true, own: "file:///o/a.png",
              taken: ["/o/a-vorne.png", "/o/b-vorne.png", "/o/a.jpg", "/o/b.png"] },
        ]
    }

    function test_takenPaths(data) {
        const inputs = ["/o/a.jpg", "file:///o/a.png", "/o/b.png"]
        const taken = Rules.takenPaths({ "/o/a-vorne.png": 0, "/o/b-vorne.png": 1 }, data.position, data.overwrite,
                                       inputs, data.own)
        compare(taken, data.taken)
    }

    function test_rendersCurrentImage_data() {
        return [
            { tag: "same file", engine: "/p/a.jpg", current: "/p/a.jpg", renders: true },
            { tag: "same file as address", engine: "file:///p/a%20b.jpg", current: "/p/a b.jpg", renders: true },
            { tag: "previous image still held", engine: "/p/a.jpg", current: "/p/b.jpg", renders: false },
            { tag: "no image in the engine", engine: "", current: "/p/b.jpg", renders: false },
            { tag: "no current image", engine: "/p/a.jpg", current: "", renders: false },
            { tag: "engine input without a path", engine: undefined, current: "/p/b.jpg", renders: false }
        ]
    }

    function test_rendersCurrentImage(data) {
        compare(Rules.rendersCurrentImage(data.engine, data.current), data.renders)
    }

    function test_keepsComposedName_data() {
        return [
            { tag: "not overwriting", overwrite: false, plugin: false, out: "jpg", input: "jpg", keeps: false },
            { tag: "overwriting", overwrite: true, plugin: false, out: "png", input: "jpg", keeps: true },
            { tag: "host, same extension", overwrite: false, plugin: true, out: "JPG", input: "jpg", keeps: true },
            { tag: "host, other extension", overwrite: false, plugin: true, out: "tif", input: "jpg", keeps: false },
        ]
    }

    function test_keepsComposedName(data) {
        compare(Rules.keepsComposedName(data.overwrite, data.plugin, data.out, data.input), data.keeps)
    }

    function test_positions() {
        const statuses = ["Complete", "Queued", "Skipped: no edits applied", "Queued", "Error: x"]
        const statusOf = row => statuses[row] ?? ""
        compare(Rules.nextOpenPosition([0, 2, 3], -1, statusOf), 2)
        compare(Rules.nextOpenPosition([0, 2, 3], 0, statusOf), 2)
        compare(Rules.nextOpenPosition([0, 2, 4], 0, statusOf), -1)
        compare(Rules.nextOpenPosition([], -1, statusOf), -1)
        // A row whose write is under way is not processed again.
        compare(Rules.nextOpenPosition([0, 1, 3], -1, row => ["Exporting", "Queued"][row] ?? "Queued"), 1)
        verify(Rules.anyEnded([0, 1], row => ["Exporting", "Queued"][row]))
        verify(Rules.anyEnded([1, 0], statusOf))
        verify(!Rules.anyEnded([1, 3], statusOf))
        compare(Rules.rowAt([4, 7], 1), 7)
        compare(Rules.rowAt([4, 7], 2), -1)
        compare(Rules.rowAt([4, 7], -1), -1)
        compare(Rules.restoredPosition(2, [0, 1, 2, 3], ["Complete", "Queued", "Queued", "Queued"]), 1)
        compare(Rules.restoredPosition(0, [0, 1], ["Queued", "Queued"]), 0)
        compare(Rules.restoredPosition(3, [0, 1], ["Complete", "Error: x"]), 3)
    }

    function test_escapedName_data() {
        return [
            { tag: "markup", path: "/o/a<b>c&amp;d.jpg", name: "a&lt;b&gt;c&amp;amp;d.jpg" },
            { tag: "quote", path: "/o/say \"hi\".png", name: "say &quot;hi&quot;.png" },
            { tag: "plain", path: "/o/plain-vorne-1.png", name: "plain-vorne-1.png" },
        ]
    }

    function test_escapedName(data) {
        compare(Rules.escapedName(data.path), data.name)
    }

    function test_lookupPath() {
        compare(Rules.lookupPath("/o/a.heic", false), "/o/a.heic")
        compare(Rules.lookupPath("/o/a.heic", true), "/o/a.jpeg")
        compare(Rules.lookupPath("/o.d/a", true), "/o.d/a.jpeg")
    }

    function test_progress() {
        let progress = 25
        const seen = []
        for (const p of [0.1, 0.5, 0.4]) {
            progress = Rules.progressFor(progress, p)
            seen.push(progress)
        }
        compare(seen, [32, 62, 62])
    }

    function test_counters_data() {
        return [
            { tag: "focus v2 and cloud", controls: { "Vozid Udizi": { "model": "SuperFocusV2", "category": "Cloud" } },
              manual: false, counts: { "imagesSuperFocusV2": 1, "imagesCloud": 1, "imagesAuto": 1 } },
            { tag: "focus v1", controls: { "Vozid Udizi": { "model": "SuperFocusDec" } }, manual: true,
              counts: { "imagesSuperFocusV1": 1, "imagesManual": 1 } },
            { tag: "lighting v2", controls: { "Exposure Adjust": { "model": "Color Light General" } }, manual: false,
              counts: { "imagesAdjustLightingV2": 1, "imagesAuto": 1 } },
            { tag: "dust and cloud dust", controls: { "Dust Removal": { "category": "Cloud" } }, manual: false,
              counts: { "imagesCloudDust": 1, "imagesAuto": 1 } },
            { tag: "standard max", controls: { "Enhance": { "model": "StandardMax", "category": "Enhance" } },
              manual: false, counts: { "imagesStandardMax": 1, "imagesAuto": 1 } },
            { tag: "cloud standard max", controls: { "Enhance": { "model": "StandardMax", "category": "Cloud" } },
              manual: false, counts: { "imagesCloudStandardMax": 1, "imagesAuto": 1 } },
            { tag: "healing", controls: { "GAN Removal": { "category": "GAN Removal" } }, manual: false,
              counts: { "imagesSpotHealing": 1, "imagesAuto": 1 } },
            { tag: "a second focus filter is not looked at", controls: { "Vozid Udizi2": { "model": "SuperFocusV2" } },
              manual: false, counts: { "imagesAuto": 1 } },
        ]
    }

    function test_counters(data) {
        compare(Rules.countersFor(data.controls, data.manual), data.counts)
    }

    function test_copyRow() {
        const options = { "Compression": "jpeg:95" }
        const copy = Rules.copyRow({ "inputFile": "/a.jpg", "status": "Complete", "oiioOptions": options,
                                     "objectName": "live", "index": 3 })
        compare(copy, { "inputFile": "/a.jpg", "status": "Complete", "oiioOptions": { "Compression": "jpeg:95" },
                        "index": 3 })
        options.Compression = "changed"
        compare(copy.oiioOptions.Compression, "jpeg:95")
    }

    // ---- The window's side

    function test_writeResolution_data() {
        const enhance = (enabled, params) => ({ "Enhance": { "enabled": enabled, "params": params } })
        return [
            { tag: "no upscale keeps the file's, pixels as inches", controls: {}, image: 300, original: 96,
              originalUnit: 1, resolution: 96, unit: 2 },
            { tag: "no upscale, centimetres", controls: {}, image: 300, original: 38, originalUnit: 3,
              resolution: 38, unit: 3 },
            { tag: "unknown original", controls: {}, image: 300, original: undefined, originalUnit: 2,
              resolution: 72, unit: 2 },
            { tag: "disabled upscale", controls: enhance(false, { "resolution": 600, "resolutionUnit": 3 }),
              image: 300, original: 96, originalUnit: 2, resolution: 96, unit: 2 },
            { tag: "upscale's own", controls: enhance(true, { "resolution": 600, "resolutionUnit": 3 }),
              image: 300, original: 96, originalUnit: 2, resolution: 600, unit: 3 },
            { tag: "upscale without resolution", controls: enhance(true, { "resolutionUnit": 1 }),
              image: 300, original: 96, originalUnit: 3, resolution: 300, unit: 2 },
            { tag: "a second upscale does not count",
              controls: { "Enhance2": { "enabled": true, "params": { "resolution": 600 } } },
              image: 300, original: 96, originalUnit: 2, resolution: 96, unit: 2 },
        ]
    }

    function test_writeResolution(data) {
        compare(Rules.writeResolution(data.controls, data.image, data.original, data.originalUnit),
                { "resolution": data.resolution, "unit": data.unit })
    }

    function test_cropInPixels_data() {
        return [
            { tag: "no upscale", controls: {}, crop: Qt.rect(0.25, 0.5, 0.5, 0.5),
              rect: { "x": 100, "y": 150, "width": 200, "height": 150 } },
            { tag: "scale 2 doubles", controls: { "Enhance": { "enabled": true, "params": { "scale": 2 } } },
              crop: Qt.rect(0.25, 0.5, 0.5, 0.5), rect: { "x": 200, "y": 300, "width": 400, "height": 300 } },
            { tag: "disabled scale 2", controls: { "Enhance": { "enabled": false, "params": { "scale": 2 } } },
              crop: Qt.rect(0, 0, 1, 1), rect: { "x": 0, "y": 0, "width": 400, "height": 300 } },
            { tag: "enabled without scale", controls: { "Enhance": { "enabled": true, "params": {} } },
              crop: Qt.rect(0, 0, 1, 1), rect: { "x": 0, "y": 0, "width": 400, "height": 300 } },
        ]
    }

    function test_cropInPixels(data) {
        compare(Rules.cropInPixels(data.controls, 400, 300, data.crop), data.rect)
    }

    function test_writeCounts_data() {
        const raws = ["cr2", "nef", "dng"]
        const base = { "inputExtension": "jpg", "outputPath": "/o/a.jpg", "fromRaw": false, "width": 100,
                       "height": 100, "rawFormats": raws, "make": "", "model": "", "uniqueModel": "", "iso": 0 }
        const facts = extra => Object.assign({}, base, extra)
        const counts = extra => Object.assign({ "convertedRaw": 0, "dng": 0, "oversize": 0, "camera": "", "iso": 0 },
                                              extra)
        return [
            { tag: "16000 is not oversize", facts: facts({ "width": 16000, "height": 16000 }), counts: counts({}) },
            { tag: "16001 wide is oversize", facts: facts({ "width": 16001 }), counts: counts({ "oversize": 1 }) },
            { tag: "16001 high is oversize", facts: facts({ "height": 16001 }), counts: counts({ "oversize": 1 }) },
            { tag: "dng output", facts: facts({ "outputPath": "/o/a.DNG" }), counts: counts({ "dng": 1 }) },
            { tag: "jpeg from raw", facts: facts({ "inputExtension": "JPG", "fromRaw": true }),
              counts: counts({ "convertedRaw": 1 }) },
            { tag: "png from raw is not counted", facts: facts({ "inputExtension": "png", "fromRaw": true }),
              counts: counts({}) },
            { tag: "raw without model adds no camera",
              facts: facts({ "inputExtension": "cr2", "make": "Canon", "uniqueModel": "Canon EOS" }), counts: counts({}) },
            { tag: "raw camera with iso", facts: facts({ "inputExtension": "nef", "make": "Nikon", "model": "D850",
                                                         "uniqueModel": "Nikon D850", "iso": 400 }),
              counts: counts({ "camera": "Nikon D850", "iso": 400 }) },
            { tag: "iso 0 is not added", facts: facts({ "inputExtension": "nef", "make": "Nikon", "model": "D850",
                                                        "uniqueModel": "Nikon D850", "iso": 0 }),
              counts: counts({ "camera": "Nikon D850" }) },
            { tag: "unknown unique model", facts: facts({ "inputExtension": "cr2", "make": "Canon", "model": "X1" }),
              counts: counts({ "camera": "Unknown: Canon - X1" }) },
            { tag: "camera of a jpeg is not counted", facts: facts({ "make": "Canon", "model": "X1" }),
              counts: counts({}) },
        ]
    }

    function test_writeCounts(data) {
        compare(Rules.writeCounts(data.facts), data.counts)
    }

    function test_batchEnd() {
        compare(Rules.addToCollectionsText(-1), "true")
        compare(Rules.addToCollectionsText(0), "false")
        compare(Rules.addToCollectionsText(1), "true")
        verify(Rules.batchClean(["Complete", "Complete"]))
        verify(!Rules.batchClean(["Complete", "Queued"]))
        verify(!Rules.batchClean(["Complete", "Skipped: no edits applied"]))
        compare(Rules.finishedToast(1), { "title": "Export finished", "message": "1 image saved." })
        compare(Rules.finishedToast(2), { "title": "Export finished", "message": "2 images saved." })
        verify(Rules.closesAfterExport(true, true, true, 3, 1))
        verify(Rules.closesAfterExport(true, true, false, 0, 1))
        verify(Rules.closesAfterExport(true, true, false, 2, 2))
        verify(!Rules.closesAfterExport(true, true, false, 3, 2))
        verify(!Rules.closesAfterExport(false, true, true, 1, 1))
        verify(!Rules.closesAfterExport(true, false, true, 1, 1))
    }

    function test_trackedFilter_data() {
        const f = (model, params, extra) => Object.assign({ "enabled": true, "model": model, "params": params }, extra)
        return [
            { tag: "absent", name: "Sharpen", controls: {}, tracked: null },
            { tag: "disabled", name: "Sharpen", controls: { "Sharpen": { "enabled": false } }, tracked: null },
            { tag: "general", name: "Sharpen",
              controls: { "Sharpen": f("Sharpen Strong", { "param1": 1, "param2": 2, "param3": 3 }) },
              tracked: { "filter": "Sharpen", "index": 4, "model": "Sharpen Strong", "param1": 1, "param2": 2,
                         "param3": 3 } },
            { tag: "raw standard", name: "RAW",
              controls: { "RAW": f("RAW Standard", { "param1_standard": 5, "param2_standard": 6, "param3_standard": 7,
                                                     "param1_native": 0 }) },
              tracked: { "filter": "RAW", "index": 4, "model": "RAW Standard", "param1": 5, "param2": 6, "param3": 7 } },
            { tag: "denoise low light", name: "Denoise",
              controls: { "Denoise": f("Low Light Zidi", { "param1_normalv2": 0.3, "param2_normalv2": 0.4,
                                                          "param1": 9 }) },
              tracked: { "filter": "Denoise", "index": 4, "model": "Low Light Zidi", "param1": 0.3, "param2": 0.4 } },
            { tag: "second denoise takes the general rule", name: "Denoise2",
              controls: { "Denoise2": f("Low Light Zidi", { "param1": 1, "param2": 2, "param3": 3,
                                                           "param1_normalv2": 9 }) },
              tracked: { "filter": "Denoise2", "index": 4, "model": "Low Light Zidi", "param1": 1, "param2": 2,
                         "param3": 3 } },
            { tag: "face v2", name: "Face Recovery",
              controls: { "Face Recovery": f("Face", { "param1": 0.8, "version": 2, "creativity": 0.1,
                                                        "selectedFaces": [0, 2] }) },
              tracked: { "filter": "Face Recovery v2", "index": 4, "model": "Face", "param1": 0.8,
                         "param2": undefined, "param3": undefined, "selected_face_count": 2,
                         "face_recovery_version": 2, "face_recovery_creativity": 0.1, "face_strength": 0.8 } },
            { tag: "inpaint passes", name: "Inpaint",
              controls: { "Inpaint": f("", { "apply1": { "steps": 4, "strokes": [1, 2] }, "apply3": { "steps": 2 },
                                             "apply4": { "steps": 9 } }) },
              tracked: { "filter": "Inpaint", "index": 4, "param1": undefined, "param2": undefined,
                         "param3": undefined, "apply1": { "steps": 4, "strokes": 2 },
                         "apply3": { "steps": 2, "strokes": 0 } } },
            { tag: "selection with strokes", name: "Sharpen",
              controls: { "Sharpen": f("", {}, { "subjectSettings": { "model": "Subject", "strokes": [{}] } }) },
              tracked: { "filter": "Sharpen", "index": 4, "selection": "Subject-Custom", "param1": undefined,
                         "param2": undefined, "param3": undefined } },
        ]
    }

    function test_trackedFilter(data) {
        const tracked = Rules.trackedFilter(data.name, data.controls, 4)
        if (data.tracked === null) {
            compare(tracked, null)
            return
        }
        compare(JSON.stringify(tracked), JSON.stringify(data.tracked))
        compare(Object.keys(tracked).sort(), Object.keys(data.tracked).sort())
    }

    function test_autopilotComparison() {
        const proposal = {
            "Sharpen": { "enabled": true, "model": "Sharpen Standard", "params": { "slens_blur": 0.2, "smot_blur": 0.5 } },
            "Denoise": { "enabled": true, "model": "Severe Noise Zidi", "params": { "param1_strongv2": 0.25 } },
            "Enhance": { "enabled": true, "model": "Standard", "params": { "param1": 0.1, "param2": 0.2 } },
            "Face Recovery": { "enabled": false, "model": "Face" }
        }
        const applied = [
            { "filter": "Sharpen", "model": "Sharpen Standard", "param2": 0.7 },
            { "filter": "Denoise", "model": "Low Light Zidi", "param1": 0.5 },
            { "filter": "Face Recovery v2", "model": "Face" }
        ]
        const keys = Rules.autopilotComparison(proposal, applied, true, { "detected": 2, "sizes": [10, 20] })
        const expected = {
            "ap-filter-removed-sharpen": false,
            "ap-delta-sharpen-strength": 0.7 - 0.2,
            "ap-filter-removed-denoise": false,
            "ap-model-changed-denoise": true,
            "ap-delta-denoise-strength": NaN,
            "ap-filter-removed-enhance": true,
            "faceDetected": 2,
            "faceSizes": [10, 20]
        }
        compare(Object.keys(keys).sort(), Object.keys(expected).sort())
        fuzzyCompare(keys["ap-delta-sharpen-strength"], 0.5, 1e-9)
        // Low Light's key is missing from a Severe Noise proposal.
        verify(isNaN(keys["ap-delta-denoise-strength"]))
        compare(keys["ap-filter-removed-enhance"], true)
        compare(keys.faceSizes, [10, 20])
        compare(Rules.comparisonKey("Sharpen", "Sharpen Standard", false), "smot_blur")
        compare(Rules.comparisonKey("Sharpen", "Lens Blur v2", false), "slens2_blur")
        compare(Rules.comparisonKey("Denoise", "Other", false), "param1")
    }

    function test_exportFinishedEvent() {
        const facts = {
            "os": "Linux 12", "selected": 3,
            "batch": { "imagesAuto": 2, "imagesManual": 1, "imageCloud": 0, "imageSuperFocusV1": 0,
                       "imageSuperFocusV2": 1, "imageAdjustLightingV2": 1, "imageDustRemoval": 1, "imageCloudDust": 2,
                       "imageStandardMax": 1, "imageCloudStandardMax": 1, "imageSpotHealing": 0 },
            "counters": { "convertedRaw": 1, "dng": 2, "oversize": 0, "cameras": ["Nikon D850", "Nikon D850"],
                          "isos": [400] },
            "exportData": { "totalCropped": 1, "totalAiStroked": 0, "totalBasicStroked": 2, "totalSamStroked": 0,
                            "totalPresetApplied": 1, "totalPresetAppliedNoModifications": 0 },
            "plugin": "", "quick": false,
            "applied": [{ "filter": "Exposure Adjust", "index": 0, "model": "Color Light General" }],
            "proposed": [],
            "inputSize": { "width": 64, "height": 48 },
            "problems": { "salientRatio": 0.3, "ap_params": { "blur": 0.1, "noise": 0.2 } },
            "cropRect": Qt.rect(0, 0, 1, 1), "croppedSize": { "width": 64, "height": 48 },
            "comparison": { "ap-filter-removed-sharpen": true }, "embeddings": null, "genre": null
        }
        const event = Rules.exportFinishedEvent(facts)
        compare(event.os, "Linux 12")
        compare(event.images_total, 3)
        compare(event.dustScratch, 3)
        compare(event.standardMax, 2)
        compare(event.camera_model_info, "[\"Nikon D850\",\"Nikon D850\"]")
        compare(event.iso_info, [400])
        compare(event.lighting_v2_applied, true)
        compare(event.noise_estimation_salient, null)
        compare(event.total_noise, 0.2)
        compare(event["ap-filter-removed-sharpen"], true)
        verify(!("input_image_size_cropped" in event))
        verify(!("embeddings" in event))
        compare(event.filters_applied_raw, JSON.stringify(facts.applied))
        facts.cropRect = Qt.rect(0.1, 0, 0.9, 1)
        compare(Rules.exportFinishedEvent(facts).input_image_size_cropped, { "width": 64, "height": 48 })
        facts.cropRect = Qt.rect(0, 0, 0, 0)
        verify(!("input_image_size_cropped" in Rules.exportFinishedEvent(facts)))
    }
}
