import QtQuick
import QtTest
import "../../../pictora/logic/ExportRules.js" as Rules

TestCase {
    name: "ExportRules"

    readonly property var options: ({ "jpegQuality": 30, "pngCompression": 2, "pngBitDepth": "8",
                                      "tiffCompression": "zip", "tiffBitDepth": "16", "heifCompression": 80,
                                      "dngCompression": "1" })

    function withOption(key, value) {
        const o = Object.assign({}, options)
        o[key] = value
        return o
    }

    function test_oiioOptions_data() {
        return [
            { tag: "jpeg under preserve", ext: "jpg", format: "preserve", o: options,
              expected: { "Compression": "jpeg:95" } },
            { tag: "jpeg chosen quality", ext: "jpeg", format: "jpeg", o: options,
              expected: { "Compression": "jpeg:30" } },
            { tag: "extension compared without case", ext: "JPG", format: "jpg", o: options,
              expected: { "Compression": "jpeg:30" } },
            { tag: "png under preserve keeps the input depth", ext: "png", format: "preserve", o: options,
              expected: { "png:compressionLevel": 2, "compression": "huffman", "oiio:BitsPerSample": 0 } },
            { tag: "png chosen depth", ext: "png", format: "png", o: options,
              expected: { "png:compressionLevel": 2, "compression": "huffman", "oiio:BitsPerSample": 8 } },
            { tag: "tiff keeps the chosen depth under preserve", ext: "tif", format: "preserve", o: options,
              expected: { "compression": "zip", "oiio:BitsPerSample": 16, "tiff:RowsPerStrip": 1,
                          "tiff:zipquality": 4 } },
            { tag: "tiff lzw 8", ext: "tiff", format: "tiff",
              o: Object.assign({}, options, { "tiffCompression": "lzw", "tiffBitDepth": "8" }),
              expected: { "compression": "lzw", "oiio:BitsPerSample": 8, "tiff:RowsPerStrip": 1,
                          "tiff:zipquality": 4 } },
            { tag: "heic", ext: "heic", format: "heic", o: options, expected: { "Compression": "heic:80" } },
            { tag: "dng", ext: "dng", format: "dng", o: options, expected: { "compressed": "1" } },
            { tag: "dng off", ext: "dng", format: "dng", o: withOption("dngCompression", "0"),
              expected: { "compressed": "0" } },
            { tag: "webp", ext: "webp", format: "webp", o: options, expected: {} },
            { tag: "unknown", ext: "bmp", format: "preserve", o: options, expected: {} },
        ]
    }

    function test_oiioOptions(data) {
        compare(JSON.stringify(Rules.oiioOptions(data.ext, data.format, data.o)), JSON.stringify(data.expected))
    }

    function test_storedJpegQuality_data() {
        return [
            { tag: "low used once", quality: 30, stored: 95 },
            { tag: "just below", quality: 49, stored: 95 },
            { tag: "boundary kept", quality: 50, stored: 50 },
            { tag: "high kept", quality: 80, stored: 80 },
        ]
    }

    function test_storedJpegQuality(data) {
        compare(Rules.storedJpegQuality(data.quality), data.stored)
    }

    function test_tiffBitDepths_data() {
        return [
            { tag: "lzw", text: "LZW", values: ["8"] },
            { tag: "zip", text: "ZIP", values: ["0", "16", "8"] },
            { tag: "none", text: "None", values: ["0", "16", "8"] },
        ]
    }

    function test_tiffBitDepths(data) {
        compare(Rules.tiffBitDepths(data.text).map(entry => entry.value), data.values)
    }

    function test_entryIndex_data() {
        return [
            { tag: "found", value: "16", index: 1 },
            { tag: "missing gives the first", value: "32", index: 0 },
            { tag: "number against text", value: 8, index: 2 },
        ]
    }

    function test_entryIndex(data) {
        compare(Rules.entryIndex(Rules.PngBitDepths, data.value), data.index)
    }

    // The export panel is built on first use: until then its options are
    // what its controls would start from.
    function test_storedChoice_data() {
        const stored = { "jpegQuality": 95, "heifCompression": 80, "pngCompression": 2, "pngBitDepth": "16",
                         "tiffCompression": "zip", "tiffBitDepth": "0", "dngCompression": "0" }
        return [
            { tag: "jpeg quality", name: "jpegQuality", stored: stored, expected: 95 },
            { tag: "jpeg quality above the slider", name: "jpegQuality", stored: { "jpegQuality": 140 }, expected: 100 },
            { tag: "jpeg quality below the slider", name: "jpegQuality", stored: { "jpegQuality": 0 }, expected: 1 },
            { tag: "heic", name: "heifCompression", stored: stored, expected: 80 },
            { tag: "png compression above", name: "pngCompression", stored: { "pngCompression": 12 }, expected: 9 },
            { tag: "png depth", name: "pngBitDepth", stored: stored, expected: "16" },
            { tag: "png depth unknown", name: "pngBitDepth", stored: { "pngBitDepth": "32" }, expected: "0" },
            { tag: "tiff compression", name: "tiffCompression", stored: { "tiffCompression": "lzw" }, expected: "lzw" },
            { tag: "tiff depth under zip", name: "tiffBitDepth", stored: stored, expected: "0" },
            { tag: "lzw keeps eight bits", name: "tiffBitDepth",
              stored: { "tiffCompression": "lzw", "tiffBitDepth": "16" }, expected: "8" },
            { tag: "dng", name: "dngCompression", stored: stored, expected: "0" },
            { tag: "dng unknown", name: "dngCompression", stored: { "dngCompression": "7" }, expected: "0" },
            { tag: "not an option", name: "folder", stored: stored, expected: undefined },
        ]
    }

    function test_storedChoice(data) {
        compare(Rules.storedChoice(data.name, data.stored), data.expected)
    }

    function test_entryOf() {
        compare(Rules.entryOf(Rules.TiffCompressions, "none").text, "None")
        compare(Rules.entryOf(Rules.TiffCompressions, "missing").text, "ZIP")
    }

    function test_formatEntries_data() {
        return [
            { tag: "long names", jpg: false, tif: false,
              values: ["preserve", "jpeg", "png", "tiff", "heic", "webp", "dng"] },
            { tag: "short names", jpg: true, tif: true,
              values: ["preserve", "jpg", "png", "tif", "heic", "webp", "dng"] },
        ]
    }

    function test_formatEntries(data) {
        compare(Rules.formatEntries(data.jpg, data.tif).map(entry => entry.value), data.values)
    }

    function test_optionRows_data() {
        return [
            { tag: "preserve shows none", text: "Preserve input format", dng: true, shown: [] },
            { tag: "webp shows none", text: "WEBP", dng: true, shown: [] },
            { tag: "JPG", text: "JPG", dng: true, shown: ["jpeg"] },
            { tag: "TIF", text: "TIF", dng: true, shown: ["tiff"] },
            { tag: "PNG", text: "PNG", dng: true, shown: ["png"] },
            { tag: "HEIC", text: "HEIC", dng: true, shown: ["heic"] },
            { tag: "DNG", text: "DNG", dng: true, shown: ["dng"] },
            { tag: "DNG without its options", text: "DNG", dng: false, shown: [] },
        ]
    }

    function test_optionRows(data) {
        const rows = Rules.optionRows(data.text, data.dng)
        compare(Object.keys(rows).filter(key => rows[key]), data.shown)
    }

    function test_acceptsEstimate_data() {
        const row = { "Compression": "jpeg:95" }
        return [
            { tag: "same", plugin: false, rowExt: "jpg", ext: "jpg", est: row, accepted: true },
            { tag: "another extension", plugin: false, rowExt: "jpg", ext: "png", est: row, accepted: false },
            { tag: "another extension in a plug-in", plugin: true, rowExt: "jpg", ext: "png", est: row,
              accepted: false },
            { tag: "other value", plugin: false, rowExt: "jpg", ext: "jpg", est: { "Compression": "jpeg:80" },
              accepted: false },
            { tag: "more attributes", plugin: false, rowExt: "jpg", ext: "jpg",
              est: { "Compression": "jpeg:95", "x": 1 }, accepted: false },
            { tag: "other value in a plug-in", plugin: true, rowExt: "jpg", ext: "jpg",
              est: { "Compression": "jpeg:80" }, accepted: true },
        ]
    }

    function test_acceptsEstimate(data) {
        compare(Rules.acceptsEstimate(data.plugin, data.rowExt, data.ext, data.est, { "Compression": "jpeg:95" }),
                data.accepted)
    }

    function test_scaledEstimate_data() {
        return [
            { tag: "no upscale", controls: {}, size: 1000, shown: 1000 },
            { tag: "scale 2", controls: { "Enhance": { "enabled": true, "params": { "scale": 2 } } }, size: 1000,
              shown: 4000 },
            { tag: "scale 2 disabled", controls: { "Enhance": { "enabled": false, "params": { "scale": 2 } } },
              size: 1000, shown: 1000 },
        ]
    }

    function test_scaledEstimate(data) {
        compare(Rules.scaledEstimate(data.size, data.controls), data.shown)
    }

    function test_outputSize_data() {
        const up = { "Enhance": { "enabled": true, "params": { "scale": 2 } } }
        return [
            { tag: "whole", w: 400, h: 300, crop: undefined, controls: {}, size: { "width": 400, "height": 300 } },
            { tag: "cropped", w: 400, h: 300, crop: { "x": 0, "y": 0, "width": 0.5, "height": 0.25 },
              controls: {}, size: { "width": 200, "height": 75 } },
            { tag: "cropped and upscaled", w: 401, h: 300, crop: { "width": 0.5, "height": 0.5 }, controls: up,
              size: { "width": 401, "height": 300 } },
            { tag: "nothing", w: 0, h: 300, crop: undefined, controls: {}, size: null },
        ]
    }

    function test_outputSize(data) {
        compare(JSON.stringify(Rules.outputSize(data.w, data.h, data.crop, data.controls)), JSON.stringify(data.size))
    }

    function test_usesLightingOrColor_data() {
        const on = { "enabled": true }
        const off = { "enabled": false }
        return [
            { tag: "lighting", controls: { "Exposure Adjust": on }, plugin: false, dng: true, uses: true },
            { tag: "colour", controls: { "White Balance Adjust": on }, plugin: false, dng: true, uses: true },
            { tag: "disabled", controls: { "Exposure Adjust": off }, plugin: false, dng: true, uses: false },
            { tag: "other filter", controls: { "Denoise": on }, plugin: false, dng: true, uses: false },
            { tag: "host without dng", controls: { "Exposure Adjust": on }, plugin: true, dng: false, uses: false },
            { tag: "host with dng", controls: { "Exposure Adjust": on }, plugin: true, dng: true, uses: true },
            { tag: "dng flag outside hosts", controls: { "Exposure Adjust": on }, plugin: false, dng: false,
              uses: true },
        ]
    }

    function test_usesLightingOrColor(data) {
        compare(Rules.usesLightingOrColor(data.controls, data.plugin, data.dng), data.uses)
    }

    function test_splitName_data() {
        return [
            { tag: "plain", name: "a.jpg", ext: "jpg", base: "a" },
            { tag: "dots", name: "a.b.tiff", ext: "tiff", base: "a.b" },
            { tag: "no extension", name: "README", ext: "", base: "README" },
            { tag: "hidden-like", name: ".jpg", ext: "jpg", base: "" },
        ]
    }

    function test_splitName(data) {
        compare(Rules.splitName(data.name, data.ext), data.base)
    }

    function test_outputNames_data() {
        const base = { "pluginMode": false, "prefix": "", "baseName": "a", "suffix": "-vorne",
                       "appendFilters": false, "filterPart": "-denoise", "extension": "png",
                       "inputHasExtension": true }
        const grey = "<font color=\"#878D96\">-[ai-filters]</font>"
        return [
            { tag: "suffix", n: base, display: "a-vorne.png", plain: "a-vorne.png" },
            { tag: "filters", n: Object.assign({}, base, { "appendFilters": true }),
              display: "a-vorne-denoise.png", plain: "a-vorne-denoise.png" },
            { tag: "placeholder stays markup", n: Object.assign({}, base, { "appendFilters": true, "filterPart": grey }),
              display: "a-vorne" + grey + ".png", plain: "a-vorne" + grey + ".png" },
            { tag: "prefix", n: Object.assign({}, base, { "prefix": "p-", "suffix": "" }),
              display: "p-a.png", plain: "p-a.png" },
            { tag: "markup in the name is escaped", n: Object.assign({}, base, { "baseName": "a<b>c&amp;d",
                                                                                 "suffix": "" }),
              display: "a&lt;b&gt;c&amp;amp;d.png", plain: "a<b>c&amp;d.png" },
            { tag: "plug-in keeps the base name", n: Object.assign({}, base, { "pluginMode": true,
                                                                               "appendFilters": true }),
              display: "a.png", plain: "a.png" },
            { tag: "plug-in without extension", n: Object.assign({}, base, { "pluginMode": true,
                                                                             "inputHasExtension": false }),
              display: "a", plain: "a" },
            { tag: "outside, always an extension", n: Object.assign({}, base, { "inputHasExtension": false }),
              display: "a-vorne.png", plain: "a-vorne.png" },
        ]
    }

    function test_outputNames(data) {
        const names = Rules.outputNames(data.n)
        compare(names.display, data.display)
        compare(names.plain, data.plain)
    }

    function test_outputFolder_data() {
        return [
            { tag: "preserve", plugin: false, value: "preserve", folder: "/in" },
            { tag: "chosen", plugin: false, value: "/out", folder: "/out" },
            { tag: "plug-in keeps the input's", plugin: true, value: "/out", folder: "/in" },
        ]
    }

    function test_outputFolder(data) {
        compare(Rules.outputFolder(data.plugin, data.value, "/in"), data.folder)
    }

    function test_overwriteSwitchShown_data() {
        return [
            { tag: "nothing changes the name", prefix: "", suffix: "", filters: false, shown: true },
            { tag: "prefix", prefix: "p", suffix: "", filters: false, shown: false },
            { tag: "suffix", prefix: "", suffix: "-s", filters: false, shown: false },
            { tag: "filters", prefix: "", suffix: "", filters: true, shown: false },
        ]
    }

    function test_overwriteSwitchShown(data) {
        compare(Rules.overwriteSwitchShown(data.prefix, data.suffix, data.filters), data.shown)
    }

    function test_foldersAfterBrowse_data() {
        const p = { "text": "Original folder", "value": "preserve" }
        const b = { "text": "Browse...", "value": "browse" }
        const f = (path) => ({ "text": path, "value": path })
        return [
            { tag: "first", list: [p, b], folder: "/a", values: ["/a", "preserve", "browse"] },
            { tag: "fourth drops the oldest", list: [f("/c"), f("/b"), f("/a"), p, b], folder: "/d",
              values: ["/d", "/c", "/b", "preserve", "browse"] },
            { tag: "again moves to the front", list: [f("/c"), f("/b"), f("/a"), p, b], folder: "/a",
              values: ["/a", "/c", "/b", "preserve", "browse"] },
            { tag: "same folder", list: [f("/c"), p, b], folder: "/c", values: ["/c", "preserve", "browse"] },
            { tag: "empty list gets the defaults", list: [], folder: "/a", values: ["/a", "preserve", "browse"] },
        ]
    }

    function test_foldersAfterBrowse(data) {
        compare(Rules.foldersAfterBrowse(data.list, data.folder).map(entry => entry.value), data.values)
    }

    function test_browseStart_data() {
        return [
            { tag: "defaults", list: [{ "value": "preserve" }, { "value": "browse" }], start: "~/Desktop" },
            { tag: "newest browsed", list: [{ "value": "/a" }, { "value": "preserve" }, { "value": "browse" }],
              start: "/a" },
        ]
    }

    function test_browseStart(data) {
        compare(Rules.browseStart(data.list, "~/Desktop"), data.start)
    }

    function test_warnings_data() {
        const jpgAsTiff = { "originalExtension": "jpg", "exportExtension": "tiff", "raw": false,
                            "lightingOrColor": false }
        const dngIn = { "originalExtension": "DNG", "exportExtension": "tiff", "raw": true, "lightingOrColor": false }
        const rawLit = { "originalExtension": "cr2", "exportExtension": "tiff", "raw": true, "lightingOrColor": true }
        const rawPlain = { "originalExtension": "cr2", "exportExtension": "dng", "raw": true,
                           "lightingOrColor": false }
        return [
            { tag: "dng of a jpeg", format: "dng", text: "DNG", rows: [jpgAsTiff], tiff: true, model: false },
            { tag: "dng of a dng input", format: "dng", text: "DNG", rows: [dngIn], tiff: false, model: false },
            { tag: "tiff format is no forced tiff", format: "tiff", text: "TIFF", rows: [jpgAsTiff], tiff: false,
              model: false },
            { tag: "dng of a lit raw (its tiff counts too)", format: "dng", text: "DNG", rows: [rawLit], tiff: true,
              model: true },
            { tag: "preserve of a lit raw", format: "preserve", text: "Preserve input format", rows: [rawLit],
              tiff: false, model: true },
            { tag: "preserve of a plain raw", format: "preserve", text: "Preserve input format", rows: [rawPlain],
              tiff: false, model: false },
            { tag: "jpeg of a lit raw", format: "jpeg", text: "JPEG", rows: [rawLit], tiff: false, model: false },
            { tag: "both", format: "dng", text: "DNG", rows: [jpgAsTiff, rawLit], tiff: true, model: true },
        ]
    }

    function test_warnings(data) {
        const shown = Rules.warnings(data.format, data.text, data.rows)
        compare(shown.forcedTiff, data.tiff)
        compare(shown.dngModel, data.model)
    }

    function test_rawNote_data() {
        return [
            { tag: "preserve with raw", format: "preserve", raw: true, model: false,
              note: "Your RAW files will be converted to 16-bit DNG." },
            { tag: "with the model warning", format: "preserve", raw: true, model: true,
              note: "Your RAW files will be converted to 16-bit DNG or TIFF." },
            { tag: "no raw", format: "preserve", raw: false, model: false, note: "" },
            { tag: "other format", format: "png", raw: true, model: false, note: "" },
        ]
    }

    function test_rawNote(data) {
        compare(Rules.rawNote(data.format, data.raw, data.model), data.note)
    }

    function test_queueCount_data() {
        return [
            { tag: "idle", exporting: false, done: 1, rows: 3, text: "(3)" },
            { tag: "exporting", exporting: true, done: 2, rows: 3, text: "(2/3)" },
        ]
    }

    function test_queueCount(data) {
        compare(Rules.queueCount(data.exporting, data.done, data.rows), data.text)
    }

    function test_keyAction_data() {
        return [
            { tag: "escape while processing pauses", key: Qt.Key_Escape, status: 0, action: "pause" },
            { tag: "escape while paused hides", key: Qt.Key_Escape, status: 2, action: "hide" },
            { tag: "escape before a batch hides", key: Qt.Key_Escape, status: 1, action: "hide" },
            { tag: "enter before a batch saves", key: Qt.Key_Enter, status: 1, action: "save" },
            { tag: "return before a batch saves", key: Qt.Key_Return, status: 1, action: "save" },
            { tag: "enter while processing does nothing", key: Qt.Key_Return, status: 0, action: "" },
            { tag: "enter when finished hides", key: Qt.Key_Return, status: 3, action: "hide" },
            { tag: "enter when paused hides", key: Qt.Key_Enter, status: 2, action: "hide" },
            { tag: "other key", key: Qt.Key_Space, status: 1, action: "" },
        ]
    }

    function test_keyAction(data) {
        compare(Rules.keyAction(data.key, data.status), data.action)
    }

    function test_indexesToClose_data() {
        return [
            { tag: "auto-close closes complete rows last first", close: true, auto: true, plugin: false,
              indexes: [3, 0] },
            { tag: "plug-in closes too", close: true, auto: false, plugin: true, indexes: [3, 0] },
            { tag: "no auto-close", close: true, auto: false, plugin: false, indexes: [] },
            { tag: "export again closes none", close: false, auto: true, plugin: false, indexes: [] },
        ]
    }

    function test_indexesToClose(data) {
        const statuses = ["Complete", "Error: Processing Failed", "Skipped: no edits applied", "Complete", "Queued"]
        compare(Rules.indexesToClose(statuses, data.close, data.auto, data.plugin), data.indexes)
    }

    function test_rowTexts_data() {
        return [
            { tag: "processing", status: "Processing", text: "Processing...", error: false, size: "~1.0MB",
              reveal: false },
            { tag: "exporting", status: "Exporting", text: "Exporting...", error: false, size: "~1.0MB",
              reveal: false },
            { tag: "complete", status: "Complete", text: "Complete", error: false, size: "1.0MB", reveal: true },
            { tag: "failed", status: "Error: Processing Failed", text: "Error: Processing Failed", error: true,
              size: "~1.0MB", reveal: false },
            { tag: "queued", status: "Queued", text: "Queued", error: false, size: "~1.0MB", reveal: false },
        ]
    }

    function test_rowTexts(data) {
        compare(Rules.statusText(data.status), data.text)
        compare(Rules.isError(data.status), data.error)
        compare(Rules.sizeText("1.0MB", data.status), data.size)
        compare(Rules.revealShown(true, data.status), data.reveal)
        compare(Rules.revealShown(false, data.status), false)
    }

    function test_escapeHtml() {
        compare(Rules.escapeHtml("a<b>c&amp;d \"e\" 'f'"), "a&lt;b&gt;c&amp;amp;d &quot;e&quot; &#39;f&#39;")
    }

    function test_barTarget_data() {
        return [
            { tag: "processing row", exporting: true, status: "Processing", progress: 62, target: 62 },
            { tag: "past the end", exporting: true, status: "Processing", progress: 140, target: 100 },
            { tag: "exporting row", exporting: true, status: "Exporting", progress: 62, target: 0 },
            { tag: "queued row", exporting: true, status: "Queued", progress: 62, target: 0 },
            { tag: "no batch", exporting: false, status: "Processing", progress: 62, target: 0 },
        ]
    }

    function test_barTarget(data) {
        compare(Rules.barTarget(data.exporting, data.status, data.progress), data.target)
    }

    function test_barValue_data() {
        return [
            { tag: "forward, idle", shown: 25, target: 32, stepping: false, value: 32 },
            { tag: "forward, just stepped", shown: 25, target: 32, stepping: true, value: 25 },
            { tag: "back, just stepped", shown: 62, target: 0, stepping: true, value: 0 },
            { tag: "back, idle", shown: 62, target: 25, stepping: false, value: 25 },
            { tag: "unchanged", shown: 62, target: 62, stepping: true, value: 62 },
        ]
    }

    function test_barValue(data) {
        compare(Rules.barValue(data.shown, data.target, data.stepping), data.value)
    }

    function test_barWidth_data() {
        return [
            { tag: "setting out", from: 10, to: 50, elapsed: 0, width: 10 },
            { tag: "half way", from: 10, to: 50, elapsed: 100, width: 30 },
            { tag: "arrived", from: 10, to: 50, elapsed: 200, width: 50 },
            { tag: "long after", from: 10, to: 50, elapsed: 5000, width: 50 },
            { tag: "a clock set back", from: 10, to: 50, elapsed: -40, width: 10 },
            { tag: "shrinking is at once", from: 50, to: 0, elapsed: 0, width: 0 },
        ]
    }

    function test_barWidth(data) {
        compare(Rules.barWidth(data.from, data.to, data.elapsed), data.width)
    }
}
