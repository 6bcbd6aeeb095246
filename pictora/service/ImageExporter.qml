import QtQuick
import QtQuick.Window
import TControls
import pictora

// The batch export: walks the selected images one at a time, makes each
// current so that the engine processes it whole, names its output file,
// hands the result to the window for writing and follows the reports back to
// the export rows. Positions count within the controller's selection; the
// row of position k is the export row of the k-th selected image.
QtObject {
    id: _top

    enum Status {
        Processing,
        NotStarted,
        Paused,
        Finished,
        Unknown
    }

    required property TControls controlStateRef
    required property var imageProcessor
    required property ListModel exportModel
    required property bool shouldOverwriteFiles
    // Accepted for the window's binding; the export does not read it.
    required property bool missingCameraProfile
    required property bool processing
    required property var procResult
    required property bool canWrite
    required property bool isPluginMode
    required property bool isApplePhotosPlugin

    property real procProgress: imageProcessor ? imageProcessor.progress : 0

    readonly property int status: ExportQueue.batchStatus(_state.done, _state.paused, _state.currentIndex)
    readonly property bool isExporting: ExportQueue.isExporting(status)
    property int exportedImages: 0
    readonly property int exportProgress: _state.exportProgress
    readonly property string filterPlaceholderForFilename:
        baseTheme.richTextColor("-[ai-filters]", baseTheme.color.base30) // qmllint disable unqualified

    // How long a result for another file waits before the full processing is
    // asked for once more.
    property int procTimerInterval: 2000
    // How long the full processing waits at most for the image's subject
    // decision (see waitsForSubjectDecision).
    property int decisionWaitInterval: 10000

    // The open image of the position under way, or 0.
    readonly property int loadedImageIndex: Math.max(0, ExportQueue.rowAt(_state.selection, _state.currentIndex))

    signal processorProcFull()
    signal saveImage(var image, string inputPath, string outputPath, var oiioAttributes)
    signal cancelImage(string outputPath)
    signal scrollToIndex(int index)
    signal stateUpdated()
    signal exportFinished(var batchTracked)
    signal savingProgressChanged(int index, real progress)
    // The input files of the next two selected rows that have not ended, to
    // be read ahead while the current one is processed.
    signal prefetchImages(var paths)

    function startExport() {
        _state.indexCache = ({})
        _private.stopWaitingForDecision()
        _state.currentIndex = 0
        console.info("[EXPORT] Starting export with index", _state.currentIndex)
        _state.exportProgress = 0
        if (skipIfNoEnhancements())
            return
        const selection = _state.selection
        for (let position = 1; position < selection.length; ++position)
            _private.setStatus(position, ExportQueue.Queued)
        _private.setStatus(0, ExportQueue.Processing)
        _private.makeCurrent(true)
        // The window's controller adds the personalization step.
        const personalize = controlStateRef["updateUsageForPersonalizations"]
        if (typeof personalize === "function")
            personalize.call(controlStateRef)
        _state.exportProgress = 25
    }

    function continueExport() {
        _state.exportProgress = 0
        if (status !== ImageExporter.Status.Processing) {
            console.info("[EXPORT] Export not continuing because status is ", status)
            return
        }
        const next = ExportQueue.nextOpenPosition(_state.selection, _state.currentIndex, _private.statusOfRow)
        if (next >= 0) {
            if (!canWrite) {
                _private.setStatus(next, ExportQueue.Waiting)
                return
            }
            _state.currentIndex = next
            console.info("[EXPORT] Continuing export with index", next)
            if (skipIfNoEnhancements())
                return
            _private.setStatus(next, ExportQueue.Processing)
            _top.scrollToIndex(next)
            _private.makeCurrent(false)
            _state.exportProgress = 25
            return
        }
        // Nothing left to start: the end check, then the batch's event.
        _state.currentIndex = Math.max(_state.currentIndex, _state.selection.length - 1)
        checkIfDone()
        _top.exportFinished(ExportQueue.batchTracked(_state.counters))
        console.info("[EXPORT] Done exporting")
    }

    function skipIfNoEnhancements(): bool {
        const index = ExportQueue.rowAt(_state.selection, _state.currentIndex)
        if (index < 0 || index >= exportModel.count)
            return false
        const stored = exportModel.get(index)
        const row = ExportQueue.currentFacts(stored, controlStateRef.getControls(index),
                                             controlStateRef.getFilterOrder(index))
        const recommend = !!mainSettings.autopilotRecommendFilters // qmllint disable unqualified
        const raw = imageUtils.isRawFile(row.inputFile) // qmllint disable unqualified
        if (!ExportQueue.shouldSkip(row, recommend, raw))
            return false
        _private.setStatus(_state.currentIndex, ExportQueue.Skipped)
        exportedImages += 1
        continueExport()
        checkIfDone()
        return true
    }

    function pause() {
        _state.paused = true
        _private.stopWaitingForDecision()
        const index = ExportQueue.rowAt(_state.selection, _state.currentIndex)
        const filename = index >= 0 && index < exportModel.count ? String(exportModel.get(index).filename) : ""
        _top.cancelImage(filename)
        _private.setStatus(_state.currentIndex, ExportQueue.Queued)
    }

    // Starts afresh while no selected row has ended; otherwise goes on at
    // the first selected row that has not.
    function resume() {
        _state.paused = false
        if (!ExportQueue.anyEnded(_state.selection, _private.statusOfRow)) {
            startExport()
            return
        }
        const first = ExportQueue.nextOpenPosition(_state.selection, -1, _private.statusOfRow)
        if (first < 0) {
            _state.currentIndex = Math.max(0, _state.selection.length - 1)
            continueExport()
            return
        }
        _state.currentIndex = first
        console.info("[EXPORT] Continuing export with index", first)
        if (skipIfNoEnhancements())
            return
        _private.setStatus(first, ExportQueue.Processing)
        _top.scrollToIndex(first)
        _private.makeCurrent(false)
        _state.exportProgress = 25
    }

    function reset() {
        _private.stopWaitingForDecision()
        _state.currentIndex = -1
        _state.done = false
        _state.paused = false
        _state.exportProgress = 0
        exportedImages = 0
        _state.counters = _private.zeroCounters()
    }

    function procError(error: string) {
        if (status !== ImageExporter.Status.Processing)
            return
        const index = ExportQueue.rowAt(_state.selection, _state.currentIndex)
        const row = index >= 0 && index < exportModel.count ? exportModel.get(index) : null
        console.warn("Image proc error:", error, index, row ? row.inputFile : "", row ? row.filename : "")
        _private.setStatus(_state.currentIndex, "Error: " + error)
        exportedImages += 1
        continueExport()
    }

    function imageSaved(path: string): int {
        const position = _private.positionOf(path)
        if (position < 0) {
            console.info("A save was reported for a file this export did not ask for:", path)
            return -1
        }
        const index = ExportQueue.rowAt(_state.selection, position)
        _private.setStatus(position, ExportQueue.Complete)
        if (index >= 0)
            controlStateRef.setJustSaved(index)
        exportedImages += 1
        // A report after the dialog reset the batch ends nothing.
        if (isExporting)
            checkIfDone()
        return index
    }

    function imageError(path: string, why: string) {
        const position = _private.positionOf(path)
        if (position < 0) {
            console.info("A failure was reported for a file this export did not ask for:", path, why)
            return
        }
        _private.setStatus(position, "Error: " + why)
        exportedImages += 1
        if (isExporting)
            checkIfDone()
    }

    function updateSaveProgress(path: string, progress: real) {
        const position = _private.positionOf(path)
        if (position >= 0)
            _top.savingProgressChanged(position, progress)
    }

    // The image of the row under way is processed whole, once its subject
    // decision is there when its filters wait for it.
    function processCurrentImage() {
        _private.stage(_private.clock(), "gui:process-current")
        if (_private.waitsForDecision()) {
            _state.awaitingDecision = true
            decisionTimer.restart()
            console.info("[EXPORT] Waiting for the subject decision of", controlStateRef.currentImage)
            return
        }
        _top.processorProcFull()
    }

    function checkIfDone() {
        const last = _state.selection.length - 1
        if (_state.currentIndex >= 0 && _state.currentIndex < last)
            return
        for (let position = 0; position <= last; ++position) {
            if (!ExportQueue.hasEnded(_private.statusOfRow(ExportQueue.rowAt(_state.selection, position))))
                return
        }
        console.info("[EXPORT] All images exported")
        _state.currentIndex = -1
        _state.done = true
    }

    function getState(): var {
        const rows = []
        for (let i = 0; i < exportModel.count; ++i)
            rows.push(ExportQueue.copyRow(exportModel.get(i)))
        return {
            "currentIndex": _state.currentIndex,
            "done": _state.done,
            "paused": _state.paused,
            "imagesAuto": _state.counters.imagesAuto,
            "imagesManual": _state.counters.imagesManual,
            "exportedImages": exportedImages,
            "model": rows
        }
    }

    function setState(snapshot: var) {
        const state = snapshot ?? {}
        const rows = Array.from(state.model ?? [])
        const statuses = []
        for (const saved of rows) {
            const row = ExportQueue.copyRow(saved)
            row.status = ExportQueue.restoredStatus(row.status)
            statuses.push(row.status)
            exportModel.append(row)
        }
        const counters = Object.assign({}, _state.counters)
        counters.imagesAuto = Number(state.imagesAuto ?? 0)
        counters.imagesManual = Number(state.imagesManual ?? 0)
        _state.counters = counters
        exportedImages = Number(state.exportedImages ?? 0)
        _state.done = state.done === true
        _state.paused = state.paused === true
        // The selection may come back only after this: the rows stand for
        // their own positions until then.
        const selection = _state.selection.length > 0 ? _state.selection : statuses.map((status, i) => i)
        _state.currentIndex = ExportQueue.restoredPosition(Number(state.currentIndex ?? -1), selection, statuses)
        _top.stateUpdated()
    }

    onCanWriteChanged: {
        if (canWrite && status === ImageExporter.Status.Processing) {
            console.info("Write block lifted, continuing export")
            continueExport()
        }
    }

    onProcProgressChanged: {
        if (isExporting && processing && procProgress !== 1)
            _state.exportProgress = ExportQueue.progressFor(_state.exportProgress, procProgress)
    }

    onProcResultChanged: {
        const result = procResult
        if (!result)
            return
        const began = _private.clock()
        const index = ExportQueue.rowAt(_state.selection, _state.currentIndex)
        const row = index >= 0 && index < exportModel.count ? exportModel.get(index) : null
        if (isExporting && row && String(result.filepath ?? "") !== String(row.inputFile)) {
            if (_state.procFallback) {
                _state.procFallback = false
                _private.handleProcResult(result)
            } else if (!processing) {
                _state.fallbackTimerStarted += 1
                fallbackTimer.restart()
            }
            return
        }
        fallbackTimer.stop()
        _state.procFallback = false
        _private.handleProcResult(result)
        _private.stage(began, "gui:result-handled")
    }

    // The end of an image's analysis: the row under way that waited for its
    // filters is looked at again, once the window has taken the answer.
    readonly property Connections analysisConnections: Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onAutoPilotFinished(uid: string, settings: var) {
            Qt.callLater(_private.analysisFinished, uid) // qmllint disable type
        }
        // After the window and the panel have taken the decision.
        function onEmbeddingIntelligenceFinished(uid: string, intelligence: var) {
            Qt.callLater(_private.decisionArrived, uid) // qmllint disable type
        }
    }

    readonly property Timer procTimer: Timer {
        id: fallbackTimer
        interval: _top.procTimerInterval
        repeat: false
        onTriggered: {
            if (!_top.processing) {
                _state.procFallback = true
                _top.processorProcFull()
            }
            _state.fallbackTimerFinished += 1
        }
    }

    readonly property Timer decisionTimer: Timer {
        id: decisionTimer
        interval: _top.decisionWaitInterval
        repeat: false
        onTriggered: {
            console.warn("[EXPORT] No subject decision came; processing with the selection the image has")
            _private.decisionArrived("")
        }
    }

    readonly property QtObject stateObject: QtObject {
        id: _state
        property int currentIndex: -1
        property bool done: false
        property bool paused: false
        property int exportProgress: 0
        property var counters: ({ "imagesAuto": 0, "imagesManual": 0, "imagesSuperFocusV1": 0,
                                  "imagesSuperFocusV2": 0, "imagesAdjustLightingV2": 0, "imagesCloud": 0,
                                  "imagesDustRemoval": 0, "imagesCloudDust": 0, "imagesStandardMax": 0,
                                  "imagesCloudStandardMax": 0, "imagesSpotHealing": 0 })
        // Output path → position, for the paths handed out in this batch.
        property var indexCache: ({})
        property bool procFallback: false
        // The row under way waits for its image's subject decision.
        property bool awaitingDecision: false
        property int fallbackTimerStarted: 0
        property int fallbackTimerFinished: 0
        readonly property var selection: Array.from(_top.controlStateRef ? _top.controlStateRef.selectedImages : [])
    }

    readonly property QtObject privateObject: QtObject {
        id: _private
        function zeroCounters(): var {
            return { "imagesAuto": 0, "imagesManual": 0, "imagesSuperFocusV1": 0, "imagesSuperFocusV2": 0,
                     "imagesAdjustLightingV2": 0, "imagesCloud": 0, "imagesDustRemoval": 0, "imagesCloudDust": 0,
                     "imagesStandardMax": 0, "imagesCloudStandardMax": 0, "imagesSpotHealing": 0 }
        }

        function statusOfRow(index: int): string {
            return index >= 0 && index < _top.exportModel.count ? String(_top.exportModel.get(index).status) : ""
        }

        // Writes a row's status by position; a position without a selected
        // image writes nothing.
        function setStatus(position: int, text: string) {
            const index = ExportQueue.rowAt(_state.selection, position)
            if (index < 0 || index >= _top.exportModel.count)
                return
            _top.exportModel.setProperty(index, "status", text)
            _top.stateUpdated()
        }

        // The position a write report belongs to, -1 for a path this batch
        // did not hand out.
        function positionOf(path: string): int {
            const key = ExportQueue.lookupPath(path, _top.isApplePhotosPlugin)
            const position = _state.indexCache[key]
            return position === undefined ? -1 : position
        }

        // Makes the position's image current; at the start, an image that
        // already is gets its full processing at once. The next rows are
        // named only then: the read-ahead cache holds two images, and a new
        // name would push out the current one before its load took it.
        function makeCurrent(starting: bool) {
            const began = clock()
            const index = _top.loadedImageIndex
            stopWaitingForDecision()
            if (starting && _top.controlStateRef.currentIndex === index) {
                _top.processCurrentImage()
            } else {
                // The same image again (a resume) goes through "no image" so
                // that it is loaded and set up afresh; another image is made
                // current at once: the views' turn through "no image" cost
                // as much as the change itself.
                if (_top.controlStateRef.currentIndex === index)
                    _top.controlStateRef.currentIndex = -1
                _top.controlStateRef.currentIndex = index
            }
            if (_top.isPluginMode)
                return
            const ahead = []
            let position = _state.currentIndex
            while (ahead.length < 2) {
                position = ExportQueue.nextOpenPosition(_state.selection, position, _private.statusOfRow)
                if (position < 0)
                    break
                ahead.push(String(_top.exportModel.get(ExportQueue.rowAt(_state.selection, position)).inputFile))
            }
            if (ahead.length > 0)
                _top.prefetchImages(ahead)
            stage(began, "gui:make-current")
        }

        // The stage timeline's clock (-1 while it is off, and with an engine
        // double), and a stage of the current image from `began` to now.
        function clock(): real {
            const engine = _top.imageProcessor
            return engine && typeof engine.timelineNow === "function" ? engine.timelineNow() : -1
        }

        function stage(began: real, name: string) {
            if (began >= 0)
                _top.imageProcessor.timelineStage(began, name, String(_top.controlStateRef.currentImage))
        }

        // The row under way whose image was analysed is skipped when it
        // has nothing to apply, else processed unless the engine already is.
        function analysisFinished(uid: string) {
            stage(clock(), "gui:analysis-finished")
            if (_top.status !== ImageExporter.Status.Processing)
                return
            const index = ExportQueue.rowAt(_state.selection, _state.currentIndex)
            if (index < 0 || index >= _top.exportModel.count)
                return
            const row = _top.exportModel.get(index)
            if (String(row.status) !== ExportQueue.Processing || String(uid).indexOf(String(row.inputFile)) < 0)
                return
            if (_top.skipIfNoEnhancements())
                return
            if (!_top.processing)
                _top.processCurrentImage()
        }

        // Whether the current image's filters wait for its subject decision.
        function waitsForDecision(): bool {
            const controls = _top.controlStateRef
            if (_top.status !== ImageExporter.Status.Processing || controls.currentIndex !== _top.loadedImageIndex)
                return false
            return ExportQueue.waitsForSubjectDecision(String(mainSettings.autopilotSubjectType), // qmllint disable unqualified
                                                       controls.getEmbeddingIntelligence(),
                                                       controls.filterOrder, controls.currentControls)
        }

        function stopWaitingForDecision() {
            _state.awaitingDecision = false
            decisionTimer.stop()
        }

        // The decision for the row under way arrived (uid "" when the wait
        // ran out): its image is processed with what it has now.
        function decisionArrived(uid: string) {
            if (!_state.awaitingDecision || _top.status !== ImageExporter.Status.Processing)
                return
            const index = _top.loadedImageIndex
            if (index >= _top.exportModel.count)
                return
            const row = _top.exportModel.get(index)
            if (uid !== "" && String(uid).indexOf(String(row.inputFile)) < 0)
                return
            stopWaitingForDecision()
            if (String(row.status) === ExportQueue.Processing && !_top.processing)
                _top.processorProcFull()
        }

        function failRow(text: string) {
            _private.setStatus(_state.currentIndex, text)
            _top.exportedImages += 1
            _top.continueExport()
            _top.checkIfDone()
        }

        function handleProcResult(result: var) {
            if (_top.status !== ImageExporter.Status.Processing || result.export !== true)
                return
            const position = _state.currentIndex
            const index = _top.loadedImageIndex
            if (index >= _top.exportModel.count)
                return
            const row = _top.exportModel.get(index)
            // A row already handed on (a second full processing of the same
            // image) is not written twice.
            if (String(row.status) !== ExportQueue.Processing)
                return
            _state.exportProgress = 100
            const filterNames = _top.controlStateRef.getFilterNamesForFilename(index)
            let path = ExportQueue.outputPath(row.originalFilename, _top.filterPlaceholderForFilename, filterNames)
            const failure = ExportQueue.resultFailure(result, path)
            if (failure !== "") {
                if (failure === ExportQueue.ErrorProcessing)
                    console.warn("Error during export proc:", result.error)
                failRow(failure)
                return
            }
            const inputs = []
            for (let i = 0; i < _top.exportModel.count; ++i)
                inputs.push(String(_top.exportModel.get(i).inputFile))
            const taken = ExportQueue.takenPaths(_state.indexCache, position, _top.shouldOverwriteFiles, inputs,
                                                 row.inputFile)
            if (!ExportQueue.keepsComposedName(_top.shouldOverwriteFiles, _top.isPluginMode, row.exportExtension,
                                               row.originalExtension) || ExportQueue.isTaken(path, taken))
                path = imageUtils.adjustPathWhenOverwriting(path, taken) // qmllint disable unqualified
            if (path !== String(row.originalFilename)) {
                _top.exportModel.setProperty(index, "filename", path)
                _top.exportModel.setProperty(index, "exportName", ExportQueue.escapedName(path))
                _top.stateUpdated()
            }
            const cache = Object.assign({}, _state.indexCache)
            for (const key in cache) {
                if (cache[key] === position)
                    delete cache[key]
            }
            cache[path] = position
            _state.indexCache = cache
            if (String(result.filepath ?? "") !== String(row.inputFile)) {
                console.error("File was being overwritten, not saving")
                failRow(ExportQueue.ErrorWriting)
                return
            }
            _private.setStatus(position, ExportQueue.Exporting)
            const options = row.oiioOptions ? JSON.parse(JSON.stringify(row.oiioOptions)) : ({})
            _top.saveImage(result.image, row.inputFile, path, options)
            const counts = ExportQueue.countersFor(_top.controlStateRef.getControls(index),
                                                   _top.controlStateRef.isModifiedFromAutopilot(String(row.inputFile)))
            const counters = Object.assign({}, _state.counters)
            for (const key in counts)
                counters[key] += counts[key]
            _state.counters = counters
            _top.continueExport()
        }
    }

    // A line of the developer window: a green or red square and its text.
    component Flag: Row {
        id: flagRow
        required property string label
        property string detail: ""
        required property bool lit
        spacing: 6
        Rectangle {
            width: 10
            height: 10
            anchors.verticalCenter: parent.verticalCenter
            color: flagRow.lit ? "green" : "red"
        }
        Text {
            color: "white"
            text: flagRow.label + flagRow.detail
        }
    }

    // The developer window (Ctrl+Shift+D): the batch's state at a glance.
    property Window developerWindow: null

    readonly property Shortcut developerShortcut: Shortcut {
        sequence: "Ctrl+Shift+D"
        context: Qt.ApplicationShortcut
        onActivated: {
            if (_top.developerWindow === null)
                _top.developerWindow = _top.developerWindowComponent.createObject(null, { "exporter": _top }) as Window
            if (_top.developerWindow !== null)
                _top.developerWindow.show()
        }
    }

    readonly property Component developerWindowComponent: Component {
        Window {
            id: developerView
            // The exporter shown and its state object.
            required property var exporter
            readonly property var exportState: exporter.stateObject

            width: 800
            height: 200
            title: "Export"
            color: baseTheme.color.base80 // qmllint disable unqualified

            readonly property var row: {
                const index = ExportQueue.rowAt(exportState.selection, exportState.currentIndex)
                return index >= 0 && index < exporter.exportModel.count ? exporter.exportModel.get(index) : null
            }
            readonly property string currentPath: row ? String(row.inputFile) : "None"
            readonly property string enginePath: exporter.imageProcessor && exporter.imageProcessor.inputImage
                                                 ? String(exporter.imageProcessor.inputImage.filepath ?? "") : ""
            readonly property string resultPath: exporter.procResult ? String(exporter.procResult.filepath ?? "None")
                                                                     : "None"

            onClosing: {
                developerView.exporter.developerWindow = null
                developerView.destroy()
            }

            Column {
                x: 12
                y: 12
                spacing: 4
                Flag { label: "Exporting: "; lit: developerView.exporter.isExporting }
                Flag { label: "Processing: "; lit: developerView.exporter.processing }
                Flag {
                    label: "Fallback Timer Running: "
                    detail: " | Started: " + developerView.exportState.fallbackTimerStarted
                            + " | Finished: " + developerView.exportState.fallbackTimerFinished
                    lit: developerView.exporter.procTimer.running
                }
                Text { color: "white"; text: "Export Model Count: " + developerView.exporter.exportModel.count }
                Text { color: "white"; text: "Current Export Index: " + developerView.exportState.currentIndex }
                Text { color: "white"; text: "Current Export Path: " + developerView.currentPath }
                Text { color: "white"; text: "Engine File Path: " + developerView.enginePath }
                Text { color: "white"; text: "Proc Result Path: " + developerView.resultPath }
                Flag {
                    label: "Export Path Matches Engine: "
                    lit: developerView.currentPath === developerView.enginePath
                }
            }
        }
    }
}
