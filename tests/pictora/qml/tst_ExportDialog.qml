import QtQuick
import QtTest
import BrisaUI
import TControls
import pictora

// The export panel over the real session controller and image utilities,
// with generated photographs in the tests' folder and a recording stand-in
// for the export state machine.
Item {
    id: stage
    width: 1400
    height: 800

    readonly property TControls sessionControls: controlState // qmllint disable unqualified
    readonly property var settings: mainSettings // qmllint disable unqualified

    // The export state machine as the panel sees it; calls are recorded.
    component ExporterDouble: QtObject {
        property int status: 1
        readonly property bool isExporting: status === 0 || status === 2 || status === 3
        property int exportedImages: 0
        property int exportProgress: 0
        readonly property string filterPlaceholderForFilename: "<font color=\"#878D96\">-[ai-filters]</font>"
        property var calls: []
        property int stateUpdates: 0
        function stateUpdated() {
            stateUpdates += 1
        }
        function startExport() {
            calls = calls.concat(["start"])
        }
        function pause() {
            calls = calls.concat(["pause"])
        }
        function resume() {
            calls = calls.concat(["resume"])
        }
        function reset() {
            calls = calls.concat(["reset"])
        }
    }

    Component {
        id: exporterComponent
        ExporterDouble {}
    }

    Component {
        id: dialogComponent
        ExportDialog {
            width: stage.width
            height: stage.height
            controlState: stage.sessionControls
            imageWriter: null
            integrationsConnection: null
            currentImage: null
            selectedImages: stage.sessionControls.selectedImages
            isPluginMode: false
            isApplePhotosPlugin: false
        }
    }

    Component {
        id: collectionsComponent
        AddToCollectionsDialog {}
    }

    TestCase {
        id: testCase
        name: "ExportDialog"
        when: windowShown

        property var exporter: null
        property var dialog: null
        readonly property var defaults: ({
            "savePrefix": "", "saveSuffix": "-vorne", "saveAppendFilters": true, "saveAllowOverwrite": false,
            "saveFolderValue": "preserve", "saveImageFormat": "preserve", "saveJpegQuality": 95,
            "savePngCompression": 2, "savePngBitDepth": "16", "saveTiffCompression": "zip",
            "saveTiffBitDepth": "16", "saveHeifCompression": 95, "saveDngCompression": "1", "autoCloseImages": false,
            "addToCollections": -1,
            "outputFolderList": [{ "text": "Original folder", "value": "preserve" },
                                 { "text": "Browse...", "value": "browse" }]
        })

        function init() {
            stage.sessionControls.reset()
            for (const key in defaults)
                stage.settings[key] = defaults[key]
        }

        function cleanup() {
            if (dialog)
                dialog.destroy()
            dialog = null
            stage.sessionControls.reset()
        }

        // A dialog over `names` (photographs written into the tests' folder),
        // all selected; settings changed first by `settings`.
        function makeDialog(names, settings) {
            for (const key in settings || {})
                stage.settings[key] = settings[key]
            exporter = createTemporaryObject(exporterComponent, testCase)
            dialog = dialogComponent.createObject(stage, { "imageExporter": exporter })
            verify(dialog)
            // Camera-raw names get a few bytes: only the name matters here.
            const paths = (names || []).map((name, i) => name.endsWith(".dng")
                                            ? (testFiles.write(name, "raw") ? testFiles.folder + "/" + name : "") // qmllint disable unqualified
                                            : testFiles.writePhoto(name, 40, 30, i + 1)) // qmllint disable unqualified
            if (paths.length > 0) {
                stage.sessionControls.loadImages(paths)
                tryCompare(dialog.exportModel, "count", paths.length)
                stage.sessionControls.setSelectedImages(paths.map((path, i) => i))
            }
            return paths
        }

        function row(i) {
            return dialog.exportModel.get(i)
        }

        function queueView() {
            return findChild(dialog, "queue")
        }

        // The queue's item at `position`, once the selection reached the view.
        function delegateAt(position) {
            const view = queueView()
            tryVerify(() => {
                view.forceLayout()
                return view.itemAtIndex(position) !== null
            })
            return view.itemAtIndex(position)
        }

        function chooseFormat(value) {
            const box = findChild(dialog, "formatBox")
            box.currentIndex = box.indexOfValue(value)
            compare(dialog.currentImageFormat, value)
        }

        function key(code) {
            dialog.handleKey({ "key": code, "modifiers": Qt.NoModifier })
        }

        function test_oiioOptions_data() {
            return [
                { tag: "preserve jpg", format: "preserve", ext: "jpg", expected: { "Compression": "jpeg:95" } },
                { tag: "preserve png", format: "preserve", ext: "png",
                  expected: { "png:compressionLevel": 2, "compression": "huffman", "oiio:BitsPerSample": 0 } },
                { tag: "preserve tiff keeps the depth", format: "preserve", ext: "tiff", tiffDepth: "8",
                  expected: { "compression": "zip", "oiio:BitsPerSample": 8, "tiff:RowsPerStrip": 1,
                              "tiff:zipquality": 4 } },
                { tag: "png chosen depth", format: "png", ext: "png",
                  expected: { "png:compressionLevel": 2, "compression": "huffman", "oiio:BitsPerSample": 16 } },
                { tag: "tiff", format: "tiff", ext: "tiff",
                  expected: { "compression": "zip", "oiio:BitsPerSample": 16, "tiff:RowsPerStrip": 1,
                              "tiff:zipquality": 4 } },
                { tag: "heic", format: "heic", ext: "heic", heic: 80, expected: { "Compression": "heic:80" } },
                { tag: "dng", format: "dng", ext: "dng", expected: { "compressed": "1" } },
                { tag: "webp", format: "webp", ext: "webp", expected: {} },
            ]
        }

        function test_oiioOptions(data) {
            const settings = { "saveImageFormat": data.format }
            if (data.tiffDepth)
                settings.saveTiffBitDepth = data.tiffDepth
            if (data.heic)
                settings.saveHeifCompression = data.heic
            makeDialog([], settings)
            compare(dialog.currentImageFormat, data.format)
            compare(JSON.stringify(dialog.getOiioOptions(data.ext)), JSON.stringify(data.expected))
        }

        // The panel is built the first time the dialog shows. Until then the
        // rows and the writer options come from the stored choices, and
        // building it changes none of them: no estimate is dropped and no
        // new one asked for.
        function test_firstShowKeepsTheStoredChoices_data() {
            return [
                { tag: "defaults", settings: {} },
                { tag: "tiff lzw keeps eight bits", settings: { "saveImageFormat": "tiff", "saveTiffCompression": "lzw",
                                                              "saveTiffBitDepth": "16" } },
                { tag: "png outside its range", settings: { "saveImageFormat": "png", "savePngCompression": 12,
                                                           "savePngBitDepth": "8" } },
                { tag: "unknown format, prefix, overwrite", settings: { "saveImageFormat": "bmp", "savePrefix": "p-",
                                                                       "saveSuffix": "", "saveAppendFilters": false,
                                                                       "saveAllowOverwrite": true } },
                { tag: "same names overwrite", settings: { "saveSuffix": "", "saveAppendFilters": false,
                                                          "saveAllowOverwrite": true } },
            ]
        }

        function test_firstShowKeepsTheStoredChoices(data) {
            const paths = makeDialog(["s.jpg", "s.png"], data.settings)
            verify(!findChild(dialog, "panel"))
            const choices = () => JSON.stringify({
                "format": dialog.currentImageFormat, "overwrite": dialog.shouldOverwriteFiles,
                "options": ["jpg", "png", "tiff", "heic", "dng"].map(ext => dialog.getOiioOptions(ext)),
                "rows": [row(0), row(1)].map(r => [r.exportExtension, r.exportName, r.filename,
                                                  JSON.stringify(r.oiioOptions)])
            })
            const before = choices()
            dialog.updateFileSizeEstimate(paths[0], row(0).exportExtension, row(0).oiioOptions, 1000)
            compare(row(0).fileSize, 1000)
            const changed = createTemporaryObject(signalSpy, testCase, { "target": dialog,
                                                                        "signalName": "saveOptionsChanged" })
            dialog.show(false)
            verify(findChild(dialog, "panel"))
            compare(choices(), before)
            compare(changed.count, 0)
            compare(row(0).fileSize, 1000)
        }

        // Choices made in the panel last until the next opening.
        function test_choicesKeptAcrossOpenings() {
            makeDialog(["k.jpg"], { "saveAppendFilters": false })
            dialog.show(false)
            const panel = findChild(dialog, "panel")
            chooseFormat("png")
            findChild(dialog, "prefixField").text = "p-"
            findChild(dialog, "pngCompression").value = 7
            dialog.hide(false)
            dialog.show(false)
            compare(findChild(dialog, "panel"), panel)
            compare(dialog.currentImageFormat, "png")
            compare(findChild(dialog, "prefixField").text, "p-")
            compare(dialog.getOiioOptions("png")["png:compressionLevel"], 7)
            compare(row(0).exportName, "p-k-vorne.png")
        }

        // A low quality is used for this export but stored as 95.
        function test_lowJpegQualityUsedNotStored() {
            makeDialog(["q.jpg"], { "saveImageFormat": "jpeg" })
            dialog.show(false)
            findChild(dialog, "jpegQuality").value = 30
            compare(dialog.getOiioOptions("jpeg")["Compression"], "jpeg:30")
            compare(row(0).oiioOptions["Compression"], "jpeg:30")
            key(Qt.Key_Return)
            compare(exporter.calls, ["reset", "start"])
            compare(stage.settings.saveJpegQuality, 95)
            compare(stage.settings.saveImageFormat, "jpeg")
        }

        function test_lzwOffersOnlyEightBit() {
            makeDialog([], { "saveImageFormat": "tiff" })
            dialog.show(false)
            const compression = findChild(dialog, "tiffCompression")
            const depth = findChild(dialog, "tiffBitDepth")
            compare(depth.count, 3)
            compare(depth.currentValue, "16")
            compression.currentIndex = compression.indexOfValue("lzw")
            compare(depth.count, 1)
            compare(depth.currentText, "8-bit")
            compare(dialog.getOiioOptions("tiff")["oiio:BitsPerSample"], 8)
            compression.currentIndex = compression.indexOfValue("zip")
            compare(depth.count, 3)
            compare(depth.currentValue, "16")
        }

        // Only while nothing changes the name may the originals be replaced.
        function test_overwriteSwitch_data() {
            return [
                { tag: "shown and on", prefix: "", suffix: "", filters: false, shown: true, overwrite: true },
                { tag: "prefix hides it", prefix: "p-", suffix: "", filters: false, shown: false, overwrite: false },
                { tag: "suffix hides it", prefix: "", suffix: "-s", filters: false, shown: false, overwrite: false },
                { tag: "filters hide it", prefix: "", suffix: "", filters: true, shown: false, overwrite: false },
            ]
        }

        function test_overwriteSwitch(data) {
            makeDialog(["o.jpg"], { "saveSuffix": "", "saveAppendFilters": false, "saveAllowOverwrite": true })
            verify(dialog.shouldOverwriteFiles)
            dialog.show(false)
            findChild(dialog, "prefixField").text = data.prefix
            findChild(dialog, "suffixField").text = data.suffix
            stage.settings.saveAppendFilters = data.filters
            compare(findChild(dialog, "overwriteSwitch").visible, data.shown)
            compare(findChild(dialog, "overwriteNote").visible, data.shown)
            compare(dialog.shouldOverwriteFiles, data.overwrite)
            key(Qt.Key_Enter)
            compare(stage.settings.saveAllowOverwrite, data.overwrite)
            compare(stage.settings.savePrefix, data.prefix)
        }

        function test_overwriteWarningOnTheRow() {
            const paths = makeDialog(["same.jpg"], { "saveSuffix": "", "saveAppendFilters": false,
                                                     "saveAllowOverwrite": true })
            compare(row(0).filename, paths[0])
            dialog.show(false)
            const item = delegateAt(0)
            verify(item)
            verify(findChild(item, "overwriteWarning").visible)
            exporter.status = 0
            verify(!findChild(item, "overwriteWarning").visible)
        }

        function test_namesAndPlaceholder_data() {
            return [
                { tag: "filters on without filters", filters: true, name: "n-vorne"
                  + "<font color=\"#878D96\">-[ai-filters]</font>.jpg" },
                { tag: "filters off", filters: false, name: "n-vorne.jpg" },
            ]
        }

        function test_namesAndPlaceholder(data) {
            const paths = makeDialog(["n.jpg"], { "saveAppendFilters": data.filters })
            compare(row(0).exportName, data.name)
            compare(row(0).filename, testFiles.folder + "/" + data.name) // qmllint disable unqualified
            compare(row(0).originalFilename, row(0).filename)
            compare(row(0).status, "Queued")
            compare(row(0).inputFile, paths[0])
            compare(row(0).index, 0)
        }

        // A file name with markup characters shows as it is written.
        function test_markupInNamesShowsLiterally() {
            const paths = makeDialog(["a<b>c&amp;d.jpg"], { "saveAppendFilters": false })
            compare(row(0).filename, testFiles.folder + "/a<b>c&amp;d-vorne.jpg") // qmllint disable unqualified
            dialog.show(false)
            const label = findChild(delegateAt(0), "exportName")
            const rich = Qt.createQmlObject("import QtQuick; Text { textFormat: Text.RichText }", testCase)
            const plain = Qt.createQmlObject("import QtQuick; Text { textFormat: Text.PlainText }", testCase)
            rich.font = label.font
            plain.font = label.font
            rich.text = label.text
            plain.text = "a<b>c&amp;d-vorne.jpg"
            compare(rich.implicitWidth, plain.implicitWidth)
            rich.destroy()
            plain.destroy()
        }

        function test_folderChangesPaths() {
            makeDialog(["f.jpg"], { "saveAppendFilters": false })
            dialog.show(false)
            const browser = findChild(dialog, "folderBrowser")
            browser.accept("/out/one")
            compare(row(0).filename, "/out/one/f-vorne.jpg")
            compare(stage.settings.saveFolderValue, "/out/one")
            compare(findChild(dialog, "folderBox").currentValue, "/out/one")
        }

        function test_browsedFolders() {
            makeDialog([])
            dialog.show(false)
            const browser = findChild(dialog, "folderBrowser")
            for (const folder of ["/a", "/b", "/c", "/d"])
                browser.accept(folder)
            compare(stage.settings.outputFolderList.map(entry => entry.value), ["/d", "/c", "/b", "preserve", "browse"])
            browser.accept("/c")
            compare(stage.settings.outputFolderList.map(entry => entry.value), ["/c", "/d", "/b", "preserve", "browse"])
            compare(findChild(dialog, "folderBox").currentValue, "/c")
            // A cancelled chooser returns to the last folder chosen.
            const box = findChild(dialog, "folderBox")
            box.currentIndex = 4
            browser.cancel()
            compare(box.currentValue, "/c")
        }

        // The whole path of a browsed folder shows over the folder list while
        // the pointer is over it.
        function test_folderTooltip_data() {
            return [
                { tag: "long path", folder: "/" + "photographs-of-the-summer/".repeat(12) + "out", shown: true },
            ]
        }

        function test_folderTooltip(data) {
            makeDialog([])
            dialog.show(false)
            findChild(dialog, "folderBrowser").accept(data.folder)
            const box = findChild(dialog, "folderBox")
            const tooltip = findChild(dialog, "folderTooltip")
            verify(!tooltip.visible)
            waitForRendering(dialog)
            mouseMove(dialog, 5, 5)
            mouseMove(box, box.width / 2, box.height / 2)
            mouseMove(box, box.width / 2 + 1, box.height / 2)
            tryCompare(box, "hovered", true)
            compare(tooltip.visible, data.shown)
            compare(tooltip.text, data.folder)
            mouseMove(dialog, 5, 5)
            tryCompare(tooltip, "visible", false)
        }

        function test_rawRows() {
            makeDialog(["r1.dng", "r2.dng", "j.jpg"], { "saveImageFormat": "dng" })
            dialog.show(false)
            compare([row(0).exportExtension, row(1).exportExtension, row(2).exportExtension], ["dng", "dng", "tiff"])
            verify(findChild(dialog, "forcedTiffWarning").visible)
            verify(!findChild(dialog, "dngModelWarning").visible)
            // The second raw image gets its own lighting edit.
            const controls = stage.sessionControls.getControls(1)
            controls["Exposure Adjust"] = { "category": "Exposure Adjust", "enabled": true, "params": {} }
            stage.sessionControls.setControls(1, controls)
            dialog.appliedToAll()
            compare([row(0).exportExtension, row(1).exportExtension], ["dng", "tiff"])
            compare(JSON.stringify(row(1).oiioOptions), JSON.stringify(dialog.getOiioOptions("tiff")))
            chooseFormat("png")
            chooseFormat("dng")
            verify(findChild(dialog, "forcedTiffWarning").visible)
            verify(findChild(dialog, "dngModelWarning").visible)
        }

        function test_rawNoteUnderPreserve() {
            makeDialog(["p.dng", "p.jpg"])
            dialog.show(false)
            compare(findChild(dialog, "rawNote").text, "Your RAW files will be converted to 16-bit DNG.")
            stage.sessionControls.setSelectedImages([1])
            verify(!findChild(dialog, "rawNote").visible)
        }

        function test_estimates_data() {
            return [
                { tag: "accepted", ext: "jpg", options: { "Compression": "jpeg:95" }, scale: 1, size: 1000 },
                { tag: "another extension is dropped", ext: "png", options: { "Compression": "jpeg:95" }, scale: 1,
                  size: 0 },
                { tag: "other options are dropped", ext: "jpg", options: { "Compression": "jpeg:90" }, scale: 1,
                  size: 0 },
                { tag: "upscaled by 2 shows four times", ext: "jpg", options: { "Compression": "jpeg:95" },
                  scale: 2, size: 4000 },
            ]
        }

        function test_estimates(data) {
            const paths = makeDialog(["e.jpg"])
            if (data.scale !== 1) {
                const controls = stage.sessionControls.getControls(0)
                controls["Enhance"] = { "category": "Enhance", "enabled": true, "params": { "scale": data.scale } }
                stage.sessionControls.setControls(0, controls)
            }
            dialog.fileSizeEstimateError(paths[0], "no space")
            compare(row(0).fileSizeError, "no space")
            dialog.updateFileSizeEstimate(paths[0], data.ext, data.options, 1000)
            compare(row(0).fileSize, data.size)
            compare(row(0).fileSizeError, data.size > 0 ? "" : "no space")
            // Reports for unknown files or rows change nothing.
            dialog.updateFileSizeEstimate("/elsewhere.jpg", "jpg", data.options, 5)
            dialog.setActualFileSize(7, 5)
            compare(row(0).fileSize, data.size)
            dialog.setActualFileSize(0, 1234)
            compare(row(0).fileSize, 1234)
            compare(row(0).fileSizeError, "")
        }

        // Row changes ask for a session write only while a batch is paused
        // or finished: outside a batch there is nothing to keep, and while
        // it renders the exporter writes the rows with their statuses.
        function test_rowChangesAskForSessionWrites_data() {
            return [
                { tag: "no batch", status: 1, writes: false },
                { tag: "rendering", status: 0, writes: false },
                { tag: "paused", status: 2, writes: true },
                { tag: "finished", status: 3, writes: true },
            ]
        }

        function test_rowChangesAskForSessionWrites(data) {
            const paths = makeDialog(["w.jpg"])
            exporter.status = data.status
            const before = exporter.stateUpdates
            dialog.fileSizeEstimateError(paths[0], "no space")
            dialog.setActualFileSize(0, 1234)
            compare(exporter.stateUpdates > before, data.writes)
        }

        function test_autoClose_data() {
            return [
                { tag: "auto-close closes complete rows", auto: true, close: true, left: ["k1.jpg", "k3.jpg"] },
                { tag: "no auto-close", auto: false, close: true, left: ["k0.jpg", "k1.jpg", "k2.jpg", "k3.jpg"] },
                { tag: "export again closes none", auto: true, close: false,
                  left: ["k0.jpg", "k1.jpg", "k2.jpg", "k3.jpg"] },
            ]
        }

        function test_autoClose(data) {
            makeDialog(["k0.jpg", "k1.jpg", "k2.jpg", "k3.jpg"], { "autoCloseImages": data.auto })
            dialog.show(false)
            const statuses = ["Complete", "Error: Processing Failed", "Complete", "Skipped: no edits applied"]
            statuses.forEach((status, i) => dialog.exportModel.setProperty(i, "status", status))
            exporter.status = 3
            dialog.hide(data.close)
            verify(!dialog.visible)
            compare(stage.sessionControls.loadedImages.map(path => path.slice(path.lastIndexOf("/") + 1)), data.left)
            compare(dialog.exportModel.count, data.left.length)
        }

        function test_keys_data() {
            return [
                { tag: "escape while processing pauses", status: 0, key: Qt.Key_Escape, calls: ["reset", "pause"],
                  visible: true },
                { tag: "escape while paused hides", status: 2, key: Qt.Key_Escape, calls: ["reset", "reset"],
                  visible: false },
                { tag: "enter while processing does nothing", status: 0, key: Qt.Key_Return, calls: ["reset"],
                  visible: true },
                { tag: "enter before the batch saves", status: 1, key: Qt.Key_Enter, calls: ["reset", "start"],
                  visible: true },
                { tag: "enter when finished hides", status: 3, key: Qt.Key_Return, calls: ["reset", "reset"],
                  visible: false },
            ]
        }

        function test_keys(data) {
            makeDialog(["key.jpg"])
            dialog.show(false)
            exporter.status = data.status
            key(data.key)
            compare(exporter.calls, data.calls)
            compare(dialog.visible, data.visible)
        }

        function test_queueShowsSelectedRowsAndCount() {
            makeDialog(["c0.jpg", "c1.jpg", "c2.jpg", "c3.jpg"])
            stage.sessionControls.setSelectedImages([0, 2, 3])
            dialog.show(false)
            tryCompare(queueView(), "count", 3)
            const count = findChild(dialog, "queueCount")
            compare(count.text, "(3)")
            exporter.status = 0
            exporter.exportedImages = 2
            compare(count.text, "(2/3)")
            compare(delegateAt(1).inputFile, stage.sessionControls.loadedImages[2])
        }

        function test_rowMarks_data() {
            return [
                { tag: "queued", status: "Queued", tilde: true, reveal: false, spinner: false, bar: false },
                { tag: "processing", status: "Processing", tilde: true, reveal: false, spinner: true, bar: true },
                { tag: "exporting", status: "Exporting", tilde: true, reveal: false, spinner: true, bar: false },
                { tag: "complete", status: "Complete", tilde: false, reveal: true, spinner: false, bar: false },
                { tag: "failed", status: "Error: Processing Failed", tilde: true, reveal: false, spinner: false,
                  bar: false },
            ]
        }

        function test_rowMarks(data) {
            makeDialog(["m.jpg"])
            dialog.show(false)
            exporter.status = 0
            dialog.exportModel.setProperty(0, "status", data.status)
            dialog.exportModel.setProperty(0, "originalFileSize", 2000)
            dialog.setActualFileSize(0, 1500)
            const item = delegateAt(0)
            compare(findChild(item, "outputFileSize").text, (data.tilde ? "~" : "") + "1.5KB")
            compare(findChild(item, "revealButton").visible, data.reveal)
            compare(findChild(item, "spinner").visible, data.spinner)
            // A row's spinner shows for much of a batch: it repaints slowly.
            compare(findChild(item, "spinner").maxFramesPerSecond, 15)
            compare(findChild(item, "progressBar").opacity, data.bar ? 1 : 0)
            compare(findChild(item, "status").color, data.status.indexOf("Error") >= 0 ? BrisaStyle.color.primeRed
                                                                                       : BrisaStyle.color.primeBlue)
            // Before the batch no status and no reveal button show.
            exporter.status = 1
            verify(!findChild(item, "status").visible)
            verify(!findChild(item, "revealButton").visible)
        }

        // Only the processing row's bar follows the batch, and it steps
        // forward at most once per interval: each step animates, so one
        // bar per row or one step per engine report kept the window drawing.
        function test_barFollowsAtABoundedRate() {
            makeDialog(["b0.jpg", "b1.jpg"])
            dialog.show(false)
            exporter.status = 0
            dialog.exportModel.setProperty(0, "status", "Processing")
            dialog.exportModel.setProperty(1, "status", "Queued")
            const bar = findChild(delegateAt(0), "bar")
            const other = findChild(delegateAt(1), "bar")
            exporter.exportProgress = 25
            compare(bar.value, 25, "the first step shows at once")
            // The bar grows in steps of its own, not with every frame.
            verify(bar.target > 0 && bar.width === 0, "the growth set out from " + bar.width)
            for (const p of [30, 40, 62])
                exporter.exportProgress = p
            compare(bar.value, 25, "steps within the interval wait")
            compare(other.value, 0, "a queued row's bar stays empty")
            tryCompare(bar, "value", 62)
            tryCompare(bar, "width", bar.target)
            exporter.exportProgress = 0
            compare(bar.value, 0, "a new image empties the bar at once")
            compare(bar.width, 0, "the bar shrinks at once")
            dialog.exportModel.setProperty(0, "status", "Exporting")
            exporter.exportProgress = 100
            compare(bar.value, 0, "a row handed to the writer shows no progress")
        }

        function test_closingImagesRemovesRows() {
            const paths = makeDialog(["x0.jpg", "x1.jpg", "x2.jpg"])
            stage.sessionControls.closeImage(1)
            compare(dialog.exportModel.count, 2)
            compare([row(0).inputFile, row(1).inputFile], [paths[0], paths[2]])
        }

        function test_addToCollections_data() {
            return [
                { tag: "yes", button: 1, stored: 1 },
                { tag: "no", button: 0, stored: 0 },
                { tag: "closed without an answer", button: -1, stored: -1 },
            ]
        }

        function test_addToCollections(data) {
            const question = createTemporaryObject(collectionsComponent, stage)
            const closed = createTemporaryObject(signalSpy, testCase, { "target": question, "signalName": "closed" })
            question.open()
            tryCompare(question, "opened", true)
            if (data.button < 0)
                question.dismiss()
            else
                question.buttons[data.button].onClicked()
            tryCompare(closed, "count", 1)
            compare(stage.settings.addToCollections, data.stored)
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }
    }
}
