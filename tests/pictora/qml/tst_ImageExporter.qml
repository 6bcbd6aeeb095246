import QtQuick
import QtTest
import TControls
import TImageSettings
import pictora

// The batch export over a real session controller, with the engine and the
// writer stood in: the engine is a plain object whose result the test sets,
// the writer the test's answers to `saveImage`.
Item {
    id: stage

    // The engine as the exporter reads it.
    QtObject {
        id: engine
        property real progress: 0
        property bool processing: false
        property var procResult: null
        property var inputImage: ({})
        signal autoPilotFinished(string uid, var settings)
        signal embeddingIntelligenceFinished(string uid, var intelligence)
    }

    ListModel {
        id: rows
    }

    Component {
        id: controllerComponent
        TControls {}
    }

    Component {
        id: exporterComponent
        ImageExporter {
            imageProcessor: engine
            exportModel: rows
            shouldOverwriteFiles: false
            missingCameraProfile: false
            processing: engine.processing
            procResult: engine.procResult
            canWrite: true
            isPluginMode: false
            isApplePhotosPlugin: false
            procTimerInterval: 30
        }
    }

    SignalSpy {
        id: fullSpy
        signalName: "processorProcFull"
    }
    SignalSpy {
        id: saveSpy
        signalName: "saveImage"
    }
    SignalSpy {
        id: cancelSpy
        signalName: "cancelImage"
    }
    SignalSpy {
        id: finishedSpy
        signalName: "exportFinished"
    }
    SignalSpy {
        id: prefetchSpy
        signalName: "prefetchImages"
    }

    TestCase {
        id: testCase
        name: "ImageExporter"
        when: windowShown

        property TControls controller: null
        property ImageExporter exporter: null
        property var currentChanges: []

        function photo(name: string): string {
            return testFiles.writePhoto(name, 64, 48, 3)
        }

        // One export row per path, named as the dialog names them: the
        // input's folder, "-vorne", the placeholder and the extension.
        function rowFor(path: string, index: int, extension: string, options: var): var {
            const folder = path.slice(0, path.lastIndexOf("/"))
            const base = path.slice(path.lastIndexOf("/") + 1, path.lastIndexOf("."))
            const composed = folder + "/" + base + "-vorne" + exporter.filterPlaceholderForFilename + "." + extension
            return Object.assign({
                "inputFile": path, "originalExtension": path.slice(path.lastIndexOf(".") + 1),
                "originalFolder": folder, "exportExtension": extension, "exportName": base + "." + extension,
                "originalWidth": 64, "originalHeight": 48, "originalFileSize": 0, "fileSize": 0,
                "fileSizeError": "", "filename": composed, "originalFilename": composed,
                "oiioOptions": { "Compression": "jpeg:95" }, "thumbnail": path, "autoPilot": 2,
                "noFiltersActive": false, "applyAutopilotOnceCalculated": false, "newWidth": -1,
                "newHeight": -1, "status": "Queued", "index": index }, options ?? {})
        }

        // Opens the paths, one row each, and selects the given rows.
        function open(paths: var, selected: var, options: var) {
            controller.loadImages(paths)
            for (let i = 0; i < paths.length; ++i)
                rows.append(rowFor(paths[i], i, "jpg", options ? options[i] : {}))
            controller.selectedImages = selected
        }

        function resultFor(path: string): var {
            return { "filepath": path, "export": true, "image": testImages.solid(8, 8, "red"), "error": "" }
        }

        function statuses(): var {
            const list = []
            for (let i = 0; i < rows.count; ++i)
                list.push(rows.get(i).status)
            return list
        }

        function savedPaths(): var {
            return saveSpy.signalArguments.map(args => args[2])
        }

        // The engine answers the image the exporter made current.
        function answerCurrent() {
            engine.procResult = resultFor(controller.currentImage)
        }

        function recordCurrent() {
            currentChanges = currentChanges.concat([controller.currentIndex])
        }

        function init() {
            rows.clear()
            engine.procResult = null
            engine.processing = false
            engine.progress = 0
            controller = controllerComponent.createObject(stage) as TControls
            exporter = exporterComponent.createObject(stage, { "controlStateRef": controller }) as ImageExporter
            for (const spy of [fullSpy, saveSpy, cancelSpy, finishedSpy, prefetchSpy]) {
                spy.clear()
                spy.target = exporter
            }
            currentChanges = []
            controller.currentIndexChanged.connect(recordCurrent)
            mainSettings.autopilotRecommendFilters = false
        }

        function cleanup() {
            controller.currentIndexChanged.disconnect(recordCurrent)
            exporter.destroy()
            controller.destroy()
            mainSettings.autopilotRecommendFilters = false
            mainSettings.autopilotSubjectType = "Auto"
        }

        // Returns once the calls queued with Qt.callLater so far have run.
        function settle() {
            let ran = false
            Qt.callLater(() => { ran = true })
            tryVerify(() => ran)
        }

        function test_unedited_images_are_skipped() {
            open([photo("s1.jpg"), photo("s2.jpg"), photo("s3.jpg")], [0, 1, 2],
                 [{ "noFiltersActive": true }, { "noFiltersActive": true }, { "noFiltersActive": true }])
            currentChanges = []
            exporter.startExport()
            compare(statuses(), ["Skipped: no edits applied", "Skipped: no edits applied", "Skipped: no edits applied"])
            compare(exporter.exportedImages, 3)
            compare(exporter.status, ImageExporter.Status.Finished)
            compare(fullSpy.count, 0)
            compare(currentChanges, [])
            compare(finishedSpy.count, 1)
        }

        function test_waits_for_analysis_data() {
            return [
                { tag: "filters recommended", recommend: true, once: false, name: "w1.jpg", skipped: false },
                { tag: "applied once calculated", recommend: false, once: true, name: "w2.jpg", skipped: false },
                { tag: "raw file", recommend: false, once: false, name: "w3.dng", skipped: false },
                { tag: "nothing can come", recommend: false, once: false, name: "w4.jpg", skipped: true },
            ]
        }

        function test_waits_for_analysis(data) {
            mainSettings.autopilotRecommendFilters = data.recommend
            const path = testFiles.folder + "/" + data.name
            testFiles.write(data.name, "not read here")
            open([path], [0], [{ "noFiltersActive": true, "autoPilot": 1,
                                 "applyAutopilotOnceCalculated": data.once }])
            exporter.startExport()
            compare(rows.get(0).status, data.skipped ? "Skipped: no edits applied" : "Processing")
            compare(exporter.status, data.skipped ? ImageExporter.Status.Finished : ImageExporter.Status.Processing)
        }

        function test_analysis_end_decides_data() {
            return [
                { tag: "nothing added", name: "a1.jpg", filter: "", skipped: true },
                { tag: "a filter added", name: "a2.jpg", filter: "Denoise", skipped: false },
            ]
        }

        // With filters recommended a row waits for its analysis; once it has
        // ended the row is skipped when nothing applies, else processed.
        function test_analysis_end_decides(data) {
            mainSettings.autopilotRecommendFilters = true
            const path = photo(data.name)
            open([path], [0], [{ "noFiltersActive": true, "autoPilot": 1 }])
            exporter.startExport()
            compare(rows.get(0).status, "Processing")
            const asked = fullSpy.count
            controller.currentIndex = 0
            controller.setAutoPilotStatus(TImageSettings.On)
            if (data.filter !== "") {
                const controls = controller.getControls(0)
                controls[data.filter] = { "enabled": true, "index": 0 }
                controller.setControls(0, controls)
                controller.setFilterOrder([data.filter])
            }
            engine.autoPilotFinished(path, {})
            if (data.skipped) {
                tryCompare(exporter, "status", ImageExporter.Status.Finished)
                compare(rows.get(0).status, "Skipped: no edits applied")
                compare(finishedSpy.count, 1)
            } else {
                tryCompare(fullSpy, "count", asked + 1)
                compare(rows.get(0).status, "Processing")
                answerCurrent()
                compare(savedPaths().length, 1)
            }
        }

        function test_first_current_image_is_processed_at_once() {
            open([photo("c1.jpg"), photo("c2.jpg")], [0, 1])
            controller.currentIndex = 0
            currentChanges = []
            exporter.startExport()
            compare(fullSpy.count, 1)
            compare(currentChanges, [])
            answerCurrent()
            // Another image is made current in one change.
            compare(currentChanges, [1])
        }

        // A resume on the image that is current already (the row paused
        // while it was processed, after another row had ended) makes it
        // current once more, through "no image", so that it is read and set
        // up afresh and processed once.
        function test_resume_on_the_current_image_sets_it_up_again() {
            open([photo("r1.jpg"), photo("r2.jpg"), photo("r3.jpg")], [0, 1, 2])
            controller.currentIndex = 0
            exporter.startExport()
            answerCurrent()
            compare(controller.currentIndex, 1)
            exporter.pause()
            compare(statuses(), ["Exporting", "Queued", "Queued"])
            currentChanges = []
            const asked = fullSpy.count
            exporter.resume()
            compare(currentChanges, [-1, 1])
            compare(rows.get(1).status, "Processing")
            // The window's load of the image asks for its processing.
            exporter.processCurrentImage()
            compare(fullSpy.count, asked + 1)
            answerCurrent()
            compare(savedPaths().length, 2)
            compare(savedPaths()[1].indexOf("r2-vorne") >= 0, true, "second write: " + savedPaths()[1])
        }

        function test_waits_for_the_subject_decision_data() {
            return [
                { tag: "Auto before the decision", type: "Auto", known: false, model: "All", waits: true },
                { tag: "Auto, decision known", type: "Auto", known: true, model: "All", waits: false },
                { tag: "a fixed selection", type: "All", known: false, model: "All", waits: false },
                { tag: "a model of its own", type: "Auto", known: false, model: "Subject", waits: false },
                { tag: "no decision ever comes", type: "Auto", known: false, model: "All", waits: true, never: true },
            ]
        }

        // An export that starts on the image on show, whose Sharpen filter
        // got "All" only for want of the subject decision, processes it once
        // the decision has arrived (the panel applies it meanwhile), not
        // before; an answer for another image does not release it, and a
        // decision that never comes holds the batch only for a bounded time.
        function test_waits_for_the_subject_decision(data) {
            mainSettings.autopilotSubjectType = data.type
            const path = photo("d1.jpg")
            const other = photo("d2.jpg")
            open([path, other], [0, 1])
            controller.currentIndex = 0
            const controls = controller.getControls(0)
            controls["Sharpen"] = { "category": "Sharpen", "enabled": true, "index": 0,
                                    "subjectSettings": { "model": data.model, "strokes": [] } }
            controller.setControls(0, controls)
            controller.setFilterOrder(["Sharpen"])
            compare(controller.getSubjectSettings("Sharpen").model, data.model)
            if (data.known)
                controller.setEmbeddingIntelligence({ "subjectDecision": "Portrait" })
            exporter.decisionWaitInterval = data.never ? 50 : 60000
            exporter.startExport()
            compare(fullSpy.count, data.waits ? 0 : 1)
            if (!data.waits)
                return
            if (!data.never) {
                engine.embeddingIntelligenceFinished(other + "|7", { "subjectDecision": "Landscape" })
                settle()
                compare(fullSpy.count, 0)
                compare(rows.get(0).status, "Processing")
                engine.embeddingIntelligenceFinished(path + "|1", { "subjectDecision": "Portrait" })
            }
            tryCompare(fullSpy, "count", 1)
            answerCurrent()
            compare(savedPaths().length, 1)
            // The decision's second arrival asks nothing more.
            engine.embeddingIntelligenceFinished(path + "|1", { "subjectDecision": "Portrait" })
            settle()
            compare(fullSpy.count, 1)
        }

        function test_writes_and_completes() {
            open([photo("d1.jpg"), photo("d2.jpg")], [0, 1])
            exporter.startExport()
            compare(exporter.status, ImageExporter.Status.Processing)
            answerCurrent()
            compare(rows.get(0).status, "Exporting")
            compare(saveSpy.count, 1)
            compare(saveSpy.signalArguments[0][1], rows.get(0).inputFile)
            compare(saveSpy.signalArguments[0][2], testFiles.folder + "/d1-vorne.jpg")
            compare(saveSpy.signalArguments[0][3], { "Compression": "jpeg:95" })
            compare(rows.get(1).status, "Processing")
            answerCurrent()
            compare(finishedSpy.count, 1)
            compare(exporter.status, ImageExporter.Status.Processing)
            compare(exporter.imageSaved(testFiles.folder + "/d1-vorne.jpg"), 0)
            compare(exporter.imageSaved(testFiles.folder + "/d2-vorne.jpg"), 1)
            compare(statuses(), ["Complete", "Complete"])
            compare(exporter.status, ImageExporter.Status.Finished)
            compare(exporter.exportedImages, 2)
            verify(controller.getControls(1).justSaved === true)
        }

        function test_result_for_another_file_is_retried_once() {
            open([photo("r1.jpg"), photo("r2.jpg")], [0, 1])
            exporter.startExport()
            const requests = fullSpy.count
            engine.procResult = resultFor(testFiles.folder + "/elsewhere.jpg")
            compare(saveSpy.count, 0)
            compare(fullSpy.count, requests)
            tryCompare(fullSpy, "count", requests + 1)
            engine.procResult = resultFor(testFiles.folder + "/elsewhere.jpg")
            compare(rows.get(0).status, "Error writing image")
            compare(saveSpy.count, 0)
            compare(exporter.exportedImages, 1)
            compare(rows.get(1).status, "Processing")
        }

        function test_failures_data() {
            return [
                { tag: "processing failed", result: { "error": "model failed", "image": 1 },
                  status: "Error: Processing Failed" },
                { tag: "no image", result: { "error": "" }, status: "Error: Output image doesn't exist" },
                { tag: "no output path", result: { "image": 1 }, emptyName: true, status: "Error: Invalid output path" },
                { tag: "engine error", procError: "Could not read image", status: "Error: Could not read image" },
            ]
        }

        function test_failures(data) {
            open([photo("f1.jpg"), photo("f2.jpg")], [0, 1])
            if (data.emptyName)
                rows.setProperty(0, "originalFilename", "")
            exporter.startExport()
            if (data.procError) {
                exporter.procError(data.procError)
            } else {
                const result = Object.assign({ "filepath": controller.currentImage, "export": true }, data.result)
                if (result.image === 1)
                    result.image = testImages.solid(8, 8, "red")
                engine.procResult = result
            }
            compare(rows.get(0).status, data.status)
            compare(exporter.exportedImages, 1)
            compare(saveSpy.count, 0)
            compare(rows.get(1).status, "Processing")
            answerCurrent()
            compare(saveSpy.count, 1)
            compare(exporter.imageSaved(savedPaths()[0]), 1)
            compare(exporter.exportedImages, 2)
            compare(exporter.status, ImageExporter.Status.Finished)
        }

        function test_full_writer_makes_the_next_row_wait() {
            open([photo("q1.jpg"), photo("q2.jpg")], [0, 1])
            exporter.startExport()
            exporter.canWrite = false
            answerCurrent()
            compare(rows.get(1).status, "Waiting")
            compare(controller.currentIndex, 0)
            exporter.canWrite = true
            compare(rows.get(1).status, "Processing")
            compare(controller.currentIndex, 1)
        }

        function test_pause_cancels_the_row() {
            open([photo("p1.jpg"), photo("p2.jpg")], [0, 1])
            exporter.startExport()
            exporter.pause()
            compare(cancelSpy.count, 1)
            compare(cancelSpy.signalArguments[0][0], rows.get(0).filename)
            compare(rows.get(0).status, "Queued")
            compare(exporter.status, ImageExporter.Status.Paused)
            // Paused at the first image, a resume starts the batch again.
            exporter.resume()
            compare(statuses(), ["Processing", "Queued"])
        }

        function test_progress_never_goes_back() {
            open([photo("g1.jpg"), photo("g2.jpg")], [0, 1])
            exporter.startExport()
            compare(exporter.exportProgress, 25)
            const values = []
            const record = () => values.push(exporter.exportProgress)
            exporter.exportProgressChanged.connect(record)
            engine.processing = true
            const seen = []
            for (const p of [0.1, 0.5, 0.4]) {
                engine.progress = p
                seen.push(exporter.exportProgress)
            }
            compare(seen, [32, 62, 62])
            engine.processing = false
            answerCurrent()
            exporter.exportProgressChanged.disconnect(record)
            // The result, then the next image started.
            compare(values, [32, 62, 100, 0, 25])
        }

        function test_selected_rows_get_their_results() {
            const paths = []
            for (let i = 0; i < 10; ++i)
                paths.push(photo("t" + i + ".jpg"))
            open(paths, [2, 5, 7])
            exporter.startExport()
            compare(controller.currentIndex, 2)
            for (let i = 0; i < 3; ++i)
                answerCurrent()
            compare(savedPaths(), [2, 5, 7].map(i => testFiles.folder + "/t" + i + "-vorne.jpg"))
            compare(exporter.imageSaved(savedPaths()[1]), 5)
            compare(rows.get(5).status, "Complete")
            verify(controller.getControls(5).justSaved === true)
            verify(controller.getControls(2).justSaved !== true)
            for (const i of [0, 1, 3, 4, 6, 8, 9])
                compare(rows.get(i).status, "Queued")
        }

        function test_snapshot_round_trip() {
            open([photo("n1.jpg"), photo("n2.jpg"), photo("n3.jpg"), photo("n4.jpg")], [0, 1, 2, 3])
            const texts = ["Complete", "Exporting", "Skipped: no edits applied", "Error: x"]
            for (let i = 0; i < 4; ++i)
                rows.setProperty(i, "status", texts[i])
            const snapshot = exporter.getState()
            compare(snapshot.model.length, 4)
            compare(snapshot.model[0].oiioOptions, { "Compression": "jpeg:95" })
            rows.clear()
            exporter.reset()
            exporter.setState(JSON.parse(JSON.stringify(snapshot)))
            compare(statuses(), ["Complete", "Queued", "Queued", "Error: x"])
            compare(rows.get(1).inputFile, snapshot.model[1].inputFile)
        }

        function test_markup_in_a_name_stays_text() {
            const path = photo("a<b>c&amp;d.jpg")
            open([path], [0])
            testFiles.write("a<b>c&amp;d-vorne.jpg", "an earlier export")
            exporter.startExport()
            answerCurrent()
            compare(savedPaths(), [testFiles.folder + "/a<b>c&amp;d-vorne-1.jpg"])
            const shown = Qt.createQmlObject("import QtQuick; TextEdit { textFormat: TextEdit.RichText }", stage)
            shown.text = rows.get(0).exportName
            compare(shown.getText(0, shown.length), "a<b>c&amp;d-vorne-1.jpg")
            shown.destroy()
        }

        // Two rows that compose one name get two names, with or without
        // overwriting; overwriting replaces only a row's own original.
        function test_one_path_per_batch_data() {
            return [
                { tag: "new names", overwrite: false, suffix: "-vorne", paths: ["pair-vorne.png", "pair-vorne-1.png"] },
                { tag: "overwriting", overwrite: true, suffix: "", paths: ["pair-1.png", "pair.png"] },
            ]
        }

        function test_one_path_per_batch(data) {
            const jpg = photo("pair.jpg")
            const png = photo("pair.png")
            controller.loadImages([jpg, png])
            for (const [i, path] of [jpg, png].entries()) {
                const composed = testFiles.folder + "/pair" + data.suffix + exporter.filterPlaceholderForFilename + ".png"
                rows.append(rowFor(path, i, "png", { "filename": composed, "originalFilename": composed }))
            }
            controller.selectedImages = [0, 1]
            exporter.shouldOverwriteFiles = data.overwrite
            exporter.startExport()
            answerCurrent()
            answerCurrent()
            compare(savedPaths(), data.paths.map(name => testFiles.folder + "/" + name))
            compare(saveSpy.signalArguments.map(args => args[1]), [jpg, png])
        }

        function test_restored_batch_reaches_every_row() {
            open([photo("k1.jpg"), photo("k2.jpg"), photo("k3.jpg"), photo("k4.jpg")], [0, 1, 2, 3])
            const stored = []
            for (let i = 0; i < 4; ++i)
                stored.push(Object.assign(rowFor(rows.get(i).inputFile, i, "jpg"),
                                          { "status": ["Complete", "Exporting", "Processing", "Queued"][i] }))
            rows.clear()
            exporter.reset()
            exporter.setState({ "currentIndex": 2, "done": false, "paused": false, "imagesAuto": 1,
                                "imagesManual": 0, "exportedImages": 1, "model": stored })
            exporter.pause()
            compare(statuses(), ["Complete", "Queued", "Queued", "Queued"])
            exporter.resume()
            compare(controller.currentIndex, 1)
            for (let i = 0; i < 3; ++i)
                answerCurrent()
            compare(savedPaths(), [1, 2, 3].map(i => testFiles.folder + "/k" + (i + 1) + "-vorne.jpg"))
            for (const path of savedPaths())
                exporter.imageSaved(path)
            compare(statuses(), ["Complete", "Complete", "Complete", "Complete"])
            compare(exporter.status, ImageExporter.Status.Finished)
        }

        // Rows whose write ended, or is still under way, after the pause are
        // not processed again; the paused row is.
        function test_resume_skips_rows_handed_on() {
            open([photo("m1.jpg"), photo("m2.jpg"), photo("m3.jpg")], [0, 1, 2])
            exporter.startExport()
            answerCurrent()
            answerCurrent()
            exporter.pause()
            exporter.imageSaved(savedPaths()[1])
            exporter.resume()
            compare(controller.currentIndex, 2)
            compare(statuses(), ["Exporting", "Complete", "Processing"])
            answerCurrent()
            compare(savedPaths(), [1, 2, 3].map(i => testFiles.folder + "/m" + i + "-vorne.jpg"))
            exporter.imageSaved(savedPaths()[2])
            compare(exporter.status, ImageExporter.Status.Processing)
            exporter.imageSaved(savedPaths()[0])
            compare(exporter.status, ImageExporter.Status.Finished)
        }

        // The last row's write ends after the pause: resuming ends the batch
        // without writing it again under "-1".
        function test_resume_after_the_last_write_ended() {
            open([photo("e1.jpg"), photo("e2.jpg")], [0, 1])
            exporter.startExport()
            answerCurrent()
            answerCurrent()
            exporter.pause()
            compare(cancelSpy.signalArguments[0][0], savedPaths()[1])
            exporter.imageSaved(savedPaths()[0])
            exporter.imageSaved(savedPaths()[1])
            const requests = fullSpy.count
            exporter.resume()
            compare(saveSpy.count, 2)
            compare(fullSpy.count, requests)
            compare(statuses(), ["Complete", "Complete"])
            compare(exporter.status, ImageExporter.Status.Finished)
        }

        // Each move names the next two selected rows, once the row under way
        // is current: its load takes its own read ahead before the next
        // names can push that out of the reader's two-image cache.
        function test_read_ahead() {
            const paths = []
            for (let i = 0; i < 5; ++i)
                paths.push(photo("h" + i + ".jpg"))
            open(paths, [0, 1, 3, 4])
            const currentAtPrefetch = []
            const record = () => currentAtPrefetch.push(controller.currentIndex)
            exporter.prefetchImages.connect(record)
            exporter.startExport()
            compare(prefetchSpy.signalArguments[0][0], [paths[1], paths[3]])
            answerCurrent()
            compare(prefetchSpy.signalArguments[1][0], [paths[3], paths[4]])
            answerCurrent()
            compare(prefetchSpy.signalArguments[2][0], [paths[4]])
            answerCurrent()
            compare(prefetchSpy.count, 3)
            exporter.prefetchImages.disconnect(record)
            compare(currentAtPrefetch, [0, 1, 3])
        }

        function test_developer_window() {
            open([photo("v1.jpg")], [0])
            exporter.developerShortcut.activated()
            verify(exporter.developerWindow !== null)
            compare(exporter.developerWindow.width, 800)
            compare(exporter.developerWindow.height, 200)
            exporter.developerWindow.close()
            tryCompare(exporter, "developerWindow", null)
        }

        function test_late_report_of_an_earlier_batch() {
            open([photo("l1.jpg"), photo("l2.jpg")], [0, 1])
            exporter.startExport()
            answerCurrent()
            const earlier = savedPaths()[0]
            exporter.pause()
            exporter.reset()
            controller.selectedImages = [1]
            exporter.startExport()
            compare(exporter.imageSaved(earlier), -1)
            exporter.imageError(earlier, "late")
            compare(rows.get(1).status, "Processing")
            compare(exporter.exportedImages, 0)
            verify(controller.getControls(0).justSaved !== true)
        }
    }
}
