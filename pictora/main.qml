import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs as Dialogs
import Qt.labs.platform as Platform
import BrisaUI
import QWindowKit
import TControls
import TPresetsManager
import TImageProcessor
import TImageSettings
import TImageIO
import TImageUtils
import ImageDataUtils
import MouseListener
import TNetwork
import "logic/DeviceRules.js" as DeviceRules
import "logic/EditingScreen.js" as EditingScreen
import "logic/ExportQueue.js" as ExportQueue
import "logic/FaceIndices.js" as FaceIndices
import "logic/FilterStrengths.js" as FilterStrengths
import "logic/PanelRules.js" as PanelRules
import "logic/PluginSettings.js" as PluginSettings
import "logic/ProcessingRules.js" as ProcessingRules
import "logic/RecentFiles.js" as RecentFiles
import "logic/SessionRecord.js" as SessionRecord
import "logic/SettingsRules.js" as SettingsRules
import "logic/UsageEvents.js" as UsageEvents
import "logic/WindowState.js" as WindowState
import "logic/TitleBarRules.js" as TitleBarRules

// The application window. It creates every long-lived object of the user
// interface, hosts every dialog and prompt and owns the persisted settings.
// Children are drawn in declaration order: the content pane, the full-window
// dialog hosts, the title bar and header, and the tooltip plane on top;
// dialogs built on WDialog and message boxes are popups above all of them.
ApplicationWindow {
    id: appWindow
    objectName: "appWindow"

    width: 1280
    height: 800
    minimumWidth: 1280
    minimumHeight: 720
    // Hidden until the start-up has placed it and restored its state.
    visible: false
    title: appContext.appName // qmllint disable unqualified
    color: BrisaStyle.color.pageBkg
    flags: Qt.Window | Qt.FramelessWindowHint

    // The visibility the visibility handler saw last.
    property int previousVisibility: Window.Hidden

    // The editing screen's parts, null until the screen is made (see
    // editingScreenLoader).
    property ColumnLayout previewPanelLayout: null
    property ImagePreview previewPanel: null
    property Rectangle previewSeparator: null
    property OpenFilesView openFilesView: null
    property OpenFileTooltip openFileTooltip: null
    property var rightClickMenu: null
    property LightroomNotice lightroomNotice: null
    property Item rightPanelLayout: null
    property RightPanel rightPanel: null
    property var subtitleBar: null
    property DropArea dropArea: null
    property Loader debugConsoleLoader: null

    // The dialogs built on WDialog, null until made (see promptsLoader and
    // preferencesLoader).
    property WPreferencesDialog preferencesDialog: null
    property WDialog deletePresetWarning: null
    property WDialog runAutopilotWarning: null
    property WDialog enableAutopilotPrompt: null
    property WDialog saveSessionPrompt: null
    property var crashRecoveryPrompt: null
    property WDialog adobePluginPermissionDialog: null
    property WDialog noUpdatesDialog: null

    // ---- Settings ---------------------------------------------------------

    MainSettings {
        id: mainSettings
        objectName: "mainSettings"

        // Output folders deleted since the last run leave the export
        // dialog's list; the two fixed choices always stay.
        Component.onCompleted: {
            const pruned = SettingsRules.prunedOutputFolders(outputFolderList,
                                                             (path) => osUtils.fileExists(path))
            if (pruned.changed)
                outputFolderList = pruned.list
        }
    }

    // The application's theme table.
    readonly property BaseTheme baseTheme: BaseTheme {
        objectName: "baseTheme"
        isWindows: appContext.isWindows // qmllint disable unqualified
    }

    // "auto" follows the desktop's appearance, "dark" is dark, anything
    // else light.
    Binding {
        target: BrisaStyle
        property: "darkMode"
        value: mainSettings.colorScheme === "auto"
               ? themeListener.theme === "dark" // qmllint disable unqualified
               : mainSettings.colorScheme === "dark"
    }

    // ---- Long-lived objects -----------------------------------------------

    TControls {
        id: controlState
        objectName: "controlState"

        modelParamInfo: imageProcessor.modelParamInfo
        defaultSubjectType: mainSettings.autopilotSubjectType

        // Puts the newly opened paths in front of the recent files.
        function updateRecentFiles(images: var) {
            const recent = RecentFiles.updatedRecentFiles(mainSettings.recentFiles, images,
                                                          _state.isPluginMode, _private.samplesOpen)
            if (JSON.stringify(recent) !== JSON.stringify(Array.from(mainSettings.recentFiles || [])))
                mainSettings.recentFiles = recent
        }

        // Learns from the current image as it is exported: the user's
        // strength offsets from Vureruviz's, the models chosen under "Auto"
        // and the presets applied (with the analysis's levels and the image's
        // size class).
        function updateUsageForPersonalizations() {
            const learned = TitleBarRules.personalizationStep({
                "enabled": mainSettings.personalizationsEnabled,
                "problems": imageProcessor.problems,
                "inputWidth": _state.inputSize.width,
                "inputHeight": _state.inputSize.height,
                "filterOrder": Array.from(filterOrder),
                "controls": currentControls,
                "sharpeningModel": mainSettings.autopilotSharpeningModel,
                "denoisingModel": mainSettings.autopilotDenoisingModel,
                "upscalingModel": mainSettings.autopilotUpscalingModel,
                "strengths": mainSettings.rollingParamStrengths,
                "models": mainSettings.rollingModelSelections,
                "presets": mainSettings.rollingPresetSelections,
                "imagesUsed": mainSettings.imagesUsedForPersonalization,
                "imagesUsedForPresets": mainSettings.imagesUsedForPresets
            })
            if (!learned)
                return
            mainSettings.rollingParamStrengths = learned.rollingParamStrengths
            mainSettings.rollingModelSelections = learned.rollingModelSelections
            mainSettings.rollingPresetSelections = learned.rollingPresetSelections
            mainSettings.imagesUsedForPersonalization = learned.imagesUsedForPersonalization
            mainSettings.imagesUsedForPresets = learned.imagesUsedForPresets
        }

        // The record written for a batch's rows and status. While a batch
        // renders, the changes of the image under way (its load, analysis
        // and filters) write nothing: a resumed batch renders that image
        // again, and a row that ends writes them with its status.
        property bool batchWrite: false
        // Session records written since the window started.
        property int sessionWrites: 0

        // What a restore would take from the record last written while the
        // batch renders (ExportQueue.restoreKey); "" outside that.
        property string batchWriteKey: ""

        function writeBatchState() {
            let state = null
            if (imageExporter.status === ImageExporter.Status.Processing) {
                state = imageExporter.getState()
                const key = ExportQueue.restoreKey(state)
                if (key === batchWriteKey)
                    return
                batchWriteKey = key
            } else {
                batchWriteKey = ""
            }
            const began = imageProcessor.timelineNow()
            batchWrite = true
            writeSession(state)
            batchWrite = false
            if (began >= 0)
                imageProcessor.timelineStage(began, "gui:batch-write", currentImage)
        }

        // The counts over the open images that the export event reports.
        function getExportData(): var {
            const datas = []
            const controls = []
            for (let i = 0; i < loadedImages.length; ++i) {
                datas.push(getImageData(i))
                controls.push(getControls(i))
            }
            return SessionRecord.exportData(datas, controls)
        }

        // Writes the whole session record now. Callers schedule it with
        // Qt.callLater, so a turn's changes write the file once.
        function saveStateToFile() {
            writeSession(null)
        }

        // The record is made natively from the controller's data; the
        // export's state is the exporter's own, `exportState` when the
        // caller already has it.
        function writeSession(exportState: var) {
            // While a batch renders, only the batch's own changes write the
            // record (see writeBatchState).
            if (imageExporter.status === ImageExporter.Status.Processing && !batchWrite)
                return
            if (!SessionRecord.shouldSaveSession(_private.samplesOpen, _state.isPluginMode,
                                                 appWindow.crashRecoveryPrompt !== null
                                                 && appWindow.crashRecoveryPrompt.visible,
                                                 mainSettings.recoverFromCrashes,
                                                 mainSettings.exitBehavior))
                return
            sessionWrites += 1
            const exporting = imageExporter.isExporting
            const state = exporting ? JSON.stringify(exportState ?? imageExporter.getState()) : ""
            appState.saveRecord(sessionRecord(exporting, state)) // qmllint disable unqualified
        }

        onCurrentIndexChanged: {
            const began = imageProcessor.timelineNow()
            const file = currentImage
            if (currentIndex >= 0 && file !== "") {
                console.debug("Loading file:", _state.isExporting, file)
                if (!_state.isExporting) {
                    console.debug("Canceling due to TControls current index changed")
                    imageProcessor.cancelProc()
                }
                let changed = true
                if (_state.isPluginMode) {
                    tIntegrations.currentImage = file // qmllint disable unqualified
                    tIntegrations.loadImage(file, _state.isExporting && imageExporter.isExportingDng) // qmllint disable unqualified
                } else {
                    changed = imageReader.loadImage(file)
                }
                if (_state.isExporting && !changed) {
                    console.debug("Exporting proc full")
                    Qt.callLater(imageExporter.processCurrentImage) // qmllint disable type
                }
                const steps = ["loading", "params", "final"]
                if (mainSettings.autopilotFaceDetectOption !== "none")
                    steps.push("faces")
                if (mainSettings.autopilotSubjectType !== "none")
                    steps.push("subject")
                appWindow.rightPanel?.autopilotStatus.setFilter(steps)
            }
            Qt.callLater(controlState.saveStateToFile) // qmllint disable type
            if (began >= 0)
                imageProcessor.timelineStage(began, "gui:current-index", file)
        }

        onImagesOpened: (images) => {
            _private.exitWarningShown = false
            tIntegrations.notifyFilesLoadedFromCLI(images) // qmllint disable unqualified
            updateRecentFiles(images)
            _private.isFileViewExpanded = loadedImages.length > 1
            const raws = imageUtils.rawFileFormats()
            const extensions = {}
            let rawCount = 0
            for (const path of images) {
                const extension = imageUtils.getExtension(path).toLowerCase()
                extensions[extension] = (extensions[extension] || 0) + 1
                if (raws.indexOf(extension) >= 0)
                    rawCount += 1
            }
            _private.refreshThumbnails()
            if (_private.samplesOpen && welcomeModalLoader.active) {
                eventTracker.track("Sample Images Opened", {})
                return
            }
            const properties = {
                "os": _private.osText(),
                "images_added": images.length,
                "total_opened": loadedImages.length,
                "extensions": JSON.stringify(extensions),
                "plugin": tIntegrations.pluginTrackingID, // qmllint disable unqualified
                "raws_imported": rawCount
            }
            Qt.callLater(() => eventTracker.track("Image Opened", properties)) // qmllint disable type
        }

        onImagesClosed: {
            if (_state.isPluginMode && loadedImages.length === 0 && !_private.samplesOpen)
                appWindow.close()
            if (loadedImages.length === 0) {
                imageReader.clear()
                imageProcessor.releaseClosedImages()
            }
            _private.refreshThumbnails()
        }

        onImageDataChanged: (index) => {
            const datas = Array.from(thumbnailWriter.imageDatas)
            if (index < datas.length) {
                datas[index] = getImageData(index)
                thumbnailWriter.imageDatas = datas
            }
            Qt.callLater(controlState.saveStateToFile) // qmllint disable type
        }

        onSubjectSettingsChanged: (subjectSettings) => imageProcessor.editSubjectMask(imageProcessor.inputImage,
                                                                                      subjectSettings)
        onLoadedImagesChanged: Qt.callLater(controlState.saveStateToFile) // qmllint disable type
        onSelectedImagesChanged: Qt.callLater(controlState.saveStateToFile) // qmllint disable type
        onCurrentControlsChanged: Qt.callLater(controlState.saveStateToFile) // qmllint disable type
    }

    TPresetsManager {
        id: presetsManager
        objectName: "presetsManager"
    }

    TEngineController {
        id: imageProcessor
        objectName: "imageProcessor"

        // The latest Vureruviz report of the current input, as sent.
        property var problems: ({})
        property var faceProblems: ({ "autoFaces": [], "subjectFaces": [], "totalFaces": 0 })
        property var faceLandmarks: []
        property var maskTextures: ({})
        property var superpixels: imageDataUtils.blankImage()
        property var selectionMask: imageDataUtils.blankImage()
        property rect boundingBox: Qt.rect(0, 0, 0, 0)
        // The request sent last: {"uid", "changesCount", "roi"}.
        property var currentProc: ({})

        inputImage: _state.imageData
        params: controlState.currentControls ?? ({})
        token: mainSettings.token
        appVersion: appContext.appVersion // qmllint disable unqualified
        deviceId: mainSettings.deviceId
        modelDirectory: appContext.modelDirectory // qmllint disable unqualified
        exporting: _state.isExporting
        exportIsDng: imageExporter.isExportingDng
        overlayColor: mainSettings.maskOverlayColor
        recommendFilters: mainSettings.autopilotRecommendFilters
        faceDetection: mainSettings.autopilotFaceDetectOption
        faceParts: mainSettings.faceParts
        faceStrength: mainSettings.autopilotFaceStrengthBasedonFaceSize ? -1 : mainSettings.autopilotManualFaceStrength
        sharpeningModel: mainSettings.autopilotSharpeningModel
        sharpenBlurs: mainSettings.autopilotSharpenBlurs
        showMinorSettings: mainSettings.showMinorSettings
        useNeuralEngine: mainSettings.useNeuralEngine
        upscalingModel: mainSettings.autopilotUpscalingModel
        enableDownscaling: mainSettings.autopilotEnableDownscaling
        upscalingType: !_state.isPluginMode || tIntegrations.resizingSupported // qmllint disable unqualified
                       ? mainSettings.autopilotUpscalingType
                       : (mainSettings.autopilotUpscalingType === "scale" && mainSettings.autopilotUpscalingFactor === 1
                          ? "scale" : "none")
        upscalingFactor: mainSettings.autopilotUpscalingFactor
        upscalingParam1Strength: mainSettings.autopilotUpscalingParam1Strength
        upscalingParam2Strength: mainSettings.autopilotUpscalingParam2Strength
        resizingSupported: !_state.isPluginMode || tIntegrations.resizingSupported // qmllint disable unqualified
        resolutionUnit: mainSettings.autopilotResolutionUnit
        resolution: mainSettings.autopilotDefaultResolution
        denoisingModel: mainSettings.autopilotDenoisingModel
        denoiseLevels: mainSettings.autopilotDenoiseLevels
        denoisingRawModel: mainSettings.autopilotDenoisingRawModel
        denoiseRawLevels: mainSettings.autopilotDenoiseRawLevels
        denoiseRawStrength: mainSettings.autopilotDenoiseRawStrength
        conflictResolutionPref: mainSettings.autopilotConflictResolutionPref
        adjustColor: mainSettings.autopilotAdjustColor
        exposureStrength: mainSettings.autopilotNonRAWExposureStrength
        exposureRAWStrength: mainSettings.autopilotRAWExposureStrength
        temperatureValue: mainSettings.autopilotTemperatureValue
        opacityValue: mainSettings.autopilotOpacityValue
        textModel: mainSettings.autopilotTextModel
        textStrength: mainSettings.autopilotTextStrength
        personalizations: ({ "rollingParamStrengths": mainSettings.rollingParamStrengths,
                             "rollingModelSelections": mainSettings.rollingModelSelections })

        // Clears what belongs to the previous input image.
        function resetAll() {
            maskTextures = {}
            superpixels = imageDataUtils.blankImage()
            selectionMask = imageDataUtils.blankImage()
            faceLandmarks = []
            boundingBox = Qt.rect(0, 0, 0, 0)
            // Nothing was generated before the editing screen was made.
            if (!appWindow.previewPanel)
                return
            appWindow.previewPanel.maskController.clearGeneratedPreviews()
            appWindow.previewPanel.maskController.generatingGenerativePreview = false
        }

        // The preview's region, unless a running or finished request already
        // covers it.
        function procCurrentRoi(fromSuperFocusPreview = false) {
            const controls = controlState.currentControls ?? {}
            const state = {
                "isLoading": _state.isLoading,
                "autoPilotRunning": _state.autopilotRunning,
                "isExporting": _state.isExporting,
                "longRenderActive": standardMaxProgressDialogLoader.active,
                "sliding": appWindow.subtitleBar.cardSlideInAnim.running,
                "roi": appWindow.previewPanel.procRoi,
                "imageSize": imageDataUtils.imageSize(WindowState.valueOr(inputImage, "image", null)),
                "currentProc": currentProc,
                "currentImage": controlState.currentImage,
                "changesCount": controls.changesCount,
                "fromSuperFocusPreview": fromSuperFocusPreview,
                "procResult": procResult,
                "generatingPreview": appWindow.previewPanel.maskController.generatingGenerativePreview,
                "removingObject": [ProgressState.Inpaint_PostProcessing, ProgressState.Inpaint_Initializing,
                                   ProgressState.Inpaint_PreCaching].indexOf(appWindow.previewPanel.progressState) >= 0
            }
            const decision = ProcessingRules.procRoiDecision(state, (a, b) => imageUtils.doesRectCoverRect(a, b))
            if (decision.action === "full") {
                console.debug(decision.reason)
                procFull()
                return
            }
            if (decision.action === "skip") {
                console.debug(decision.reason, currentProc.roi, state.roi)
                return
            }
            if (decision.action !== "process") {
                console.debug(decision.reason)
                return
            }
            console.debug("[PROC] Cancelling old proc due to new request", appWindow.previewPanel.progressState)
            cancelProc()
            console.debug(decision.reason)
            const roi = state.roi
            currentProc = { "uid": state.currentImage, "changesCount": state.changesCount,
                            "roi": Qt.rect(roi.x, roi.y, roi.width, roi.height) }
            procRequest(roi, controlState.filterOrder)
        }

        // The whole cropped and turned image, kept inside the image.
        function procFull() {
            console.debug("[PROC] Proc full requested")
            const began = timelineNow()
            if (began >= 0)
                timelineStage(began, "gui:proc-full", controlState.currentImage)
            const size = imageDataUtils.imageSize(WindowState.valueOr(inputImage, "image", null))
            // An image still being read is processed when it arrives.
            if (size.width <= 0) {
                console.debug("[PROC] No input image yet")
                return
            }
            const crop = ProcessingRules.cropInPixels(_state.currentCropRect, size.width, size.height)
            const bounds = imageUtils.getBoundingRect(Qt.rect(crop.x, crop.y, crop.width, crop.height),
                                                      _state.currentRotation)
            console.debug("[PROC] Proc bounding rect: ", bounds)
            const contained = ProcessingRules.containedBounds(bounds, size.width, size.height)
            const roi = Qt.rect(contained.x, contained.y, contained.width, contained.height)
            console.debug("[PROC] Proc contained bounding rect: ", roi)
            currentProc = { "uid": controlState.currentImage,
                            "changesCount": (controlState.currentControls ?? {}).changesCount,
                            "roi": roi }
            procRequest(roi, controlState.filterOrder)
        }

        function procSuperpixels() {
            superpixels = imageDataUtils.blankImage()
            generateSuperpixels(_state.imageData, appWindow.previewPanel.maskController.brushSize)
        }

        // Whether an analysis answer belongs to the current input.
        function isCurrentInput(uid: string): bool {
            return uid === WindowState.valueOr(inputImage, "uid", "")
        }

        function startAutopilot(options: var) {
            controlState.setAutoPilotStatus(TImageSettings.Processing) // qmllint disable unqualified
            autoPilot(inputImage, options)
            imageUnderstanding(inputImage, { "runEmbeddings": _state.exportingEmbeddings,
                                             "runGenre": _state.exportingGenre })
        }

        Component.onCompleted: resetAll()

        onInputImageChanged: _private.setupImage()
        onHashCalculated: (url, hash) => _private.installerHashed(url, hash)

        onParamsChanged: {
            if (!appWindow.previewPanel?.beforeImage)
                return
            if (appWindow.rightPanel.editMode === RightPanel.EditMode.Subject) {
                console.debug("[PROC] Ignoring proc call while masking")
                return
            }
            if (mouseListener.isMousePressed) {
                console.debug("[PROC] Proc likely requested from slider change")
                _private.queuedProc = true
                return
            }
            if (!imageDataUtils.isEmpty(appWindow.previewPanel.beforeImage) && !imageUtils.isEmpty(appWindow.previewPanel.procRoi)) {
                console.debug("[PROC] Proc requested from params changed")
                Qt.callLater(imageProcessor.procCurrentRoi) // qmllint disable type
            }
        }

        onDownloadingModelsChanged: {
            if (downloadingModels)
                return
            if (_state.autopilotRunning)
                startAutopilot({ "regenerateMask": true })
            else
                procCurrentRoi()
        }

        onAutoPilotFinished: (uid, settings) => {
            if (!isCurrentInput(uid) || controlState.currentImage === "" || uid.indexOf(controlState.currentImage) < 0)
                return
            const began = timelineNow()
            // The answer's writes and the filters it adds reach the views
            // as one change of the controls map and one of the order.
            controlState.beginChanges()
            try {
                controlState.setAutoPilotStatus(TImageSettings.On)
                controlState.setAutopilotSettings(settings)
                _private.updateFaceIndices()
                if (_state.isPluginMode && tIntegrations.isSilent && !_private.hasExported) { // qmllint disable unqualified
                    _private.hasExported = true
                    _private.showSaveDialog(false)
                }
                appWindow.rightPanel.readyToAddFilters()
            } finally {
                controlState.endChanges()
            }
            if (began >= 0)
                timelineStage(began, "gui:analysis-answer", controlState.currentImage)
        }

        onAutoProblemsUpdated: (uid, report) => {
            if (!isCurrentInput(uid))
                return
            faceLandmarks = report.faceLandmarks ?? []
            problems = report
            faceProblems = { "autoFaces": report.autoFaces ?? [], "subjectFaces": report.subjectFaces ?? [],
                             "totalFaces": report.faceCount ?? 0 }
        }

        onMaskGenerated: (uid, maskHashes, brushTextures) => {
            if (isCurrentInput(uid) && !_state.isExporting)
                maskTextures = { "uid": uid, "maskHashes": maskHashes, "brushTextures": brushTextures }
        }

        onSuperpixelsGenerated: (uid, brushSize, image) => {
            if (isCurrentInput(uid))
                superpixels = image
        }

        onBoundingBoxCalculated: (rect) => boundingBox = rect
        onSubjectMaskHoverUpdated: (mask) => selectionMask = mask

        onImageUnderstandingFinished: (uid, extractions) => {
            console.debug("Embeddings:", extractions.embeddings)
            console.debug("Genre:", extractions.genre)
            const data = _private.imageUnderstandingData
            const embeddings = extractions.embeddings
            const genre = extractions.genre
            _private.imageUnderstandingData = {
                "embeddings": embeddings !== undefined && embeddings !== null && Object.keys(embeddings).length > 0
                              ? embeddings : data.embeddings,
                "genreProbs": genre !== undefined && genre !== null && Object.keys(genre).length > 0
                              ? genre : data.genreProbs
            }
            console.debug("[ImageUnderstanding] Finished running backround proc")
        }

        // Only the image on show keeps a decision: a late answer for the
        // image before must not become the next one's.
        onEmbeddingIntelligenceFinished: (uid, intelligence) => {
            if (PanelRules.answersCurrentImage(uid, WindowState.valueOr(inputImage, "uid", ""),
                                               controlState.currentImage))
                controlState.setEmbeddingIntelligence(intelligence)
        }

        onSaveNetworkRequestId: (filter, requestId) => {
            controlState.saveNetworkRequestId(filter, requestId)
            Qt.callLater(controlState.saveStateToFile) // qmllint disable type
        }

        onProcError: (message) => {
            if (_state.isExporting)
                imageExporter.procError(message)
            if (message === "Error running model" && _state.isPluginMode
                    && appContext.isMac // qmllint disable unqualified
                    && (!mainSettings.pluginFixShown || !mainSettings.pluginFixNotWorked)) {
                _private.makePrompts()
                adobePluginPermissionDialog.visible = true
            }
        }

        onLowSpaceWarning: (volume, critical) => {
            const threshold = critical ? "1GB" : "5GB"
            toaster.queue({
                "title": critical ? "Critically Low Disk Space" : "Low Disk Space",
                "message": `There is less than ${threshold} of free space left on ${volume}. Low disk space may cause sporadic model running or saving issues.`,
                "type": critical ? Toaster.Type.Error : Toaster.Type.Warn,
                "showOnlyOnce": true
            })
        }
    }

    TImageReader {
        id: imageReader
        objectName: "imageReader"

        applyLensCorrection: mainSettings.lensCorrectionEnabled

        // Starts reading `fileUrl` unless it is the file already held;
        // `force` reads it again. Whether a new read started.
        function loadImage(fileUrl: string, force = false): bool {
            if (force)
                filepath = ""
            if (fileUrl === filepath)
                return false
            filepath = fileUrl
            return true
        }

        onErrorChanged: _private.loadingError(error)
    }

    TImageWriter {
        id: imageWriter
        objectName: "imageWriter"

        // The paths whose size estimate is outstanding; always replaced.
        property var filesBeingEstimated: []

        // The one way a size estimate is asked for.
        function estimateFileSizeRequest(imageData: var) {
            const path = WindowState.valueOr(imageData, "filepath", "")
            if (!path || !tIntegrations.fileSizeEstimationSupported) // qmllint disable unqualified
                return
            const extension = imageUtils.getExportExtension(imageUtils.getExtension(path),
                                                            _state.isPluginMode ? "preserve"
                                                                                : saveDialog.currentImageFormat)
            const options = saveDialog.getOiioOptions(extension)
            filesBeingEstimated = Array.from(filesBeingEstimated).concat([path])
            estimateFileSize(imageData, extension, options)
        }

        onImageSaved: (path, size) => {
            console.debug("Successfully saved image", path, size)
            const index = imageExporter.imageSaved(path)
            saveDialog.setActualFileSize(index, size)
        }
        onWriteProgress: (path, progress) => {
            console.debug(`Writing progress changed: ${path} ${progress}`)
            imageExporter.updateSaveProgress(path, progress)
        }
        onErrorSaving: (path, why) => {
            console.error("Could not save image:", why)
            if (_state.isExporting)
                imageExporter.imageError(path, why)
            if (Array.from(filesBeingEstimated).indexOf(path) >= 0) {
                filesBeingEstimated = Array.from(filesBeingEstimated).filter(entry => entry !== path)
                saveDialog.fileSizeEstimateError(path, why)
            }
        }
        onFileSizeEstimated: (id, extension, saveOptions, fileSize) => {
            filesBeingEstimated = Array.from(filesBeingEstimated).filter(entry => entry !== id)
            saveDialog.updateFileSizeEstimate(id, extension, saveOptions, fileSize)
        }
        onMissingCameraInfo: (make, model) => eventTracker.track("Missing Camera Info", { "make": make, "model": model })
    }

    TThumbnailWriter {
        id: thumbnailWriter
        objectName: "thumbnailWriter"

        startIndex: saveDialog.visible ? saveDialog.topmostVisibleIndex : (appWindow.openFilesView?.leftmostVisibleIndex ?? 0)
        endIndex: saveDialog.visible ? saveDialog.bottommostVisibleIndex : (appWindow.openFilesView?.rightmostVisibleIndex ?? 0)
        currentIndex: controlState.currentIndex

        onIndexUpdated: Qt.callLater(thumbnailWriter.startGenerating) // qmllint disable type
        onThumbnailWritten: (index, path, thumbnail) => {
            if (controlState.loadedImages[index] === path)
                controlState.setThumbnail(index, thumbnail)
        }
    }

    // Host images, command-line files, drops and second launches.
    Connections {
        id: integrationsConnection
        objectName: "integrationsConnection"
        target: tIntegrations // qmllint disable unqualified

        function onPluginImagesAdded(ids: var, mergingInstance: bool) {
            _private.whenEditingScreenMade(() => _private.addHostImages(ids, mergingInstance))
        }
        function onPluginImageSaved(id: string) {
            console.debug("Successfully saved image", id)
            const saved = _private.pluginSaves[id]
            if (saved) {
                tIntegrations.saveSettings(id, saved.controls, saved.filterOrder) // qmllint disable unqualified
                const saves = Object.assign({}, _private.pluginSaves)
                delete saves[id]
                _private.pluginSaves = saves
            } else {
                console.warn("No settings were kept for the saved image", id)
            }
            imageExporter.imageSaved(id)
        }
        function onPluginImageSavingProgress(id: string, progress: real) {
            imageExporter.updateSaveProgress(id, progress)
        }
        function onPluginImageSavingError(id: string, error: string) {
            console.error("Could not save image:", id, error)
            const saves = Object.assign({}, _private.pluginSaves)
            delete saves[id]
            _private.pluginSaves = saves
            imageExporter.imageError(id, error)
        }
        function onTrackEvent(identifier: string, params: var) {
            eventTracker.track(identifier, params)
        }
        function onLoadingErrorChanged() {
            const error = tIntegrations.loadingError // qmllint disable unqualified
            console.error("Could not load image:", error)
            _private.loadingError(error)
        }
        function onInvalidImages(images: var) {
            console.debug("Invalid images passed:", images)
            invalidImagesErrorPrompt.open()
        }
        function onIsPluginModeChanged() {
            if (!tIntegrations.isPluginMode || controlState.currentImage === "") // qmllint disable unqualified
                return
            console.info("Plugin mode changed, plugin type: ", _state.isLightRoomCloud,
                         tIntegrations.pluginDisplayName) // qmllint disable unqualified
            tIntegrations.currentImage = controlState.currentImage // qmllint disable unqualified
            tIntegrations.loadImage(controlState.currentImage, // qmllint disable unqualified
                                    _state.isExporting && imageExporter.isExportingDng)
        }
    }

    // An instance that becomes the primary later registers as the host's
    // external editor.
    Connections {
        id: intercomConnection
        objectName: "intercomConnection"
        target: tIntercom // qmllint disable unqualified
        ignoreUnknownSignals: true

        function onIsServerChanged() {
            tIntercom.setExternalEditor(tIntegrations.mergableInstanceKey) // qmllint disable unqualified
        }
    }

    // The batch export: the window binds its inputs, writes what it hands
    // over, answers its requests and ends its batches.
    ImageExporter {
        id: imageExporter
        objectName: "imageExporter"

        controlStateRef: controlState
        imageProcessor: imageProcessor
        exportModel: saveDialog.exportModel
        shouldOverwriteFiles: saveDialog.shouldOverwriteFiles
        missingCameraProfile: imageDataUtils.isCameraInfoMissing(_state.imageMetadata)
        processing: imageProcessor.processing
        procResult: imageProcessor.procResult
        canWrite: imageWriter.canWrite
        isPluginMode: _state.isPluginMode
        isApplePhotosPlugin: _state.isApplePhotosPlugin

        // The row under way writes a DNG file.
        readonly property bool isExportingDng: {
            const underWay = status === ImageExporter.Status.Processing || status === ImageExporter.Status.Paused
            if (!underWay || loadedImageIndex >= exportModel.count)
                return false
            return String(exportModel.get(loadedImageIndex).filename ?? "").toLowerCase().endsWith("dng")
        }
        // The export tracking counters: save requests since the status last changed.
        property int convertedRAWCount: 0
        property int dngExports: 0
        property int oversizeExports: 0
        property var cameraInfo: []
        property var isoInfo: []
        // Attention requests raised at the end of batches.
        property int attentionRequests: 0

        function getFilterParamsForTracking(filter: string, controls: var, index: int): var {
            return ExportQueue.trackedFilter(filter, controls, index)
        }

        // The image-data map written with the current image: the reader's
        // map with the resolution, unit, crop in output pixels, rotation and
        // whether an existing file may be replaced.
        function writeImageData(): var {
            const controls = controlState.currentControls
            const resolution = ExportQueue.writeResolution(
                                   controls, WindowState.valueOr(controlState.currentImageData, "resolution",
                                                                 _state.imageOriginalResolution),
                                   _state.imageOriginalResolution, _state.imageOriginalResolutionUnit)
            const input = imageDataUtils.imageSize(WindowState.valueOr(imageProcessor.inputImage, "image", null))
            const crop = ExportQueue.cropInPixels(controls, input.width, input.height, _state.currentCropRect)
            const data = Object.assign({}, _state.imageData)
            data.resolution = resolution.resolution
            data.resolutionUnit = resolution.unit
            data.cropRect = Qt.rect(crop.x, crop.y, crop.width, crop.height)
            data.rotation = _state.currentRotation
            data.overwrite = saveDialog.shouldOverwriteFiles
            return data
        }

        // Hands a processed image to the writer, or to the host in a plug-in
        // session, with the current image's resolution, crop and rotation.
        function requestWrite(image: var, inputPath: string, outputPath: string, attributes: var) {
            const metadata = _state.imageMetadata
            const size = imageDataUtils.imageSize(image)
            const counts = ExportQueue.writeCounts({
                "inputExtension": imageUtils.getExtension(inputPath), "outputPath": outputPath,
                "fromRaw": _private.isCurrentImageFromRaw(), "width": size.width, "height": size.height,
                "rawFormats": imageUtils.rawFileFormats(),
                "make": WindowState.valueOr(metadata, "EXIF:Make", ""),
                "model": WindowState.valueOr(metadata, "EXIF:Model", ""),
                "uniqueModel": imageDataUtils.uniqueCameraModel(metadata), "iso": imageDataUtils.iso(metadata) })
            convertedRAWCount += counts.convertedRaw
            dngExports += counts.dng
            oversizeExports += counts.oversize
            if (counts.camera !== "") {
                cameraInfo = Array.from(cameraInfo).concat([counts.camera])
                if (counts.iso !== 0 && Array.from(isoInfo).indexOf(counts.iso) < 0)
                    isoInfo = Array.from(isoInfo).concat([counts.iso])
            }
            const data = writeImageData()
            const options = Object.assign({}, attributes ?? {})
            if (tIntegrations.isPluginMode) { // qmllint disable unqualified
                console.info("Saving image via TIntegrations:", inputPath, outputPath)
                options.addToCollections = ExportQueue.addToCollectionsText(mainSettings.addToCollections)
                _private.savePluginImage(image, inputPath, outputPath, data, options)
            } else {
                imageWriter.saveImage(image, inputPath, outputPath, data, options)
            }
        }

        // The usage event of a batch that handed its last row on.
        function trackExportFinished(batchTracked: var) {
            const controls = controlState.currentControls
            const applied = []
            const order = Array.from(controlState.filterOrder)
            for (let i = 0; i < order.length; ++i) {
                const tracked = getFilterParamsForTracking(order[i], controls, i)
                if (tracked !== null)
                    applied.push(tracked)
            }
            const proposal = WindowState.valueOr(controls, "autoPilotSettings", {})
            const proposed = []
            const ordering = Array.from(appWindow.rightPanel.autopilotFilterOrdering ?? [])
            for (let i = 0; i < ordering.length; ++i) {
                const tracked = getFilterParamsForTracking(ordering[i], proposal, i)
                if (tracked !== null)
                    proposed.push(tracked)
            }
            const sharpen = WindowState.valueOr(controls, "Sharpen", {})
            const comparison = ExportQueue.autopilotComparison(
                                   proposal, applied, !!WindowState.valueOr(sharpen.params ?? {}, "isLens", false),
                                   { "detected": Array.from(imageProcessor.faceLandmarks ?? []).length,
                                     "sizes": appWindow.previewPanel.faceSizes })
            const input = imageDataUtils.imageSize(WindowState.valueOr(imageProcessor.inputImage, "image", null))
            const understanding = _private.imageUnderstandingData
            eventTracker.track("Export Finished", ExportQueue.exportFinishedEvent({
                "os": "Linux " + osUtils.operatingSystemVersion(),
                "selected": Array.from(controlState.selectedImages).length,
                "batch": batchTracked,
                "counters": { "convertedRaw": convertedRAWCount, "dng": dngExports, "oversize": oversizeExports,
                              "cameras": Array.from(cameraInfo), "isos": Array.from(isoInfo) },
                "exportData": controlState.getExportData(),
                "plugin": tIntegrations.pluginTrackingID, // qmllint disable unqualified
                "quick": saveDialog.quick,
                "applied": applied,
                "proposed": proposed,
                "inputSize": { "width": input.width, "height": input.height },
                "problems": appWindow.rightPanel.problems,
                "cropRect": _state.currentCropRect,
                "croppedSize": { "width": _state.croppedSize.width, "height": _state.croppedSize.height },
                "comparison": comparison,
                "embeddings": _state.exportingEmbeddings ? understanding.embeddings : null,
                "genre": _state.exportingGenre ? understanding.genreProbs : null
            }))
        }

        // The platform utilities, untyped: the attention request is called
        // only where the utilities offer it.
        readonly property var platformUtils: osUtils

        // Asks the desktop to draw the user's attention to the window.
        function raiseAttention() {
            attentionRequests += 1
            const alert = platformUtils["alert"]
            if (typeof alert === "function")
                alert.call(platformUtils)
        }

        onStateUpdated: Qt.callLater(controlState.writeBatchState) // qmllint disable type
        onIsExportingChanged: Qt.callLater(controlState.writeBatchState) // qmllint disable type
        onSaveImage: (image, inputPath, outputPath, oiioAttributes) => requestWrite(image, inputPath, outputPath,
                                                                                    oiioAttributes)
        onProcessorProcFull: imageProcessor.procFull()
        onCancelImage: (outputPath) => {
            console.info("Canceling image: ", outputPath)
            imageProcessor.cancelProc()
            imageWriter.cancelExport(outputPath)
        }
        onScrollToIndex: (index) => saveDialog.scrollToIndex(index)
        onPrefetchImages: (paths) => imageReader.prefetch(paths)

        // An image read ahead gets its analyses run ahead too, while its
        // Vureruviz is on, with the options its load will ask for.
        function analyseAhead(imageData: var) {
            const index = Array.from(controlState.loadedImages).indexOf(String(imageData.filepath ?? ""))
            if (index < 0)
                return
            const status = WindowState.valueOr(controlState.getControls(index), "autoPilot", TImageSettings.Off) // qmllint disable unqualified
            if (status === TImageSettings.Off) // qmllint disable unqualified
                return
            imageProcessor.prefetchAnalysis(imageData, {
                "autoPilot": { "regenerateMask": true },
                "imageUnderstanding": { "runEmbeddings": _state.exportingEmbeddings,
                                        "runGenre": _state.exportingGenre } })
        }

        readonly property Connections readAhead: Connections {
            target: imageReader
            function onPrefetched(imageData: var) { imageExporter.analyseAhead(imageData) }
        }
        onExportFinished: (batchTracked) => {
            _private.exitWarningShown = true
            try {
                trackExportFinished(batchTracked)
            } catch (error) {
                console.warn("Could not build the export event:", error)
            }
        }
        // The status the window last reacted to: the exporter's creation
        // announces its first status, which is no change of the batch.
        property int seenStatus: ImageExporter.Status.NotStarted

        onStatusChanged: {
            if (status === seenStatus)
                return
            seenStatus = status
            convertedRAWCount = 0
            dngExports = 0
            oversizeExports = 0
            cameraInfo = []
            isoInfo = []
            if (status === ImageExporter.Status.Finished || status === ImageExporter.Status.NotStarted) {
                imageReader.clearPrefetched()
                imageProcessor.clearPrefetchedAnalysis()
            }
            if (status === ImageExporter.Status.Finished) {
                const statuses = []
                for (let i = 0; i < exportModel.count; ++i)
                    statuses.push(String(exportModel.get(i).status))
                const clean = ExportQueue.batchClean(statuses)
                if (ExportQueue.closesAfterExport(clean, _state.isPluginMode, _state.isPSPlugin,
                                                  controlState.loadedImages.length, exportModel.count)) {
                    _private.exitWarningShown = true
                    appWindow.close()
                    return
                }
                raiseAttention()
                if (clean && saveDialog.quick) {
                    Qt.callLater(saveDialog.hide)
                    toaster.queue(ExportQueue.finishedToast(exportedImages))
                }
            }
            Qt.callLater(controlState.writeBatchState) // qmllint disable type
        }
    }

    // Usage events go out only while the user allows them and the account
    // does not turn tracking off; the feature flags are asked for anyway.
    TEventTracker {
        id: eventTracker
        objectName: "eventTracker"

        enabled: mainSettings.allowEventTracking
                 && tAuth.features.tracking !== false // qmllint disable unqualified
        isDev: appContext.isDev // qmllint disable unqualified
        machineId: osUtils.machineId
        app: appContext.appName // qmllint disable unqualified
        appVersion: appContext.appVersion // qmllint disable unqualified

        Component.onCompleted: getFeatures(osUtils.machineId)

        // The stored flags follow the answer; an unchanged answer writes
        // nothing.
        onFeaturesChanged: {
            console.debug("Received features", JSON.stringify(features))
            const merged = UsageEvents.mergedFeatureFlags(mainSettings.featureFlags, features)
            if (merged.changed.length === 0)
                return
            mainSettings.featureFlags = merged.flags
            if (merged.changed.indexOf("sampleimages") >= 0 && mainSettings.showDemoImages)
                _private.openDemoImages()
        }
    }

    TCloud {
        id: tCloud
        objectName: "tCloud"

        // Processing time of the last cloud estimate, seconds.
        property int estimatedSeconds: 0

        isDev: appContext.isDev // qmllint disable unqualified
        version: appContext.appVersion // qmllint disable unqualified
        token: mainSettings.token

        onEstimateReceived: (seconds) => estimatedSeconds = seconds
    }

    TImageUtils {
        id: imageUtils
        objectName: "imageUtils"
    }

    FileUtils {
        id: fileUtils
        objectName: "fileUtils"
    }

    ImageDataUtils {
        id: imageDataUtils
        objectName: "imageDataUtils"
    }

    OSUtils {
        id: osUtils
        objectName: "osUtils"

        // A file that cannot be revealed is reported, on macOS natively.
        onFileMissing: (path) => {
            const text = `Cannot show ${imageUtils.getFilename(path)} because it is missing.`
            if (appContext.isMac) { // qmllint disable unqualified
                macUtils.showAlert(text, `Previous location: ${path}`) // qmllint disable unqualified
                return
            }
            cannotLocateFilePrompt.path = path
            cannotLocateFilePrompt.open()
        }
        onShowFileError: (path) => {
            if (appContext.isMac) { // qmllint disable unqualified
                macUtils.showAlert("An error occurred when trying to show the file.", // qmllint disable unqualified
                                   `File location: ${path}`)
                return
            }
            showFileErrorPrompt.path = path
            showFileErrorPrompt.open()
        }
    }

    // Holds back processing while a mouse button is down: a slider dragged
    // with the mouse asks once, on release.
    MouseListener {
        id: mouseListener
        objectName: "mouseListener"

        Component.onCompleted: listenTo(appWindow)
        onIsMousePressedChanged: {
            if (!isMousePressed && _private.queuedProc) {
                _private.queuedProc = false
                imageProcessor.paramsChanged()
            }
        }
    }

    WindowAgent {
        id: windowAgent
        objectName: "windowAgent"
    }

    // The application's command handler: the menus, shortcuts and the title
    // bar call it.
    QtObject {
        id: appMenuHandler
        objectName: "appMenuHandler"

        // Opens files from the menus, recent files and the clipboard: any
        // edit mode is left and the sample images give way to them.
        function loadImages(files: list<string>) {
            _private.whenEditingScreenMade(() => {
                appWindow.rightPanel.closeRefineMode()
                _private.closeDemoImages()
                controlState.loadImages(files)
            })
        }

        // A member of an object whose type may not declare it yet (the
        // exporter and the export dialog), read without a type check.
        function member(target: var, name: string): var {
            return target ? target[name] : undefined
        }
        // Calls `name` on an object when it has such a function.
        function call(target: var, name: string) {
            if (target && typeof target[name] === "function")
                target[name]()
        }

        function openAbout() {
            aboutDialogLoader.active = true
        }
        function openPreferences(id: string) {
            _private.makePreferences()
            appWindow.preferencesDialog.scrollToSection(id)
        }
        function openFile() {
            openImageDialog.open()
        }
        function openRecentFile(file: string) {
            loadImages([file])
            if (welcomeModalLoader.item)
                welcomeModalLoader.item.closeWelcomeModal() // qmllint disable type
        }
        function save(quick: bool) {
            if (!_state.shouldDisableShortcut)
                _private.showSaveDialog(quick)
        }
        function showFile() {
            if (!_state.isPluginMode)
                osUtils.showFileInGraphicalShell(controlState.currentImage)
        }
        function exit() {
            appWindow.close()
        }
        function checkForUpdates() {
            tAuth.refresh(true) // qmllint disable unqualified
        }

        // The masking cards' commands go to the open card, by edit mode.
        function cardFor(mode: int, withFeathering: bool): var {
            switch (mode) {
            case RightPanel.EditMode.Subject: return appWindow.rightPanel.subjectControls
            case RightPanel.EditMode.Text: return withFeathering ? null : appWindow.rightPanel.textControls
            case RightPanel.EditMode.Inpaint: return withFeathering ? null : appWindow.rightPanel.inpaintControls
            case RightPanel.EditMode.SuperFocusSelection: return appWindow.rightPanel.superFocusControls
            }
            return null
        }
        function cardCommand(name: string, dust: string, gan: string) {
            const mode = appWindow.rightPanel.editMode
            if (mode === RightPanel.EditMode.DustRemoval && dust !== "")
                call(appWindow.rightPanel, dust)
            else if (mode === RightPanel.EditMode.GanRemoval && gan !== "")
                call(appWindow.rightPanel, gan)
            else
                call(cardFor(mode, name.indexOf("Feathering") >= 0), name)
        }
        function undo() { cardCommand("undo", "undoDustRemoval", "undoGanRemoval") }
        function redo() { cardCommand("redo", "redoDustRemoval", "redoGanRemoval") }
        function toggleMode() { cardCommand("toggleMode", "", "") }
        function switchBrushType() { cardCommand("switchBrushType", "", "") }
        function decreaseBrush() { cardCommand("decreaseBrush", "decreaseDustBrush", "decreaseGanBrush") }
        function increaseBrush() { cardCommand("increaseBrush", "increaseDustBrush", "increaseGanBrush") }
        function decreaseFeathering() { cardCommand("decreaseFeathering", "", "") }
        function increaseFeathering() { cardCommand("increaseFeathering", "", "") }

        // Return or Enter: the first of these that applies.
        function applyEdits() {
            const status = imageExporter.status
            const action = TitleBarRules.applyEditsAction({
                "retouching": _state.isRetouching,
                "cropping": _state.isCropping,
                "editingSubject": _state.isEditingSubject,
                "editingSuperFocus": _state.isEditingSuperFocus,
                "exportDialogVisible": saveDialog.visible,
                "inputFocused": !!member(saveDialog, "inputFocused"),
                "exportStatus": status === ImageExporter.Status.NotStarted ? "NotStarted"
                              : status === ImageExporter.Status.Paused ? "Paused" : ""
            })
            switch (action) {
            case "accept":
                call(appWindow.rightPanel.inpaintControls, "handleAccept")
                break
            case "crop":
                appWindow.rightPanel.cropApplied()
                appWindow.rightPanel.closeRefineMode()
                break
            case "subject":
                appWindow.rightPanel.toggleMode(RightPanel.EditMode.None)
                break
            case "render":
                superFocusProgressDialogLoader.active = true
                appWindow.rightPanel.numOfRender += 1
                call(appWindow.rightPanel.superFocusControls, "render")
                break
            case "start":
                call(imageExporter, "startExport")
                break
            case "resume":
                call(imageExporter, "resume")
                break
            }
        }
        // Escape.
        function cancelEdits() {
            if (saveDialog.visible) {
                if (imageExporter.status === ImageExporter.Status.Processing)
                    imageExporter.pause()
                else
                    saveDialog.hide()
            } else {
                appWindow.rightPanel.cancelEdits(false)
            }
        }

        function resetCrop() { appWindow.previewPanel.resetCrop() }
        function toggleCropAspectLock() { appWindow.rightPanel.toggleAspectRatioLock() }
        function swapCropAspectRatio() { appWindow.rightPanel.swapCropAspectRatio() }
        function zoomToFit() { appWindow.previewPanel.zoomToFit() }
        function resetZoom() { appWindow.previewPanel.resetZoom() }
        function zoomIn() { appWindow.previewPanel.zoomIn() }
        function zoomOut() { appWindow.previewPanel.zoomOut() }
        function switchView(mode: int) {
            if (appWindow.previewPanel.viewMode !== mode)
                appWindow.previewPanel.setViewMode(mode)
        }
        function toggleFilmstrip() {
            _private.isFileViewExpanded = !_private.isFileViewExpanded
        }
        function selectAllImages() { appWindow.openFilesView.selectAllFiles() }
        function deselectAllImages() { appWindow.openFilesView.deselectAllFiles() }
        function invertSelection() { appWindow.openFilesView.invertSelection() }
        function goToImage(index: int) {
            appWindow.rightPanel.closeRefineMode()
            controlState.currentIndex = index
        }
        function nextImage() {
            if (!_state.appMenuSettings.hasNextImage)
                return
            appWindow.rightPanel.closeRefineMode()
            controlState.currentIndex = controlState.currentIndex + 1
        }
        function prevImage() {
            if (!_state.appMenuSettings.hasPrevImage)
                return
            appWindow.rightPanel.closeRefineMode()
            controlState.currentIndex = controlState.currentIndex - 1
        }

        // The account site's page that leads to a new community topic.
        function communityUrl(path: string): string {
            const site = appContext.accountUrl // qmllint disable unqualified
            return site === "" ? "" : site + "/my-account?redirect_to=" + encodeURIComponent(path)
        }
        function openFeedbackUrl() {
            const category = "lumetra/lumetra-general"
            openUrl(communityUrl(`/community/new-topic?category=${category}`))
        }
        function openIssueUrl() {
            const category = "lumetra/lumetra-bugs"
            const tags = "new-issue"
            openUrl(communityUrl(`/community/new-topic?category=${category}&tags=${tags}`))
        }
        function openUrl(url: string) {
            if (url !== "")
                BrisaStyle.openWebAddress(url)
        }
        function openLogDir() {
            osUtils.openFolder(appContext.logDirectory) // qmllint disable unqualified
        }
        function openPresetsDir() {
            osUtils.openFolder(appContext.presetsDirectory) // qmllint disable unqualified
        }

        // Closes the image at `index` (the current one by default), asking
        // first when it has edits that were not exported.
        function closeImage(index = controlState.currentIndex) {
            const count = controlState.loadedImages.length
            if (_state.shouldDisableShortcut || index < 0 || index >= count)
                return
            if (_private.closeWarningShown && index !== _private.imageToClose)
                _private.closeWarningShown = false
            const path = controlState.loadedImages[index]
            const controls = controlState.getControls(index)
            const modified = !(controls && controls.justSaved) && controlState.getFilterOrder(index).length > 0
                             && controlState.isModifiedFromAutopilot(path)
            if (!modified || _private.closeWarningShown) {
                imageProcessor.cancelProc()
                appWindow.rightPanel.closeRefineMode()
                controlState.closeImage(index)
                _private.closeWarningShown = false
                _private.imageToClose = -1
                return
            }
            if (!appContext.isMac) { // qmllint disable unqualified
                _private.imageToClose = index
                closeWarningPrompt.open()
                return
            }
            const answer = macUtils.askExitConfirm("Do you want to save changes to " + imageUtils.getFilename(path) // qmllint disable unqualified
                                                   + " before closing?", "Any changes to settings will be lost")
            if (answer === 1000) {
                _private.showSaveDialog(false)
            } else if (answer === 1001) {
                _private.closeWarningShown = true
                _private.imageToClose = index
                closeImage(index)
            } else if (answer !== 1002) {
                console.error("Invalid NSAlert return value:", answer)
            }
        }
        function closeSelectedImages() {
            if (!appContext.isMac) { // qmllint disable unqualified
                closeSelectedImagesPrompt.open()
                return
            }
            if (macUtils.askCloseConfirm(closeSelectedImagesPrompt.message, closeSelectedImagesPrompt.info) === 1000) // qmllint disable unqualified
                closeSelectedImagesPrompt.closeClicked()
        }
        function closeAllImages() {
            if (!appContext.isMac) { // qmllint disable unqualified
                closeAllImagesPrompt.open()
                return
            }
            if (macUtils.askCloseConfirm(closeAllImagesPrompt.message, closeAllImagesPrompt.info) === 1000) // qmllint disable unqualified
                closeAllImagesPrompt.closeClicked()
        }

        // The right and left arrows: with Shift the selection grows, one
        // selected image moves with the current one, several are cycled.
        function arrowKey(forward: bool) {
            if (_state.isRefining)
                return
            // The long-render dialogs hold the right arrow only.
            if (forward && _state.progressDialogShown)
                return
            const model = appWindow.openFilesView.imageModel
            const step = TitleBarRules.arrowStep(forward, controlState.currentIndex, controlState.loadedImages.length,
                                                 _private.shiftHeld, Array.from(model.selectedItems),
                                                 Array.from(controlState.selectedImages))
            if (step.action === "none")
                return
            if (step.action === "goto") {
                goToImage(step.index)
            } else {
                model.selectedItems.clear()
                for (const row of step.selected)
                    model.selectedItems.add(row)
                if (forward)
                    nextImage()
                else
                    prevImage()
            }
            model.selectedItemsChanged()
        }
        function rightArrowKey() { arrowKey(true) }
        function leftArrowKey() { arrowKey(false) }
    }

    // Derived window state and the keyboard. Every value is a binding; the
    // key handlers write their state into _private.
    QtObject {
        id: _state
        objectName: "_state"

        // Image and session.
        readonly property bool imageOpen: controlState.loadedImages.length > 0
        readonly property string windowTitle: imageOpen ? imageUtils.getFilename(controlState.currentImage) : ""
        readonly property var imageData: isPluginMode ? tIntegrations.imagedata // qmllint disable unqualified
                                                      : imageReader.imagedata
        readonly property string imageSource: isPluginMode ? tIntegrations.currentImage // qmllint disable unqualified
                                                           : imageReader.filepath
        readonly property var imageMetadata: WindowState.valueOr(imageData, "metadata", {})
        readonly property real imageOriginalResolution: WindowState.valueOr(imageData, "resolution", 72)
        readonly property int imageOriginalResolutionUnit: WindowState.valueOr(imageData, "resolutionUnit",
                                                                               TImageSettings.Inches) // qmllint disable unqualified
        readonly property bool isRaw: imageOpen && !!WindowState.valueOr(imageData, "canOpenInRAWPipeline", false)
        readonly property bool isLoading: isPluginMode ? !!tIntegrations.loading // qmllint disable unqualified
                                                       : imageReader.loading
        readonly property alias isSaving: saveDialog.visible
        readonly property bool isExporting: imageExporter.isExporting
        readonly property bool autopilotRunning: controlState.currentAutoPilot
                                                 === TImageSettings.Processing // qmllint disable unqualified
        readonly property bool exportingEmbeddings: mainSettings.allowEventTracking
        readonly property bool exportingGenre: mainSettings.allowEventTracking
        readonly property string userName: WindowState.userName(tAuth.firstName, tAuth.lastName) // qmllint disable unqualified

        // Host application.
        readonly property bool isPluginMode: tIntegrations.isPluginMode // qmllint disable unqualified
        readonly property bool isPSPlugin: WindowState.isPSPlugin(tIntegrations.pluginType) // qmllint disable unqualified
        readonly property bool isLightRoomPlugin: tIntegrations.pluginDisplayName.indexOf("Lightroom") >= 0 // qmllint disable unqualified
        readonly property bool isLightRoomCloud: isLightRoomPlugin
                                                 && tIntegrations.pluginDisplayName.indexOf("Cloud") >= 0 // qmllint disable unqualified
        readonly property bool isApplePhotosPlugin: tIntegrations.pluginDisplayName.indexOf("Apple") >= 0 // qmllint disable unqualified

        // Edit modes and masks.
        readonly property int editMode: appWindow.rightPanel?.editMode ?? RightPanel.EditMode.None
        readonly property bool isRefining: editMode !== RightPanel.EditMode.None
        readonly property bool isEditingSubject: editMode === RightPanel.EditMode.Subject
        readonly property bool isSelectingText: editMode === RightPanel.EditMode.Text
        readonly property bool isCropping: editMode === RightPanel.EditMode.Crop
        readonly property bool isSelectingFace: editMode === RightPanel.EditMode.Faces
        readonly property bool isRetouching: editMode === RightPanel.EditMode.Inpaint
        readonly property bool isPreviewingGenerativeModel: editMode === RightPanel.EditMode.SuperFocus
        readonly property bool isEditingSuperFocus: editMode === RightPanel.EditMode.SuperFocus
                                                    || editMode === RightPanel.EditMode.SuperFocusSelection
        readonly property bool isEditingDustRemoval: editMode === RightPanel.EditMode.DustRemoval
        readonly property bool isGanRemoval: editMode === RightPanel.EditMode.GanRemoval
        readonly property bool isMasking: WindowState.isMaskingMode(editMode)
        readonly property bool isPanelCollapsed: false
        readonly property int numStrokes: WindowState.numStrokes(editMode, controlState.currentInpaintStrokes,
                                                                 controlState.subjectSettings)
        readonly property int numStrokesHistory: WindowState.numStrokesHistory(
                                                     editMode, appWindow.rightPanel?.subjectControls?.strokesHistory,
                                                     appWindow.rightPanel?.textControls?.strokesHistory,
                                                     appWindow.rightPanel?.inpaintControls?.strokesHistory)
        readonly property bool emptyMask: WindowState.emptyMask(appWindow.rightPanel?.problems ?? ({}), controlState.subjectSettings)

        // Sizes and crop of the current image.
        readonly property rect currentCropRect: WindowState.valueOr(controlState.currentImageData, "cropRoi",
                                                                    Qt.rect(0, 0, 1, 1))
        readonly property real currentRotation: WindowState.valueOr(controlState.currentImageData, "rotation", 0)
        readonly property size currentCropRatio: WindowState.valueOr(controlState.currentImageData, "cropRatio",
                                                                     Qt.size(1, 1))
        readonly property real currentScale: WindowState.currentScale(controlState.currentControls)
        readonly property size inputSize: {
            const size = imageReader.filepath !== ""
                       ? imageUtils.imageSize(imageReader.filepath)
                       : imageDataUtils.imageSize(WindowState.valueOr(imageProcessor.inputImage, "image", null))
            return Qt.size(size.width, size.height)
        }
        readonly property size croppedSize: {
            const size = WindowState.croppedSize(inputSize, currentCropRect)
            return Qt.size(size.width, size.height)
        }
        readonly property size outputSize: {
            const size = WindowState.outputSize(croppedSize, currentScale)
            return Qt.size(size.width, size.height)
        }

        // Dialogs, focus and exit.
        readonly property bool allowExit: WindowState.allowExit(imageOpen, _private.exitWarningShown,
                                                                mainSettings.exitBehavior, isPluginMode)
        readonly property bool shouldReplaceImages: _private.samplesOpen
                                                    || (welcomeModalLoader.active && !isPluginMode)
        readonly property Item activeFocusItem: appWindow.activeFocusItem
        readonly property bool anyDialogOpen: saveDialog.visible
                                              || (appWindow.preferencesDialog !== null
                                                  && appWindow.preferencesDialog.opened)
                                              || updateDialogLoader.active || aboutDialogLoader.active
        readonly property bool inputFieldFocused: {
            const item = activeFocusItem
            const windowItem = item === globalFocus || item === appWindow.contentItem.parent
                             || item === visibleControls
            return WindowState.inputFieldFocused(anyDialogOpen, item !== null, windowItem,
                                                 item ? String(item) : "")
        }
        readonly property bool globalDropEnabled: !supportDialogLoader.active
                                                  && !standardMaxProgressDialogLoader.active
                                                  && !dustRemovalProgressDialogLoader.active
                                                  && !superFocusProgressDialogLoader.active
        readonly property bool supportDialogsOpen: supportDialogLoader.active || supportStatusDialogLoader.active
        readonly property bool progressDialogShown: brisaProgressDialogLoader.active
                                                    || standardMaxProgressDialogLoader.active
                                                    || dustRemovalProgressDialogLoader.active
        readonly property bool shouldDisableShortcut: isRefining || progressDialogShown

        // The keyboard.
        readonly property bool spaceKeyHeld: _private.spaceHeld && _private.modifiers === Qt.NoModifier
        readonly property bool slashKeyHeld: _private.slashHeld && _private.modifiers === Qt.NoModifier
        readonly property bool hKeyHeld: _private.hHeld && _private.modifiers === Qt.NoModifier

        readonly property var defaultFilterStrengths: FilterStrengths.defaultFilterStrengths()


        // What the menu bars enable, check and label their items from.
        readonly property AppMenuSettings appMenuSettings: AppMenuSettings {
            enabled: !_state.isSaving
            imageOpen: _state.imageOpen
            imageCount: controlState.loadedImages.length
            saveButtonActive: appWindow.rightPanel?.saveButtonActive ?? false
            selectingText: _state.isSelectingText
            retouching: _state.isRetouching
            canApplyEdits: WindowState.canApplyEdits(imageOpen, inputFieldFocused, _state.isSaving,
                                                     appWindow.rightPanel?.cardOpen ?? false,
                                                     imageExporter.status === ImageExporter.Status.Processing,
                                                     superFocusProgressDialogLoader.active)
            canCancelEdits: WindowState.canCancelEdits(imageOpen, inputFieldFocused, _state.isSaving,
                                                       isRefining, appWindow.rightPanel?.expandedFilter ?? false)
            mask: MaskSettings {
                enabled: _state.isMasking
                retouchProcessing: false
                strokes: _state.numStrokes
                strokesHistory: _state.numStrokesHistory
                canIncreaseBrushSize: appWindow.previewPanel?.maskController?.canIncreaseBrushSize ?? false
                canDecreaseBrushSize: appWindow.previewPanel?.maskController?.canDecreaseBrushSize ?? false
            }
            crop: CropSettings {
                enabled: _state.isCropping
                isAspectRatioLocked: appWindow.rightPanel?.isAspectRatioLocked ?? false
            }
            faces: FacesSettings {
                enabled: _state.isSelectingFace
                faceCount: appWindow.rightPanel?.faceCount ?? 0
            }
            filmstripEnabled: _private.isFileViewExpanded
            hasNextImage: WindowState.hasNextImage(controlState.currentIndex, controlState.loadedImages.length)
            hasPrevImage: WindowState.hasPrevImage(controlState.currentIndex)
            isRefining: _state.isRefining
            isSaving: _state.isSaving
            viewMode: appWindow.previewPanel?.viewMode ?? 0
            inputFieldFocused: _state.inputFieldFocused
            enhancementsPanelOpen: appWindow.rightPanel?.enhancementsPanelOpen ?? false
        }

        function handleKeyPressed(event: KeyEvent): void {
            // The export dialog takes every key while shown, even when a
            // batch export has taken its focus away.
            if (saveDialog.visible) {
                saveDialog.handleKey(event)
                return
            }
            if (welcomeModalLoader.active) {
                welcomeModalLoader.item.handleKey(event)
                return
            }
            const flag = WindowState.keyFlag(event.key)
            if (flag !== "")
                _private[flag] = true
            if (event.key === Qt.Key_M) {
                _private.showMask = true
                if (imageOpen && !autopilotRunning) {
                    if (isSelectingFace) {
                        appWindow.rightPanel.manualHideFaces = true
                        _private.showFaces = false
                    } else {
                        _private.showFaces = WindowState.showFacesOnMask(editMode, appWindow.rightPanel.problems)
                    }
                }
            }
            if (event.key === Qt.Key_K && (event.modifiers & Qt.ControlModifier))
                appWindow.rightPanel?.toggleEnhancementsPanel()
            if (event.key === Qt.Key_Right)
                appMenuHandler.rightArrowKey()
            else if (event.key === Qt.Key_Left)
                appMenuHandler.leftArrowKey()
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                appWindow.rightPanel?.focusFirstItem()
            _private.modifiers = event.modifiers
        }

        function handleKeyReleased(event: KeyEvent): void {
            if (!event.isAutoRepeat) {
                const flag = WindowState.keyFlag(event.key)
                if (flag !== "")
                    _private[flag] = false
                if (event.key === Qt.Key_M) {
                    _private.showMask = false
                    if (appWindow.rightPanel)
                        appWindow.rightPanel.manualHideFaces = false
                    _private.showFaces = false
                }
            }
            _private.modifiers = event.modifiers
        }

        // Reads the modifier keys from the system; Space, Backslash, H and M
        // stay as they are.
        function resetModifiers(): void {
            const bits = osUtils.keyboardModifiers()
            _private.ctrlHeld = (bits & Qt.ControlModifier) !== 0
            _private.shiftHeld = (bits & Qt.ShiftModifier) !== 0
            _private.altHeld = (bits & Qt.AltModifier) !== 0
            _private.modifiers = bits
        }

        // The reader or the host delivered an image.
        onImageDataChanged: {
            _private.showLRNotice()
            const index = controlState.currentIndex
            const data = imageData
            if (index < 0 || index >= controlState.loadedImages.length
                    || controlState.loadedImages[index] !== WindowState.valueOr(data, "filepath", null))
                return
            controlState.setThumbnail(index, WindowState.valueOr(data, "thumbnail", ""))
            // Values set on the first read of an image are kept.
            if (WindowState.valueOr(controlState.currentImageData, "resolution", null) === null) {
                controlState.setResolution(WindowState.valueOr(data, "resolution", 72))
                controlState.setCrop(WindowState.valueOr(data, "cropRect", Qt.rect(0, 0, 1, 1)), 0)
            }
        }

        onCurrentCropRatioChanged: _private.cropRatio = currentCropRatio

        onIsExportingChanged: appState.isExporting = isExporting // qmllint disable unqualified

        readonly property bool editingScreenInScene: EditingScreen.screenInScene(isSaving, isExporting)
        onEditingScreenInSceneChanged: _private.placeEditingScreen(editingScreenInScene)

        onImageOpenChanged: {
            if (imageOpen && welcomeModalLoader.active && !shouldReplaceImages)
                welcomeModalLoader.item.closeWelcomeModal() // qmllint disable type
        }
    }

    // State that only the window changes, and the routines its handlers share.
    QtObject {
        id: _private
        objectName: "_private"

        // ---- The editing screen ----

        // Whether the parts made after the first frame are on their way.
        property bool deferredPartsStarted: false

        // What waits for the editing screen (image openings, the session
        // decision), in the order asked.
        property var waitingForEditingScreen: []

        // Runs `action` now when the editing screen exists, else once it is
        // made; an image asked for makes it at once (`makeNow`), the rest
        // waits for the first frame.
        function whenEditingScreenMade(action: var, makeNow = true): void {
            if (appWindow.rightPanel) {
                action()
                return
            }
            waitingForEditingScreen.push(action)
            if (makeNow)
                makeEditingScreen()
        }

        // The editing screen's parts may raise the prompts: they come first.
        function makeEditingScreen(): void {
            makePrompts()
            editingScreenLoader.active = true
        }

        // Loaders are not asynchronous: once made, each part is published
        // under the window's names before these return.
        function makePrompts(): void {
            promptsLoader.active = true
        }

        function makePreferences(): void {
            preferencesLoader.active = true
        }

        // What the first frame does not show is made after it, one part
        // per turn of the event loop so that input is handled in between:
        // the prompts, the editing screen, then the preferences dialog.
        function makeNextDeferredPart(): void {
            if (!promptsLoader.active)
                makePrompts()
            else if (!editingScreenLoader.active)
                makeEditingScreen()
            else
                makePreferences()
            if (!editingScreenLoader.active || !preferencesLoader.active)
                Qt.callLater(makeNextDeferredPart) // qmllint disable type
        }

        function editingScreenMade(): void {
            const waiting = waitingForEditingScreen
            waitingForEditingScreen = []
            for (const action of waiting)
                action()
        }

        // Controls and filter order of each host save in flight, by output
        // path, captured when the save was asked for.
        property var pluginSaves: ({})

        // The editing screen leaves the window while the export dialog
        // covers it during a batch, so that nothing it holds draws a frame.
        // Back, it is the window's last item, and its z keeps it under the
        // others.
        function placeEditingScreen(inScene: bool): void {
            visibleControls.parent = inScene ? globalFocus.parent : null
        }

        // ---- The strip's routines ----

        // "Hide sample images": every image closes and the samples no longer
        // open at start.
        function hideSampleImages(): void {
            controlState.reset()
            samplesOpen = false
            mainSettings.showDemoImages = false
        }

        // The strip's tiles and the export rows read the images' filters again
        // after a batch apply.
        function refreshAppliedRows(): void {
            appWindow.openFilesView.appliedToAll()
            callIfPresent(saveDialog, "appliedToAll")
        }

        // Calls an operation that an object may not offer yet.
        function callIfPresent(target: var, name: string): void {
            const operation = target ? target[name] : undefined
            if (typeof operation === "function")
                operation.call(target)
        }

        // ---- Update and raw-notice routines ----

        // The engine hashed the installer on disk: the update dialog's
        // expected hash says whether it is the one to offer, else it is
        // downloaded again.
        function installerHashed(url: string, hash: string): void {
            if (EditingScreen.installerHashMatches(updateDialogLoader.hash, hash)) {
                updateChecker.installerVerified(url)
            } else {
                titleBar.isDownloading = true
                updateChecker.startUpdate(url)
            }
            titleBar.isVerifying = false
        }

        // A new input image: the engine forgets the previous one, then
        // Vureruviz runs, or an export goes on with the whole image.
        function setupImage() {
            const began = imageProcessor.timelineNow()
            imageProcessor.resetAll()
            const uid = WindowState.valueOr(_state.imageData, "uid", "")
            const status = controlState.currentAutoPilot
            if (uid !== "" && status !== TImageSettings.Off) { // qmllint disable unqualified
                console.debug("Canceling due to input image changing and needing Vureruviz to run")
                imageProcessor.cancelProc()
                imageProcessor.startAutopilot({ "regenerateMask": true })
            } else if (_state.isExporting) {
                console.debug("Exporting proc full")
                imageProcessor.procFull()
            }
            if (began >= 0)
                imageProcessor.timelineStage(began, "gui:setup-image", controlState.currentImage)
        }

        // A failed read: the export's row fails, else the user is told and
        // the image closes.
        function loadingError(error: string) {
            if (error === "")
                return
            const path = _state.isPluginMode ? controlState.currentImage : imageReader.filepath
            if (_state.isExporting) {
                imageExporter.procError(osUtils.fileExists(path) ? "Could not read image" : "Image no longer exists")
                return
            }
            const isMac = appContext.isMac // qmllint disable unqualified
            if (isMac) {
                macUtils.showAlert("Cannot open " + imageUtils.getFilename(path), error) // qmllint disable unqualified
            } else {
                imageReadErrorPrompt.text = "Cannot open file: " + path
                imageReadErrorPrompt.detailedText = error
                imageReadErrorPrompt.open()
            }
            imageReader.filepath = ""
            if (!_state.isPluginMode || isMac)
                controlState.closeImage(controlState.currentIndex)
        }

        // The strip's thumbnails follow the open images.
        function refreshThumbnails() {
            const datas = []
            for (let i = 0; i < controlState.loadedImages.length; ++i)
                datas.push(controlState.getImageData(i))
            thumbnailWriter.imageDatas = datas
            thumbnailWriter.startGenerating()
        }

        // Whether the current image was developed from a camera-raw file.
        // Reads the metadata from the image data itself: while the data's
        // change is being handled, `_state.imageMetadata` may still hold the
        // previous image's.
        function isCurrentImageFromRaw(): bool {
            return EditingScreen.imageFromRaw(WindowState.valueOr(_state.imageData, "metadata", {}),
                                              imageUtils.rawFileFormats(),
                                              name => imageUtils.getExtension(name))
        }

        function cleanRecentFiles() {
            const recent = Array.from(mainSettings.recentFiles || [])
            const kept = RecentFiles.existingRecentFiles(recent, (path) => osUtils.fileExists(path))
            if (kept.length !== recent.length)
                mainSettings.recentFiles = kept
        }

        // Each face filter's selected faces follow its face option.
        function updateFaceIndices() {
            const changes = FaceIndices.faceIndexChanges(controlState.filterOrder, controlState.currentControls,
                                                         imageProcessor.faceProblems)
            for (const change of changes)
                controlState.setParam(change.filter, "selectedFaces", change.faces)
        }

        function openDemoImages() {
            if (controlState.loadedImages.length > 0 || _state.isPluginMode
                    || !UsageEvents.isFlagOn(mainSettings.featureFlags, "sampleimages"))
                return
            // A build without the sample images installed opens none.
            const folder = appContext.sampleImagesDirectory // qmllint disable unqualified
            const samples = ["1-texas-theater-bishop-arts.jpg", "2-noisy-bird.jpg", "3-scanned-slide.jpg",
                             "4-drone-forest.jpg", "5-parking-meters.jpg", "6-blurry-great-dane.jpeg"]
                            .map(name => folder + "/" + name).filter(path => osUtils.fileExists(path))
            if (samples.length === 0)
                return
            samplesOpen = true
            whenEditingScreenMade(() => controlState.loadImages(samples))
        }

        function closeDemoImages() {
            if ((samplesOpen || _state.shouldReplaceImages) && (welcomeModalLoader.active || _state.isPluginMode)) {
                controlState.reset()
                if (welcomeModalLoader.item)
                    welcomeModalLoader.item.closeWelcomeModal() // qmllint disable type
            }
            samplesOpen = false
        }

        function showSaveDialog(quick: bool) {
            // A host that can put results back into its collections asks
            // first, once; the answer opens the dialog.
            if (_state.isPluginMode && tIntegrations.isAddingToCollectionsSupported // qmllint disable unqualified
                    && mainSettings.addToCollections === -1) { // unset: the question is not answered yet
                addToCollectionsDialogLoader.quick = quick
                addToCollectionsDialogLoader.active = true
                return
            }
            mainSettings.exportsCount += 1
            saveDialog.show(quick)
        }

        // Hands a result to the host, remembering the controls of the image
        // it came from for the host's settings once it is saved.
        function savePluginImage(image: var, inputPath: string, outputPath: string, imageData: var, attributes: var) {
            const saves = Object.assign({}, pluginSaves)
            saves[outputPath] = { "controls": controlState.currentControls,
                                  "filterOrder": Array.from(controlState.filterOrder) }
            pluginSaves = saves
            tIntegrations.saveImage(image, inputPath, outputPath, imageData, attributes) // qmllint disable unqualified
        }

        // Host images and a second launch's files. The first batch of a
        // burst becomes current; the rest are only added.
        function addHostImages(ids: var, mergingInstance: bool) {
            // A Timer follows the animation clock, which falls behind the
            // wall clock while frames are slow: the second is also measured.
            const dontSwitchImages = mergingInstance && instanceMergingTimer.running
                                     && Date.now() - hostImagesAddedAt < instanceMergingTimer.interval
            closeDemoImages()
            controlState.loadImages(ids, dontSwitchImages)
            instanceMergingTimer.restart()
            hostImagesAddedAt = Date.now()
            if (_state.isLightRoomCloud)
                controlState.closeAllImagesExceptCurrent()
            for (const id of ids) {
                const record = tIntegrations.loadSettings(id) // qmllint disable unqualified
                const index = controlState.indexOf(id)
                const size = tIntegrations.imageSize(id) // qmllint disable unqualified
                const merged = PluginSettings.mergePluginSettings(record, controlState.getControls(index),
                                                                  PanelRules.allFilters,
                                                                  tIntegrations.resizingSupported, // qmllint disable unqualified
                                                                  { "width": size.width, "height": size.height })
                for (const line of merged.log)
                    console.debug(line)
                if (merged.action === "stop")
                    break
                if (merged.action !== "apply")
                    continue
                controlState.setControls(index, merged.controls, true)
                controlState.setFilterOrder(merged.filterOrder, id)
                if (controlState.currentImage === id)
                    controlState.setAutoPilotStatus(TImageSettings.Manual) // qmllint disable unqualified
            }
        }

        // When the window was made or host images were last added, in
        // milliseconds since the epoch (see addHostImages).
        property real hostImagesAddedAt: Date.now()
        property bool exitWarningShown: false
        property bool closeWarningShown: false
        property int imageToClose: -1
        property bool lightroomNoticeShown: false
        property bool isFileViewExpanded: false
        property bool samplesOpen: false
        property int sidebarToggledCount: 0
        property int menuDockedToggledCount: 0
        property int welcomeVideoClicked: 0
        property bool hasExported: false
        property bool hasWarnedAboutDuplicateFilters: false
        property rect cropRect: Qt.rect(0, 0, 1, 1)
        property real rotation: 0
        property size cropRatio: Qt.size(1, 1)
        property var editingPreset: null
        property string deletingPreset: ""
        property real fileSize: 0
        property bool queuedProc: false
        property var imageUnderstandingData: ({ "embeddings": null, "genreProbs": null })
        property bool ctrlHeld: false
        property bool spaceHeld: false
        property bool slashHeld: false
        property bool hHeld: false
        property bool shiftHeld: false
        property bool altHeld: false
        property bool showFaces: false
        property bool showMask: false
        property int modifiers: 0


        // Copies the settings of the family product once: a flag takes true
        // only from true or the text "true". The secrets are never asked for.
        function migrateSettings() {
            const keys = SettingsRules.migrationKeys(mainSettings.keys())
            const old = appContext.migrateSettings(keys) // qmllint disable unqualified
            const values = SettingsRules.migratedValues(mainSettings, old)
            for (const key in values)
                mainSettings[key] = values[key]
            mainSettings.hasMigrated = true
        }

        // What changes once when the program runs in a new version.
        function applyVersionFixups() {
            const version = appContext.appVersion // qmllint disable unqualified
            const fixups = SettingsRules.versionFixups(mainSettings.lastAppVersion, version,
                                                       mainSettings.imagesUsedForPersonalization)
            if (!fixups.changed)
                return
            if (fixups.recommendFiltersOff)
                mainSettings.autopilotRecommendFilters = false
            if (fixups.resetPersonalization) {
                mainSettings.rollingParamStrengths = SettingsRules.deepCopy(_state.defaultFilterStrengths)
                mainSettings.imagesUsedForPersonalization = 0
            }
            mainSettings.lastAppVersion = version
            console.debug("Updated last app version to", version)
        }

        // Restores, offers or forgets the previous session; without one the
        // sample images may open.
        function decideSession() {
            const record = tIntegrations.isPluginMode ? ({}) : appState.readStateFromFile() // qmllint disable unqualified
            const hasSession = (record.loadedImages || []).length > 0
            if (hasSession && appState.justCrashed) { // qmllint disable unqualified
                if (mainSettings.recoverFromCrashes) {
                    welcomeModalLoader.active = false
                    crashRecoveryPrompt.open()
                    return
                }
            } else if (hasSession) {
                eventTracker.track("Session Restored", {})
                crashRecoveryPrompt.restoreSession()
                return
            }
            if (mainSettings.showDemoImages)
                openDemoImages()
        }

        function osText(): string {
            return UsageEvents.osText(appContext.isMac, appContext.isWindows, // qmllint disable unqualified
                                      osUtils.operatingSystemVersion())
        }

        // The start event and the launch report of the crash-report service.
        function reportStart() {
            const gpus = osUtils.gpuList()
            const properties = UsageEvents.applicationStarted(mainSettings, {
                "justCrashed": appState.justCrashed, // qmllint disable unqualified
                "appWidth": appWindow.width,
                "appHeight": appWindow.height,
                "appDpi": osUtils.devicePixelRatio,
                "isAlpha": appContext.isAlpha, // qmllint disable unqualified
                "isZidi": appContext.isZidi, // qmllint disable unqualified
                "presetsCount": presetsManager.presets.length,
                "os": osText(),
                "plugin": tIntegrations.pluginTrackingID ?? "", // qmllint disable unqualified
                "gpuList": gpus,
                "currentGpu": DeviceRules.deviceText(mainSettings.deviceId, gpus),
                "cpuName": osUtils.cpuName(),
                "maxGpuVram": osUtils.maxGpuVram(),
                "maxCpuMemory": osUtils.getCpuMemory()
            })
            mainSettings.firstLaunchWithCrashRecovery = false
            eventTracker.track("Application Started", properties)
            eventTracker.trackBacktrace("Application Launches",
                                        UsageEvents.applicationLaunches(appContext.appVersion)) // qmllint disable unqualified
        }

        // Whether a refused close was answered on macOS with "Don't Save"
        // (or an answer no button gives, which must not trap the user).
        function askExitOnMac(): bool {
            const answer = macUtils.askExitConfirm("Do you want to save your changes before quitting?") // qmllint disable unqualified
            if (answer === 1000) {
                showSaveDialog(false)
                return false
            }
            if (answer === 1002)
                return false
            if (answer !== 1001)
                console.error("Invalid NSAlert return value:", answer)
            return true
        }
        // The raw-workflow notice, once per run, for a raw-developed image
        // handed over by the catalogue host.
        function showLRNotice() {
            if (!EditingScreen.rawNoticeShows({
                    "exporting": _state.isExporting, "saving": _state.isSaving,
                    "host": tIntegrations.pluginTrackingID, // qmllint disable unqualified
                    "promptRaw": mainSettings.promptRawLRC, "helpPrompts": mainSettings.showHelpPrompts,
                    "metadata": WindowState.valueOr(_state.imageData, "metadata", {}),
                    "rawFormats": imageUtils.rawFileFormats(),
                    "extensionOf": name => imageUtils.getExtension(name), "alreadyShown": lightroomNoticeShown }))
                return
            appWindow.lightroomNotice.visible = true
            lightroomNoticeShown = true
        }

        // ---- The editing screen's hosts ----

        // Region requests that reached the engine.
        property int previewProcCount: 0

        // Calls an engine operation the engine may not offer yet.
        function engineCall(name: string, args: var): void {
            const operation = imageProcessor[name]
            if (typeof operation === "function")
                operation.apply(imageProcessor, args)
            else
                console.debug("[PROC] The engine has no", name)
        }

        function procCurrentRoi(reason: string): void {
            console.debug("[PROC] Proc requested from " + reason)
            previewProcCount += 1
            engineCall("procCurrentRoi", [])
        }

        // Whether the preview's region request may reach the engine: not
        // while the view moves, the subtitle bar slides or a long render is
        // shown.
        function mayRequestPreviewProc(roi: rect): bool {
            return EditingScreen.mayRequestProc({
                "moving": appWindow.previewPanel.moving, "imageOpen": _state.imageOpen,
                "exporting": _state.isExporting, "width": roi.width, "height": roi.height,
                "sliding": appWindow.subtitleBar.cardSlideInAnim.running,
                "superFocusDialog": superFocusProgressDialogLoader.active })
        }
        function procFromRequest(): void { procCurrentRoi("request proc") }
        function procFromPanel(): void { procCurrentRoi("right panel") }
        function procAfterModeChange(): void {
            if (!appWindow.subtitleBar.cardSlideInAnim.running)
                procCurrentRoi("edit mode changed")
        }
        function procAfterCropCancel(): void { procCurrentRoi("crop canceled") }

        // A click on a face while faces are being selected.
        function toggleFace(index: int): void {
            if (appWindow.rightPanel.editMode !== RightPanel.EditMode.Faces)
                return
            const category = controlState.currentCategory
            const controls = controlState.currentControls
            const selected = WindowState.valueOr(WindowState.valueOr(controls[category], "params", {}),
                                                 "selectedFaces", [])
            const faceRecovery = WindowState.valueOr(WindowState.valueOr(controls, "autoPilotSettings", {}),
                                                     "Face Recovery", {})
            const confident = WindowState.valueOr(WindowState.valueOr(faceRecovery, "params", {}),
                                                  "highConfidenceFaces", [])
            const result = EditingScreen.toggledFaces(selected, index, confident)
            controlState.setParam(category, "selectedFaces", result.selected)
            controlState.setParam(category, "faceOption", result.option)
        }

        // Stores the working crop, with its usage event.
        function commitCrop(): void {
            const stored = controlState.currentImageData
            const previousRect = WindowState.valueOr(stored, "cropRoi", Qt.rect(0, 0, 1, 1))
            const previousRotation = WindowState.valueOr(stored, "rotation", 0)
            eventTracker.track("Crop Applied", EditingScreen.cropAppliedEvent(
                                   _state.inputSize.width, _state.inputSize.height, previousRect, previousRotation,
                                   cropRect, rotation))
            console.debug("Crop applied:", cropRect, rotation)
            controlState.setCrop(cropRect, rotation)
            controlState.setCropRatio(cropRatio)
        }

        // Writes the original or the processed image for the product
        // improvement dialog into its temporary folder.
        function saveSharedImage(image: var, inputPath: string, outputPath: string, isOriginal: bool): void {
            const size = imageDataUtils.imageSize(WindowState.valueOr(imageProcessor.inputImage, "image", null))
            const data = EditingScreen.sharedImageData(
                           _state.imageData, controlState.currentControls, controlState.currentImageData,
                           { "resolution": _state.imageOriginalResolution,
                             "resolutionUnit": _state.imageOriginalResolutionUnit },
                           { "width": size.width, "height": size.height }, _state.currentCropRect,
                           _state.currentRotation)
            const target = outputPath + (isOriginal ? "/source.bmp" : "/preview_output.bmp")
            imageWriter.saveImage(image, inputPath, target, data, {})
        }

        // Queues a preset's warning as a toast.
        function toastPresetWarning(answer: var): void {
            if (answer && answer.title && answer.message)
                toaster.queue({ "title": answer.title, "message": answer.message, "type": Toaster.Type.Warn })
        }
    }

    // Asks the update list for newer versions and downloads the chosen
    // installer; automatic checks are silent.
    TUpdateChecker {
        id: updateChecker
        objectName: "updateChecker"

        cname: appContext.cname // qmllint disable unqualified
        webApiKey: appContext.webApiKey // qmllint disable unqualified
        version: appContext.appVersion // qmllint disable unqualified
        isAlpha: appContext.isAlpha // qmllint disable unqualified
        isZidi: appContext.isZidi // qmllint disable unqualified
        isDev: appContext.isDev // qmllint disable unqualified
        logDir: appContext.logDirectory // qmllint disable unqualified
        email: tAuth.email // qmllint disable unqualified

        onUpdateAvailable: (manual) => {
            if (!EditingScreen.showUpdateDialog(manual, updateVersions, new Date(),
                                                mainSettings.snoozeUpdateDialogUntil))
                return
            updateDialogLoader.active = true
            updateDialogLoader.error = false
        }
        onNoUpdateAvailable: (manual) => {
            console.info("No update available")
            if (manual) {
                _private.makePrompts()
                noUpdatesDialog.open()
            }
        }
        onCheckFailed: (manual) => {
            console.warn("Failed to check for updates")
            if (manual) {
                updateDialogLoader.active = true
                updateDialogLoader.error = true
            }
        }
        onUpdateDownloadProgressChanged: (read, total) => {
            titleBar.currDownloadAmount = read
            titleBar.fullDownloadAmount = total
        }
        onUpdateCancelled: {
            titleBar.isDownloading = false
            titleBar.finished = false
        }
        onInstallerWritten: titleBar.finished = true
        onInstallFailed: {
            titleBar.isDownloading = false
            titleBar.finished = false
            toaster.queue({ "title": "Error downloading installer",
                            "message": "There was an error downloading or verifying the installer.",
                            "type": Toaster.Type.Error, "timeout": toaster.timeoutNone })
        }
    }

    // The account starts update checks and, when its e-mail changes, the
    // repair of an identity of earlier versions.
    Connections {
        id: accountHook
        objectName: "accountHook"
        target: tAuth // qmllint disable unqualified

        function onCheckForUpdates(manual: bool) {
            updateChecker.checkForUpdates(manual)
        }
        function onEmailChanged() {
            const uniqueId = mainSettings.value("uniqueId", "")
            if (!uniqueId)
                return
            console.info("Found uniqueId in registry", uniqueId, "... attempting to repair user identity")
            const repaired = eventTracker.repairUserIdentity(osUtils.machineId, tAuth.email, uniqueId) // qmllint disable unqualified
            console.info("User identity repaired:", repaired)
            if (repaired) {
                mainSettings.setValue("uniqueId", undefined)
                mainSettings.sync()
            }
        }
    }

    // A ticket's start and end bring up the upload status; an open one stays.
    Connections {
        id: supportHook
        objectName: "supportHook"
        target: supportHandler // qmllint disable unqualified

        function onBusyChanged() {
            supportStatusDialogLoader.active = true
        }
    }

    // Sends the start event once the window has settled.
    Timer {
        id: appStartedTimer
        objectName: "appStartedTimer"
        interval: 5000
        repeat: false
        onTriggered: _private.reportStart()
    }

    // ---- Window-level shortcuts --------------------------------------------

    Shortcut {
        id: showDebugConsole
        objectName: "showDebugConsole"
        sequence: "Ctrl+Shift+C"
        autoRepeat: false
        enabled: appContext.isDev // qmllint disable unqualified
        onActivated: {
            if (appWindow.debugConsoleLoader)
                appWindow.debugConsoleLoader.active = !appWindow.debugConsoleLoader.active
        }
    }

    // "C" opens the crop card of the open image while nothing else is under
    // way; a host that cannot take a changed size gets a notice instead.
    Shortcut {
        id: cropShortcut
        objectName: "cropShortcut"
        sequence: "C"
        autoRepeat: false
        enabled: _state.appMenuSettings.imageOpen && !_state.isLoading && !_state.autopilotRunning
                 && !_state.supportDialogsOpen && !standardMaxProgressDialogLoader.active
                 && appWindow.rightPanel?.editMode === RightPanel.EditMode.None && !_state.shouldDisableShortcut
        onActivated: {
            if (tIntegrations.isPluginMode && !tIntegrations.resizingSupported) { // qmllint disable unqualified
                toaster.queue({ "title": "Crop unsupported in plugin mode",
                                "message": "Crop is currently unsupported from plugins that cannot resize the image.",
                                "type": Toaster.Type.Warn })
                return
            }
            appWindow.rightPanel.toggleMode(RightPanel.EditMode.Crop)
        }
    }

    // Pasted files, or pixels written to a temporary file, open as images.
    Shortcut {
        id: pasteShortcut
        objectName: "pasteShortcut"
        sequence: "Ctrl+V"
        autoRepeat: false
        enabled: !tIntegrations.isPluginMode // qmllint disable unqualified
        onActivated: {
            console.debug("Checking clipboard contents for image data")
            const files = osUtils.clipboard()
            if (files.length > 0) {
                console.debug("Found", files.length, "images in clipboard")
                appMenuHandler.loadImages(files)
            } else {
                console.debug("No image data found in clipboard")
            }
        }
    }

    // Runs for a second after the window is created and after every batch
    // of host images; only its running state is read.
    Timer {
        id: instanceMergingTimer
        objectName: "instanceMergingTimer"
        interval: 1000
        repeat: false
        running: true
    }

    // A burst of hover moves of the object brush asks once, for the last
    // position, 50 ms after it.
    Timer {
        id: selectionBrushHoverTimer
        objectName: "selectionBrushHoverTimer"

        property point pos: Qt.point(0, 0)

        interval: 50
        repeat: false
        onTriggered: imageProcessor.updateSelectionMaskHover(imageProcessor.inputImage, controlState.subjectSettings,
                                                             pos)
    }

    // ---- Content pane -----------------------------------------------------

    // Where the keyboard focus rests when no control holds it.
    FocusScope {
        id: globalFocus
        objectName: "globalFocus"
        focus: true

        Keys.onPressed: event => _state.handleKeyPressed(event)
        Keys.onReleased: event => _state.handleKeyReleased(event)
    }

    Item {
        id: visibleControls
        objectName: "visibleControls"
        anchors.fill: parent
        anchors.topMargin: EditingScreen.paneTopMargin(titleBar.height, menuLoader.height,
                                                       appContext.isMac, // qmllint disable unqualified
                                                       winWindowHeader.height)
        visible: _state.imageOpen
        clip: true
        activeFocusOnTab: true
        // Under every other item of the window, whatever its place among
        // them (see _private.placeEditingScreen).
        z: -1

        Keys.onPressed: event => _state.handleKeyPressed(event)
        Keys.onReleased: event => _state.handleKeyReleased(event)

        // A click outside a text field takes the keys back to the window.
        TapHandler {
            onTapped: visibleControls.forceActiveFocus()
        }

        // The editing screen is made after the first frame (or at once when
        // an image is asked for first): the start screen is what that frame
        // shows. Its parts are published under the window's names below.
        Loader {
            id: editingScreenLoader
            objectName: "editingScreenLoader"
            anchors.fill: parent
            active: false
            sourceComponent: Item {
                id: _editingScreen

                // The window's objects are reached by their ids from here.
                // qmllint disable unqualified

                // The window's objects under names no part of the screen has:
                // a binding of a part's own "controlState" finds the part's
                // property before the window's id.
                readonly property TControls controlStateObject: controlState
                readonly property TEngineController imageProcessorObject: imageProcessor

                Component.onCompleted: {
                    appWindow.previewPanelLayout = _previewPanelLayout
                    appWindow.previewPanel = _previewPanel
                    appWindow.previewSeparator = _previewSeparator
                    appWindow.openFilesView = _openFilesView
                    appWindow.openFileTooltip = _openFileTooltip
                    appWindow.rightClickMenu = _rightClickMenu
                    appWindow.lightroomNotice = _lightroomNotice
                    appWindow.rightPanelLayout = _rightPanelLayout
                    appWindow.rightPanel = _rightPanel
                    appWindow.subtitleBar = _subtitleBar
                    appWindow.dropArea = _dropArea
                    appWindow.debugConsoleLoader = _debugConsoleLoader
                    _private.editingScreenMade()
                }

                ColumnLayout {
                    id: _previewPanelLayout
                    objectName: "previewPanelLayout"
                    anchors.left: parent.left
                    anchors.top: _subtitleBar.visible ? _subtitleBar.bottom : parent.top
                    anchors.bottom: parent.bottom
                    anchors.right: _panBorder.left
                    spacing: 0

                    ImagePreview {
                        id: _previewPanel
                        objectName: "previewPanel"
                        visible: !_state.isExporting && !_state.isSaving
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        controlState: _editingScreen.controlStateObject
                        imageProcessor: _editingScreen.imageProcessorObject
                        currentControls: controlState.currentControls
                        currentImage: controlState.currentImage
                        panKeyHeld: _state.spaceKeyHeld || _state.hKeyHeld
                        viewOriginal: _state.spaceKeyHeld || _state.slashKeyHeld
                        isLoadingImage: _state.isLoading
                        isAutopilotRunning: _state.autopilotRunning
                        beforeImageData: _state.isExporting || _state.isSaving ? ({}) : _state.imageData
                        procResult: _state.isExporting || _state.isSaving ? ({}) : imageProcessor.procResult
                        showMask: _rightPanel.shouldShowSubject || _rightPanel.shouldShowInpaintMask
                                  || _rightPanel.shouldShowGenerativeSelection || _rightPanel.shouldShowDustMask
                                  || _rightPanel.shouldShowHealMask
                        subjectModel: _rightPanel.subjectModel
                        subjectStrokes: _rightPanel.subjectStrokes
                        toggleMaskOverlay: _private.showMask
                        showFaces: _rightPanel.shouldShowFaces ? controlState.currentCategory
                                                              : (_private.showFaces ? "All" : null)
                        showInpaintMask: _rightPanel.shouldShowInpaintMask
                        showDustMask: _rightPanel.shouldShowDustMask
                        showHealMask: _rightPanel.shouldShowHealMask
                        cropping: _rightPanel.shouldShowCrop
                        previewingGenerativeModel: _state.isPreviewingGenerativeModel
                        editMode: _rightPanel.editMode
                        faceCount: _rightPanel.faceCount
                        cropMode: _rightPanel.cropMode
                        busyGenerating: _rightPanel.busyGenerating
                        cropAspect: _private.cropRatio
                        controlsAreLocked: _state.isRefining
                        maskTextures: imageProcessor.maskTextures
                        selectionMask: imageProcessor.selectionMask
                        superpixels: imageProcessor.superpixels
                        faceLandmarks: imageProcessor.faceLandmarks
                        boundingBox: imageProcessor.boundingBox
                        currentCropRect: _state.currentCropRect
                        currentRotation: _state.currentRotation
                        currentCropRatio: _state.currentCropRatio
                        isFileViewExpanded: _private.isFileViewExpanded
                        previewBrushSize: !!_rightPanel.subjectControls?.previewBrushSize
                                          || !!_rightPanel.textControls?.previewBrushSize
                                          || !!_rightPanel.inpaintControls?.previewBrushSize
                                          || !!_rightPanel.superFocusControls?.previewBrushSize
                                          || !!_rightPanel.dustRemovalControls?.previewBrushSize
                                          || !!_rightPanel.healingToolControls?.previewBrushSize
                        shiftPressed: _private.shiftHeld
                        altPressed: _private.altHeld
                        isPanelCollapsed: false
                        inputSize: _state.inputSize
                        outputSize: _state.outputSize
                        croppedSize: _state.croppedSize

                        onRequestProc: (roi) => {
                            if (!_private.mayRequestPreviewProc(roi))
                                return
                            console.count("Requesting proc - " + roi)
                            Qt.callLater(_private.procFromRequest)
                        }
                        onToggleFace: (index) => _private.toggleFace(index)
                        onSetFileViewExpanded: (expanded) => _private.isFileViewExpanded = expanded
                        onShowRightClickMenuAtPoint: _rightClickMenu.popup()
                        onCropRectUpdated: (cropRect) => _private.cropRect = cropRect
                        onRotationUpdated: (rotation) => _private.rotation = rotation
                        onOpenImageDialog: openImageDialog.open()
                        onSelectAllImages: _openFilesView.selectAllFiles()
                        onDeselectAllImages: _openFilesView.deselectAllFiles()
                        onSelectionMaskPositionChanged: (pos) => {
                            selectionBrushHoverTimer.pos = pos
                            selectionBrushHoverTimer.restart()
                        }
                        onOpenCrop: _rightPanel.toggleMode(RightPanel.EditMode.Crop)
                        // The navigator shows in the right panel's slot.
                        Component.onCompleted: navigator.parent = _rightPanel.navigator
                    }

                    Rectangle {
                        objectName: "stripLine"
                        visible: _previewSeparator.visible
                        color: BrisaStyle.color.almostBlack
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                    }

                    // The strip area under the preview.
                    Rectangle {
                        id: _previewSeparator
                        objectName: "previewSeparator"
                        visible: EditingScreen.stripShown(_private.isFileViewExpanded, _rightPanel.cardOpen,
                                                          _state.isExporting, _state.isSaving)
                        color: BrisaStyle.color.black
                        Layout.fillWidth: true
                        Layout.preferredHeight: EditingScreen.stripHeight

                        OpenFilesView {
                            id: _openFilesView
                            objectName: "openFilesView"
                            anchors.fill: parent
                            tooltip: _openFileTooltip
                            controlState: _editingScreen.controlStateObject
                            contextMenu: _rightClickMenu
                            shiftPressed: _private.shiftHeld
                            ctrlPressed: _private.ctrlHeld
                            samplesOpen: _private.samplesOpen

                            // Opening the menu resets its target, so the tile's path
                            // is set afterwards.
                            onMenuRequestedForItem: (mouse, item, path) => {
                                _rightClickMenu.popupForItem(item, Qt.point(mouse.x, mouse.y))
                                _rightClickMenu.targetImagePath = path
                            }
                            onCloseSamples: _private.hideSampleImages()
                        }

                        // The hover card over the tiles, its bottom 48 px above the
                        // strip; the strip places it sideways and fills it.
                        OpenFileTooltip {
                            id: _openFileTooltip
                            objectName: "openFileTooltip"
                            y: -height - 48
                            z: 2
                        }
                    }
                }

                // The image menu of the strip and the preview. Its actions' keys work
                // in the whole window while it is closed.
                WMenu {
                    id: _rightClickMenu
                    objectName: "rightClickMenu"

                    // The image the menu acts on: the current one unless a tile
                    // opened it.
                    property string targetImagePath: controlState.currentImage
                    readonly property bool isCurrentlyPreviewedImage: targetImagePath === ""
                                                                      || imageUtils.arePathsEqual(targetImagePath,
                                                                                                  controlState.currentImage)
                    readonly property bool batchEnabled: controlState.loadedImages.length > 1
                    readonly property var selectedPaths: EditingScreen.selectedPaths(controlState.selectedImages,
                                                                                     controlState.loadedImages)
                    readonly property bool isTargetSelected: selectedPaths.indexOf(targetImagePath) >= 0
                    readonly property var items: EditingScreen.imageMenuItems({
                        "pluginMode": _state.isPluginMode,
                        "imageCount": controlState.loadedImages.length,
                        "cardOpen": _rightPanel.cardOpen,
                        "presetCount": presetsManager.presets.length,
                        "supportDialogsOpen": _state.supportDialogsOpen,
                        "saving": _state.isSaving,
                        "autopilotModified": isTargetSelected
                                             ? selectedPaths.some(path => controlState.isModifiedFromAutopilot(path))
                                             : controlState.isModifiedFromAutopilot(targetImagePath),
                        "filtersEnabled": controlState.areFiltersEnabled,
                        "settingsDiffer": isTargetSelected
                                          ? selectedPaths.some(path => !controlState.doCurrentControlsMatchImage(path))
                                          : !controlState.doCurrentControlsMatchImage(targetImagePath)
                    })
                    readonly property var shortcuts: EditingScreen.imageMenuShortcuts({
                        "imageOpen": _state.imageOpen, "currentTarget": isCurrentlyPreviewedImage,
                        "saving": _state.isSaving, "supportDialogsOpen": _state.supportDialogsOpen,
                        "psPlugin": _state.isPSPlugin })
                    // Whether the host takes a changed size and DNG results.
                    readonly property bool resizingAllowed: !_state.isPluginMode || tIntegrations.resizingSupported
                    readonly property bool dngAllowed: !_state.isPluginMode || tIntegrations.isDngSupported

                    function popupForItem(item: Item, mouse: point): void {
                        const at = item.mapToItem(appWindow.contentItem, mouse.x, mouse.y)
                        popup(appWindow.contentItem, at.x, at.y)
                    }

                    function applyAutopilotToSelected(): void {
                        for (const index of controlState.selectedImages) {
                            if (index === controlState.currentIndex)
                                _rightPanel.clearAndAddAutopilotFilters()
                            else
                                controlState.applyAutopilotToImage(controlState.loadedImages[index], false)
                        }
                        controlState.propagateControlChanges()
                        _private.refreshAppliedRows()
                        _rightPanel.readyToAddFilters()
                    }

                    function applyCurrentSettingsToSelected(): void {
                        for (const index of controlState.selectedImages) {
                            if (index !== controlState.currentIndex)
                                controlState.applyCurrentControlsToImage(controlState.loadedImages[index], true)
                        }
                        controlState.propagateControlChanges()
                        _private.refreshAppliedRows()
                    }

                    function applyPresetToSelected(presetName: string, controls: var, filterOrder: var): void {
                        for (const index of controlState.selectedImages)
                            _private.toastPresetWarning(controlState.applyPresetToImage(
                                                            controlState.loadedImages[index], presetName, controls,
                                                            filterOrder, resizingAllowed, dngAllowed, false))
                        _private.updateFaceIndices()
                        // The shown image's stack reaches the views once.
                        controlState.beginChanges()
                        try {
                            controlState.propagateControlChanges()
                            _private.refreshAppliedRows()
                            _rightPanel.readyToAddFilters()
                        } finally {
                            controlState.endChanges()
                        }
                    }

                    function applyPresetToIndex(index: int, presetName: string, controls: var, filterOrder: var): void {
                        // The shown image's stack reaches the views once, locked and complete.
                        controlState.beginChanges()
                        let warning
                        try {
                            warning = controlState.applyPresetToImage(controlState.loadedImages[index], presetName, controls,
                                                                      filterOrder, resizingAllowed, dngAllowed)
                            if (index === controlState.currentIndex) {
                                _private.updateFaceIndices()
                                _rightPanel.readyToAddFilters()
                            }
                        } finally {
                            controlState.endChanges()
                        }
                        _private.toastPresetWarning(warning)
                        if (index !== controlState.currentIndex)
                            _openFilesView.appliedToIndex(index)
                    }

                    function applyPreset(name: string): void {
                        const preset = presetsManager.getPreset(name)
                        const controls = WindowState.valueOr(preset, "controls", {})
                        const order = WindowState.valueOr(preset, "filterOrder", [])
                        if (isTargetSelected)
                            applyPresetToSelected(name, controls, order)
                        else
                            applyPresetToIndex(controlState.indexOf(targetImagePath), name, controls, order)
                    }

                    width: 240
                    margins: 8
                    onAboutToShow: targetImagePath = controlState.currentImage
                    onAboutToHide: targetImagePath = controlState.currentImage

                    WMenu {
                        id: _applyMenu
                        objectName: "applyMenu"
                        title: "Apply"
                        pivot: -25
                        enabled: _rightClickMenu.items.apply.enabled

                        Action {
                            objectName: "applyAutopilotAction"
                            text: "Vureruviz"
                            enabled: _rightClickMenu.items.autopilot.enabled
                            onTriggered: {
                                if (_rightClickMenu.isTargetSelected) {
                                    applyAutopilotToSelectedPrompt.open()
                                    return
                                }
                                controlState.applyAutopilotToImage(_rightClickMenu.targetImagePath)
                                _openFilesView.appliedToIndex(controlState.indexOf(_rightClickMenu.targetImagePath))
                            }
                        }

                        WMenuItem {
                            objectName: "applyCurrentSettingsItem"
                            visible: _rightClickMenu.items.currentSettings.shown
                            action: Action {
                                text: "Current settings"
                                enabled: _rightClickMenu.items.currentSettings.enabled
                                onTriggered: {
                                    if (_rightClickMenu.isTargetSelected) {
                                        applyCurrentSettingsToSelectedPrompt.open()
                                        return
                                    }
                                    const applied = controlState.applyCurrentControlsToImage(_rightClickMenu.targetImagePath)
                                    console.debug("Current settings applied:", applied)
                                    _openFilesView.appliedToIndex(controlState.indexOf(_rightClickMenu.targetImagePath))
                                }
                            }
                        }

                        WMenu {
                            id: _presetMenu
                            objectName: "presetMenu"
                            title: "Preset"
                            pivot: -25
                            enabled: _rightClickMenu.items.preset.enabled

                            Instantiator {
                                model: EditingScreen.sortedNames(presetsManager.presets)
                                delegate: WMenuItem {
                                    required property string modelData
                                    text: modelData
                                    iconSource: BrisaStyle.icon.preset
                                    onTriggered: _rightClickMenu.applyPreset(modelData)
                                }
                                onObjectAdded: (index, object) => _presetMenu.insertItem(index, object as WMenuItem)
                                onObjectRemoved: (index, object) => _presetMenu.removeItem(object as WMenuItem)
                            }
                        }
                    }

                    Action {
                        objectName: "autopilotPreferencesAction"
                        text: "Vureruviz preferences..."
                        onTriggered: appMenuHandler.openPreferences("Vureruviz")
                    }

                    WMenuItem {
                        objectName: "openImagesItem"
                        visible: _rightClickMenu.items.open.shown
                        action: Action {
                            text: "Open images..."
                            enabled: _rightClickMenu.items.open.enabled
                            shortcut: "Ctrl+O"
                            onTriggered: openImageDialog.open()
                        }
                    }

                    WMenuItem {
                        objectName: "closeImageItem"
                        action: Action {
                            text: "Close image"
                            shortcut: _rightClickMenu.shortcuts.close
                            onTriggered: {
                                const index = controlState.loadedImages.indexOf(_rightClickMenu.targetImagePath)
                                appMenuHandler.closeImage(index < 0 || !_rightClickMenu.opened ? controlState.currentIndex
                                                                                             : index)
                            }
                        }
                    }

                    WMenuItem {
                        objectName: "closeSelectedImagesItem"
                        visible: _rightClickMenu.items.closeSelected.shown
                        action: Action {
                            text: "Close selected images"
                            shortcut: _rightClickMenu.shortcuts.closeSelected
                            onTriggered: closeSelectedImagesPrompt.open()
                        }
                    }

                    WMenuItem {
                        objectName: "closeAllImagesItem"
                        visible: _rightClickMenu.items.closeAll.shown
                        action: Action {
                            text: "Close all images"
                            onTriggered: closeAllImagesPrompt.open()
                        }
                    }

                    WMenuItem {
                        objectName: "revealItem"
                        visible: _rightClickMenu.items.reveal.shown
                        action: Action {
                            text: EditingScreen.revealText(appContext.isMac)
                            shortcut: _rightClickMenu.shortcuts.reveal
                            onTriggered: osUtils.showFileInGraphicalShell(_rightClickMenu.isCurrentlyPreviewedImage
                                                                          ? controlState.currentImage
                                                                          : _rightClickMenu.targetImagePath)
                        }
                    }
                }

                LightroomNotice {
                    id: _lightroomNotice
                    objectName: "lightroomNotice"
                    anchors.top: _previewPanelLayout.top
                    anchors.topMargin: 56
                    anchors.left: _previewPanelLayout.left
                    anchors.leftMargin: 8
                    z: 1
                }

                Rectangle {
                    id: _panBorder
                    objectName: "panBorder"
                    width: 1
                    color: BrisaStyle.color.pageBkg
                    anchors.top: _previewPanelLayout.top
                    anchors.bottom: parent.bottom
                    anchors.right: _rightPanelLayout.left
                }

                // Keeps its place while hidden: the preview column always ends
                // 273 px left of the pane's right edge.
                Item {
                    id: _rightPanelLayout
                    objectName: "rightPanelLayout"
                    anchors.right: parent.right
                    anchors.top: _previewPanelLayout.top
                    anchors.bottom: parent.bottom
                    width: EditingScreen.rightColumnWidth
                    visible: _state.imageOpen && !_state.isExporting && !_state.isSaving

                    RightPanel {
                        id: _rightPanel
                        objectName: "rightPanel"
                        anchors.fill: parent
                        controlState: _editingScreen.controlStateObject
                        imageProcessor: _editingScreen.imageProcessorObject
                        imageData: _state.imageData
                        maskController: _previewPanel.maskController
                        maskTextures: imageProcessor.maskTextures
                        currentImage: WindowState.valueOr(_state.imageData, "image", null) ?? imageDataUtils.blankImage()
                        currentSource: _state.imageSource
                        imageIsLoading: _state.isLoading
                        isLoadingImage: _state.isLoading
                        currentCropRect: _private.cropRect
                        currentRotation: _private.rotation
                        currentCropRatio: _private.cropRatio
                        canLensCorrect: imageDataUtils.isLensCorrectable(_state.imageMetadata)
                        shiftHeld: _private.shiftHeld
                        previewPanel: _previewPanel
                        filesListHeight: _previewSeparator.visible ? EditingScreen.stripHeight : 0
                        inputSize: _state.inputSize
                        isPanelCollapsed: false

                        onRequestProc: () => {
                            if (_state.isExporting) {
                                if (imageExporter.skipIfNoEnhancements()) {
                                    console.debug("No enhancements, skipping")
                                    return
                                }
                                // The image's arrival processes it (or starts its Vureruviz).
                                if (!_state.isPluginMode
                                        && !ExportQueue.rendersCurrentImage(WindowState.valueOr(imageProcessor.inputImage,
                                                                                                "filepath", ""),
                                                                            controlState.currentImage)) {
                                    console.debug("Exporting: the current image is still being read")
                                    return
                                }
                                console.debug("Exporting proc full")
                                _private.engineCall("procFull", [])
                                return
                            }
                            Qt.callLater(_private.procFromPanel)
                        }
                        onProcSuperpixels: _private.engineCall("procSuperpixels", [])
                        onRunFaceDetection: {
                            console.debug("Canceling due to running face detection")
                            imageProcessor.cancelProc()
                            _rightPanel.autopilotStatus.setFilter(["faces"])
                            controlState.setAutoPilotStatus(TImageSettings.Processing)
                            imageProcessor.autoPilot(imageProcessor.inputImage, { "forceFaceDetect": true })
                        }
                        onEditModeChanged: () => Qt.callLater(_private.procAfterModeChange)
                        onCropCanceled: (prevRect, prevRotation, prevCropRatio) => {
                            _private.cropRect = prevRect
                            _private.rotation = prevRotation
                            _private.cropRatio = prevCropRatio
                            Qt.callLater(_private.procAfterCropCancel)
                        }
                        onCropApplied: _private.commitCrop()
                        onResetCrop: _previewPanel.resetCrop()
                        onSetRotation: (rotation) => {
                            _private.rotation = rotation
                            _previewPanel.setRotation(rotation)
                        }
                        onSetCropRatio: (ratio) => _private.cropRatio = ratio
                        onFlipCropRatio: _previewPanel.flipCropRatio()
                        onSaveAsPreset: _private.editingPreset = {
                            "version": 1,
                            "filterOrder": EditingScreen.presetFilterOrder(controlState.filterOrder),
                            "controls": JSON.parse(JSON.stringify(controlState.currentControls))
                        }
                        onEditPreset: (name) => _private.editingPreset = presetsManager.getPreset(name)
                        onDeletePreset: (name) => {
                            _private.deletingPreset = name
                            deletePresetWarning.open()
                        }
                        onWarnAboutDuplicateFilters: {
                            if (_private.hasWarnedAboutDuplicateFilters
                                    || !tIntegrations.shouldWarnAboutDuplicateFilters)
                                return
                            toaster.queue({ "title": "Duplicate filter added",
                                            "message": "Only the first filter of each type will be saved when replaying this action or smart filter.",
                                            "type": Toaster.Type.Warn })
                            _private.hasWarnedAboutDuplicateFilters = true
                        }
                        onOpenImageCollection: (filtername) => {
                            if (_rightPanel.editMode === RightPanel.EditMode.SuperFocus)
                                return
                            imageCollectionLoader.active = true
                            imageCollectionLoader.filterToCollect = filtername
                        }
                    }
                }

                // Names the open edit card across the top of the pane; it slides up
                // from the pane's bottom, and its end asks for the region once.
                Rectangle {
                    id: _subtitleBar
                    objectName: "subtitleBar"

                    readonly property bool shown: EditingScreen.subtitleShown(_rightPanel.editMode)
                    readonly property alias cardSlideInAnim: _slide

                    anchors.left: parent.left
                    anchors.right: parent.right
                    y: shown ? 0 : visibleControls.height
                    height: 48
                    color: BrisaStyle.color.almostBlack
                    visible: shown

                    Behavior on y {
                        NumberAnimation {
                            id: _slide
                            objectName: "cardSlideInAnim"
                            duration: 400
                            easing.type: Easing.OutQuad
                            onRunningChanged: {
                                if (!running)
                                    _private.procCurrentRoi("subtitle bar slide")
                            }
                        }
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 24
                        anchors.rightMargin: 16
                        spacing: 4

                        WLabel {
                            objectName: "subtitleTitle"
                            type: WLabel.Type.Heading
                            color: BrisaStyle.color.textLight
                            text: EditingScreen.subtitleTitle(_rightPanel.editMode, _rightPanel.currentFilterName)
                        }

                        WLabel {
                            objectName: "subtitleZidiTag"
                            visible: _rightPanel.editMode === RightPanel.EditMode.DustRemoval
                            type: WLabel.Type.Title
                            color: BrisaStyle.color.primeGreen
                            text: "ZIDI"
                            Layout.topMargin: 2
                        }

                        Item {
                            Layout.fillWidth: true
                        }

                        WButton {
                            objectName: "subtitleClose"
                            type: WButton.Type.Tertiary
                            iconSource: BrisaStyle.icon.close
                            iconSize: 14
                            onClicked: {
                                const mode = _rightPanel.editMode
                                if (mode === RightPanel.EditMode.SuperFocus || mode === RightPanel.EditMode.SuperFocusSelection)
                                    _rightPanel.superFocusControls?.handleCancel()
                                else if (mode === RightPanel.EditMode.Inpaint)
                                    _rightPanel.inpaintControls?.handleCancel()
                                _rightPanel.toggleMode(RightPanel.EditMode.None)
                            }

                            HoverHandler {
                                cursorShape: Qt.PointingHandCursor
                            }
                        }
                    }
                }

                // Lights the pane while files from outside are dragged over it; the
                // host integration takes the drop.
                DropArea {
                    id: _dropArea
                    objectName: "dropArea"
                    anchors.fill: parent
                    enabled: !_state.isExporting && !tIntegrations.isPluginMode
                             && _state.globalDropEnabled
                    onEntered: (drag) => drag.accepted = drag.source === null
                    onDropped: (drop) => drop.accepted = false

                    Rectangle {
                        objectName: "dropHighlight"
                        anchors.fill: parent
                        visible: _dropArea.containsDrag
                        color: appWindow.baseTheme.color.primary50
                        opacity: 0.5
                    }
                }

                // The developer console over the preview column.
                Loader {
                    id: _debugConsoleLoader
                    objectName: "debugConsoleLoader"
                    x: _previewPanelLayout.x
                    y: _previewPanelLayout.y
                    width: _previewPanelLayout.width
                    height: _previewPanelLayout.height
                    active: false
                    sourceComponent: DebugConsole {
                        controlStateRef: controlState
                        procResult: imageProcessor.procResult
                        onClose: _debugConsoleLoader.active = false
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    // The start screen while no image is open.
    Loader {
        id: welcomeScreenLoader
        objectName: "welcomeScreenLoader"
        anchors.fill: parent
        anchors.topMargin: visibleControls.anchors.topMargin
        active: !_state.imageOpen
        onActiveChanged: _private.cleanRecentFiles()
        sourceComponent: WelcomeScreen {
            dropEnabled: _state.globalDropEnabled // qmllint disable unqualified
            onBrowseImages: openImageDialog.show() // qmllint disable unqualified
            onOpenRecentFile: (file) => {
                appMenuHandler.loadImages([file]) // qmllint disable unqualified
                if (welcomeModalLoader.active) // qmllint disable unqualified
                    welcomeModalLoader.item.closeWelcomeModal() // qmllint disable unqualified
            }
            onOpenSampleImage: {
                if (welcomeModalLoader.active) // qmllint disable unqualified
                    welcomeModalLoader.item.closeWelcomeModal() // qmllint disable unqualified
                _private.openDemoImages() // qmllint disable unqualified
            }
        }
    }

    // ---- Full-window dialog hosts, bottom to top --------------------------

    Toaster {
        id: toaster
        objectName: "toaster"
        anchors.top: visibleControls.top
        anchors.right: visibleControls.right
        anchors.topMargin: 16 + 16
        anchors.rightMargin: (appWindow.rightPanelLayout?.width ?? EditingScreen.rightColumnWidth) + 16
    }

    ExportDialog {
        id: saveDialog
        objectName: "saveDialog"
        anchors.fill: parent
        anchors.topMargin: appContext.headerHeight // qmllint disable unqualified
        controlState: controlState
        imageExporter: imageExporter
        imageWriter: imageWriter
        integrationsConnection: integrationsConnection
        currentImage: WindowState.valueOr(_state.imageData, "image", null) ?? imageDataUtils.blankImage()
        selectedImages: controlState.selectedImages
        isPluginMode: _state.isPluginMode
        isApplePhotosPlugin: _state.isApplePhotosPlugin
    }

    // Shown exactly while the preview waits for model files.
    Loader {
        id: verifyingModelsDialogLoader
        objectName: "verifyingModelsDialogLoader"
        anchors.fill: parent
        active: _state.imageOpen && appWindow.previewPanel?.progressState === ProgressState.DownloadingModel
    }

    // The preset editor exists while a preset is being edited.
    Loader {
        id: presetEditorLoader
        objectName: "presetEditorLoader"
        anchors.fill: parent
        active: _private.editingPreset !== null
    }

    Loader {
        id: updateDialogLoader
        objectName: "updateDialogLoader"

        // The SHA-256 the chosen update's installer must have.
        property string hash: ""
        // The dialog lists no update after a failed manual check.
        property bool error: false

        function close(): void {
            globalFocus.forceActiveFocus()
            active = false
        }

        // The chosen update's installer is hashed before anything is
        // downloaded; the window's answer to the hash decides.
        function update(record: var): void {
            titleBar.finished = false
            titleBar.isDownloading = false
            titleBar.isVerifying = true
            hash = String(WindowState.valueOr(record, "inapp_installer_sha256", ""))
            imageProcessor.hashInstaller(String(WindowState.valueOr(record, "inapp_installer_url", "")))
        }

        anchors.fill: parent
        active: false
        onActiveChanged: _private.closeDemoImages()
        onLoaded: item.error = Qt.binding(() => updateDialogLoader.error)
        sourceComponent: UpdateDialog {
            appUpdates: updateChecker.updateVersions // qmllint disable unqualified
            onClose: updateDialogLoader.close() // qmllint disable unqualified
            onUpdate: (record) => updateDialogLoader.update(record) // qmllint disable unqualified
        }
    }

    Loader {
        id: standardMaxProgressDialogLoader
        objectName: "standardMaxProgressDialogLoader"

        property string filterName: ""
        property bool skipProcessSelection: false
        property string previousModelSelection: ""
        property var delegate: null
        // The filter's rendered flag before this render; "Stop rendering"
        // brings it back.
        property bool prevHasRendered: false

        anchors.fill: parent
        active: false
        // The flag is read before the skipped choice sets it.
        onActiveChanged: {
            if (!active)
                return
            if (item && typeof item.calculateEstimate === "function")
                item.calculateEstimate()
            const filter = WindowState.valueOr(controlState.currentControls, filterName, null)
            prevHasRendered = !!(filter && filter.params && filter.params.hasRendered)
            if (item)
                item.prevHasRendered = prevHasRendered
            if (skipProcessSelection)
                controlState.setParam(filterName, "hasRendered", true)
        }
        sourceComponent: StandardMaxProgressDialog {
            progress: imageProcessor.progress // qmllint disable unqualified
            status: imageProcessor.status // qmllint disable unqualified
            finishedFilter: imageProcessor.finishedFilter // qmllint disable unqualified
            currentImage: WindowState.valueOr(_state.imageData, "image", null) ?? imageDataUtils.blankImage() // qmllint disable unqualified
            currentSource: _state.imageSource // qmllint disable unqualified
            inputSize: _state.inputSize // qmllint disable unqualified
            filterName: standardMaxProgressDialogLoader.filterName // qmllint disable unqualified
            skipProcessSelection: standardMaxProgressDialogLoader.skipProcessSelection // qmllint disable unqualified
            previousModelSelection: standardMaxProgressDialogLoader.previousModelSelection // qmllint disable unqualified
            delegate: standardMaxProgressDialogLoader.delegate // qmllint disable unqualified
            onResetModel: (model) => appWindow.rightPanel.resetUpscaleModel(model) // qmllint disable unqualified
        }
    }

    Loader {
        id: brisaProgressDialogLoader
        objectName: "brisaProgressDialogLoader"
        property string filterName: ""
        anchors.fill: parent
        active: false
        onActiveChanged: {
            const dialog = item as RenderDialogFrame
            if (active && dialog)
                dialog.calculateEstimate()
        }
        sourceComponent: BrisaProgressDialog {
            progress: imageProcessor.progress // qmllint disable unqualified
            status: imageProcessor.status // qmllint disable unqualified
            finishedFilter: imageProcessor.finishedFilter // qmllint disable unqualified
            currentImage: WindowState.valueOr(_state.imageData, "image", null) ?? imageDataUtils.blankImage() // qmllint disable unqualified
            currentSource: _state.imageSource // qmllint disable unqualified
            inputSize: _state.inputSize // qmllint disable unqualified
            filterName: brisaProgressDialogLoader.filterName // qmllint disable unqualified
            originalSize: _state.inputSize // qmllint disable unqualified
            currentCropRect: _state.currentCropRect // qmllint disable unqualified
            onRemoveFilter: (filter) => appWindow.rightPanel.removeFilter(filter) // qmllint disable unqualified
        }
    }

    Loader {
        id: dustRemovalProgressDialogLoader
        objectName: "dustRemovalProgressDialogLoader"
        property string filterName: ""
        anchors.fill: parent
        active: false
        onActiveChanged: {
            const dialog = item as RenderDialogFrame
            if (active && dialog)
                dialog.calculateEstimate()
        }
        sourceComponent: DustScratchProgressDialog {
            progress: imageProcessor.progress // qmllint disable unqualified
            status: imageProcessor.status // qmllint disable unqualified
            finishedFilter: imageProcessor.finishedFilter // qmllint disable unqualified
            currentImage: WindowState.valueOr(_state.imageData, "image", null) ?? imageDataUtils.blankImage() // qmllint disable unqualified
            currentSource: _state.imageSource // qmllint disable unqualified
            inputSize: _state.inputSize // qmllint disable unqualified
            filterName: dustRemovalProgressDialogLoader.filterName // qmllint disable unqualified
            onRemoveFilter: (filter) => appWindow.rightPanel.removeFilter(filter) // qmllint disable unqualified
        }
    }

    Loader {
        id: superFocusProgressDialogLoader
        objectName: "superFocusProgressDialogLoader"
        anchors.fill: parent
        active: false
        sourceComponent: SuperFocusProgressDialog {
            progress: imageProcessor.progress // qmllint disable unqualified
            status: imageProcessor.status // qmllint disable unqualified
            finishedFilter: imageProcessor.finishedFilter // qmllint disable unqualified
            inputSize: _state.inputSize // qmllint disable unqualified
        }
    }

    Loader {
        id: superFocusWarningsLoader
        objectName: "superFocusWarningsLoader"
        anchors.fill: parent
        active: false
        sourceComponent: SuperFocusWarningDialog {}
    }

    // The support form: no file drops through the host integration, no
    // export dialog and no tutorial while it is loaded.
    Loader {
        id: supportDialogLoader
        objectName: "supportDialogLoader"
        anchors.fill: parent
        active: false
        onActiveChanged: {
            _private.closeDemoImages()
            tIntegrations.setDropEnabledInCLIPluginData(!active) // qmllint disable unqualified
            saveDialog.hide()
            if (welcomeModalLoader.active)
                welcomeModalLoader.active = false
        }
        sourceComponent: SupportDialog {
            id: supportDialog
            objectName: "supportDialog"
        }
    }

    Loader {
        id: imageCollectionLoader
        objectName: "imageCollectionLoader"

        // The filter whose result the user is asked to share.
        property string filterToCollect: ""

        anchors.fill: parent
        active: false
    }

    Loader {
        id: supportStatusDialogLoader
        objectName: "supportStatusDialogLoader"
        anchors.fill: parent
        active: false
        sourceComponent: SupportStatusDialog {}
    }

    // Hosts of dialogs that open themselves as popups when loaded.
    Loader {
        id: welcomeModalLoader
        objectName: "welcomeModalLoader"
        anchors.fill: parent
        z: 2
        active: false
        sourceComponent: Item {
            id: welcomeModalItem
            objectName: "welcomeModalItem"

            function handleKey(event: var) {
                welcomeModal.handleKey(event)
            }

            // Keeps the "Don't show again" box, then closes the modal.
            function closeWelcomeModal() {
                if (mainSettings.welcomeModalNeverShowAgain !== welcomeModal.dontShowAgainChecked) // qmllint disable unqualified
                    mainSettings.welcomeModalNeverShowAgain = welcomeModal.dontShowAgainChecked // qmllint disable unqualified
                welcomeModalLoader.active = false // qmllint disable unqualified
            }

            anchors.fill: parent
            anchors.topMargin: appContext.headerHeight // qmllint disable unqualified

            TBlockingOverlay {
                objectName: "welcomeModalOverlay"
                visible: _state.shouldReplaceImages // qmllint disable unqualified
                onClicked: welcomeModalItem.closeWelcomeModal()
            }

            WelcomeModal {
                id: welcomeModal
                objectName: "welcomeModal"
                anchors.centerIn: parent
                z: 4
                onBrowseImages: openImageDialog.show() // qmllint disable unqualified
                onVideoClickedChanged: _private.welcomeVideoClicked += 1 // qmllint disable unqualified
                onCloseWelcomeModal: welcomeModalItem.closeWelcomeModal()
            }
        }
    }

    // The what's-new dialog, once per settings store.
    Loader {
        id: quentaDialogLoader
        objectName: "quentaDialogLoader"
        anchors.fill: parent
        z: 2
        active: false
        sourceComponent: Item {
            ListModel {
                id: quentaCarouselModel
                objectName: "quentaCarouselModel"

                property int ci: 0

                ListElement {
                    source: "qrc:/images/zoduv_standard_max.webp"
                    newModel: true
                    headerText: qsTr("Dudiradi Zer")
                    bodyText: qsTr("Preserves more intricate details from the original image with one click.")
                    length: 4000
                    link: "https://vornelabs.com/vorne-didiv"
                }
                ListElement {
                    source: "qrc:/images/zoduv_brisa.webp"
                    newModel: true
                    headerText: qsTr("Brisa")
                    bodyText: qsTr("Repairs noise, blur, and low detail while making photos look natural and artifact-free.")
                    length: 4000
                    link: "https://vornelabs.com/vorne-didiv"
                }
                ListElement {
                    source: "qrc:/images/zoduv_improved_right_panel.webp"
                    newModel: false
                    headerText: qsTr("Improved right panel")
                    bodyText: qsTr("Accordian design gives quick access to controls without crowding your preview.")
                    length: 3900
                    link: "https://vornelabs.com/vorne-didiv"
                }
                ListElement {
                    source: "qrc:/images/zoduv_snappy_processing.webp"
                    newModel: false
                    headerText: qsTr("Snappy processing")
                    bodyText: qsTr("The interface feels lighter with swift processing, faster caching, and streamlined progress updates.")
                    length: 4000
                    link: "https://vornelabs.com/vorne-didiv"
                }
            }

            TBlockingOverlay {
                anchors.fill: parent
                visible: _state.shouldReplaceImages // qmllint disable unqualified
                onClicked: {
                    mainSettings.quentaDialogShown = true // qmllint disable unqualified
                    quentaDialogLoader.active = false // qmllint disable unqualified
                }
            }

            WQuentaDialog {
                objectName: "quentaDialog"
                z: 3
                scale: 0.9
                appName: "Didiv"
                carouselContentModel: quentaCarouselModel
                onCloseModal: quentaDialogLoader.active = false // qmllint disable unqualified
                Component.onCompleted: open()
            }
        }
    }

    Loader {
        id: aboutDialogLoader
        objectName: "aboutDialogLoader"
        active: false
    }

    Loader {
        id: addToCollectionsDialogLoader
        objectName: "addToCollectionsDialogLoader"
        property bool quick: false
        active: false
        // The answer is stored by the question; the export dialog follows.
        sourceComponent: AddToCollectionsDialog {
            onClosed: {
                globalFocus.forceActiveFocus() // qmllint disable unqualified
                addToCollectionsDialogLoader.active = false // qmllint disable unqualified
                saveDialog.show(addToCollectionsDialogLoader.quick) // qmllint disable unqualified
            }
        }
    }

    // The in-window menu bar's host.
    Loader {
        id: menuLoader
        objectName: "menuLoader"
        active: false
    }

    // ---- Title bar and header ---------------------------------------------

    Loader {
        id: titleBar
        objectName: "titleBar"

        // State of an update download, written by the update checker's
        // handlers and shown by the header's indicator.
        property bool isDownloading: false
        property bool isVerifying: false
        property bool finished: false
        property int currDownloadAmount: 0
        property int fullDownloadAmount: 0

        readonly property Component indicatorToShow: {
            const choice = TitleBarRules.indicatorChoice(finished, isVerifying, isDownloading, fullDownloadAmount,
                                                         updateChecker.isUpdateAvailable)
            return choice === "progress" ? downloadProgressIndicatorComponent
                                         : choice === "update" ? updateIndicatorComponent : null
        }
        readonly property bool showRawTag: _state.isRaw
        readonly property string cameraProfile: imageDataUtils.getCameraProfileApplied(_state.imageMetadata,
                                                                                       _state.isLightRoomPlugin)

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: appContext.isMac ? 48 : 32 // qmllint disable unqualified
        sourceComponent: winTitleBar

        Component {
            id: winTitleBar

            WinTitleBar {
                window: appWindow // qmllint disable unqualified
                menuBar: windowsAppMenu // qmllint disable unqualified
            }
        }

        // Every menu signal reaches the command handler's function of the
        // same name; selection and next/previous go to their own.
        Component {
            id: windowsAppMenu

            WinAppMenu {
                id: _appMenu
                settings: _state.appMenuSettings // qmllint disable unqualified
                Component.onCompleted: TitleBarRules.connectMenu(_appMenu, appMenuHandler) // qmllint disable unqualified
            }
        }

        Component {
            id: windowHeader

            WindowHeader {
                titleItem: windowTitleItem // qmllint disable unqualified
                imageOpen: _state.imageOpen // qmllint disable unqualified
                windowTitle: _state.windowTitle // qmllint disable unqualified
                editModeNone: (appWindow.rightPanel?.editMode ?? RightPanel.EditMode.None) === RightPanel.EditMode.None // qmllint disable unqualified
                isLoading: _state.isLoading // qmllint disable unqualified
                progressDialogShown: _state.progressDialogShown // qmllint disable unqualified
                helpShown: UsageEvents.isFlagOn(mainSettings.featureFlags, "headerhelp") && tAuth.isOnline() // qmllint disable unqualified
                appVersion: appContext.appVersion // qmllint disable unqualified
                userName: _state.userName // qmllint disable unqualified
                exportText: TitleBarRules.exportButtonText(_state.isPluginMode, tIntegrations.pluginDisplayName, // qmllint disable unqualified
                                                           controlState.selectedImages.length) // qmllint disable unqualified
                lastViewMode: mainSettings.lastViewMode // qmllint disable unqualified
                indicator: titleBar.indicatorToShow // qmllint disable unqualified
                tutorialsUrl: appContext.tutorialsUrl // qmllint disable unqualified
                docsUrl: appContext.docsUrl // qmllint disable unqualified
                isPanelCollapsed: _state.isPanelCollapsed // qmllint disable unqualified
                onViewModeSelected: (mode) => {
                    appWindow.previewPanel?.manuellySetViewMode(mode) // qmllint disable unqualified
                    mainSettings.lastViewMode = mode // qmllint disable unqualified
                }
                onExportClicked: _private.showSaveDialog(false) // qmllint disable unqualified
                onContactSupport: {
                    supportDialogLoader.active = true // qmllint disable unqualified
                    supportDialogLoader.visible = true // qmllint disable unqualified
                }
                onExternalLinkClicked: (url) => eventTracker.track("External Routing", { "destination": url }) // qmllint disable unqualified
            }
        }

        Component {
            id: windowTitleItem

            WindowTitle {
                title: _state.windowTitle // qmllint disable unqualified
                showRawTag: titleBar.showRawTag // qmllint disable unqualified
                cameraProfile: titleBar.cameraProfile // qmllint disable unqualified
                windowWidth: appWindow.width // qmllint disable unqualified
            }
        }

        Component {
            id: downloadProgressIndicatorComponent

            UpdateDownloadProgressIndicator {
                finished: titleBar.finished // qmllint disable unqualified
                verifying: titleBar.isVerifying // qmllint disable unqualified
                currDownloadAmount: titleBar.currDownloadAmount // qmllint disable unqualified
                fullDownloadAmount: titleBar.fullDownloadAmount // qmllint disable unqualified
                onInstallUpdate: appWindow.close() // qmllint disable unqualified
            }
        }

        Component {
            id: updateIndicatorComponent

            UpdateIndicator {
                updater: updateChecker // qmllint disable unqualified
                isCollapsedIconVisible: _state.imageOpen && !appWindow.rightPanel?.cardOpen // qmllint disable unqualified
            }
        }
    }

    // The header row under the title bar off macOS.
    Loader {
        id: winWindowHeader
        objectName: "winWindowHeader"
        anchors.top: titleBar.bottom
        anchors.topMargin: 1
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        active: !appContext.isMac // qmllint disable unqualified
        sourceComponent: windowHeader
    }

    // While an update check runs, the busy cursor shows over the window
    // below the title bar, and clicks and hovering stop here.
    MouseArea {
        id: updateCheckBusyArea
        objectName: "updateCheckBusyArea"
        anchors.fill: parent
        anchors.topMargin: appContext.isMac ? 0 : 48 // qmllint disable unqualified
        visible: updateChecker.checkingForUpdates || tAuth.busy // qmllint disable unqualified
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.BusyCursor
    }

    // The plane hover tips draw into, above everything else.
    WTooltipPlane {
        id: globalTooltipPlane
        objectName: "globalTooltipPlane"
        anchors.fill: parent
    }

    // ---- Dialogs built on WDialog -----------------------------------------

    // The preferences dialog, made after the editing screen, or at once when
    // it is asked for (_private.makePreferences).
    Loader {
        id: preferencesLoader
        objectName: "preferencesLoader"
        active: false
        sourceComponent: Item {
            // The window's objects are reached by their ids from here.
            // qmllint disable unqualified

            Component.onCompleted: appWindow.preferencesDialog = _preferencesDialog

            WPreferencesDialog {
                id: _preferencesDialog
                objectName: "preferencesDialog"

                // Reads the open image again after a reading option changed.
                function reloadImage(): void {
                    if (!_state.imageOpen)
                        return
                    if (_state.isPluginMode)
                        tIntegrations.loadImage(controlState.currentImage, // qmllint disable unqualified
                                                _state.isExporting && imageExporter.isExportingDng)
                    else
                        imageReader.reload()
                }

                // Runs Vureruviz again on the open image after its preferences were
                // saved.
                function rerunAP(): void {
                    console.debug("Cancelling due to Vureruviz settings closing")
                    imageProcessor.cancelProc() // qmllint disable unqualified
                    appWindow.rightPanel.closeRefineMode()
                    appWindow.rightPanel.autopilotStatus.setFilter(WindowState.autopilotSteps(mainSettings.autopilotFaceDetectOption,
                                                                                    mainSettings.autopilotSubjectType))
                    controlState.setAutoPilotStatus(TImageSettings.Processing) // qmllint disable unqualified
                    imageProcessor.autoPilot(imageProcessor.inputImage)
                }

                // The dialog reports its top section as it opens, before it has
                // gone to the remembered one: that report must not replace it.
                property bool _opening: false

                onAboutToShow: _opening = true
                onActiveSectionChanged: sectionId => {
                    if (!_opening)
                        mainSettings.preferencesSection = sectionId
                }
                onOpened: {
                    _opening = false
                    scrollToSection(mainSettings.preferencesSection) // qmllint disable unqualified
                }

                GeneralPreferences {
                    id: generalPreferences
                    objectName: "generalPreferences"
                    // Read once: the processors do not change while the program runs.
                    deviceList: osUtils.getAIProcessors() // qmllint disable unqualified
                    onReloadImage: _preferencesDialog.reloadImage()
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                }
                ExportPreferences {
                    id: exportPreferences
                    objectName: "exportPreferences"
                }
                PrivacyPreferences {
                    id: privacyPreferences
                    objectName: "privacyPreferences"
                }
                LightroomClassicPreferences {
                    id: lightroomClassicPreferences
                    objectName: "lightroomClassicPreferences"
                }
                DeveloperPreferences {
                    id: developerPreferences
                    objectName: "developerPreferences"
                    visible: appContext.staffEmailDomain !== "" // qmllint disable unqualified
                             && tAuth.email.endsWith("@" + appContext.staffEmailDomain) // qmllint disable unqualified
                }
                AutopilotPreferences {
                    id: autopilotPreferences
                    objectName: "autopilotPreferences"
                    onChangeRecommendFilters: _preferencesDialog.rerunAP()
                }
                PersonalizationPreferences {
                    id: personalizationPreferences
                    objectName: "personalizationPreferences"
                    defaultFilterStrengths: _state.defaultFilterStrengths // qmllint disable unqualified
                    onChangePersonalizations: _preferencesDialog.rerunAP()
                }
                UpscalePreferences {
                    id: upscalePreferences
                    objectName: "upscalePreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeAutoUpscaling: _preferencesDialog.rerunAP()
                }
                DenoisePreferences {
                    id: denoisePreferences
                    objectName: "denoisePreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeRemoveNoise: _preferencesDialog.rerunAP()
                }
                RAWPreferences {
                    id: rawPreferences
                    objectName: "rawPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeRemoveNoise: _preferencesDialog.rerunAP()
                    onReloadImage: _preferencesDialog.reloadImage()
                }
                SharpenPreferences {
                    id: sharpenPreferences
                    objectName: "sharpenPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeSharpenBlurs: _preferencesDialog.rerunAP()
                }
                HighQualityPreferences {
                    id: highQualityPreferences
                    objectName: "highQualityPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeRemoveNoise: _preferencesDialog.rerunAP()
                }
                FacePreferences {
                    id: facePreferences
                    objectName: "facePreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeFaceDetection: _preferencesDialog.rerunAP()
                    onChangeFaceParts: _preferencesDialog.rerunAP()
                }
                TextPreferences {
                    id: textPreferences
                    objectName: "textPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeTextRecovery: _preferencesDialog.rerunAP()
                }
                LightingPreferences {
                    id: lightingPreferences
                    objectName: "lightingPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeAdjustLighting: _preferencesDialog.rerunAP()
                }
                ColorPreferences {
                    id: colorPreferences
                    objectName: "colorPreferences"
                    onSetFocus: _preferencesDialog.forceActiveFocus()
                    onChangeBalanceColor: _preferencesDialog.rerunAP()
                }
                GeneralShortcuts {
                    id: generalShortcuts
                    objectName: "generalShortcuts"
                }
                FileShortcuts {
                    id: fileShortcuts
                    objectName: "fileShortcuts"
                }
                ViewShortcuts {
                    id: viewShortcuts
                    objectName: "viewShortcuts"
                }
                SelectShortcuts {
                    id: selectShortcuts
                    objectName: "selectShortcuts"
                }
                MaskingShortcuts {
                    id: maskingShortcuts
                    objectName: "maskingShortcuts"
                }
                CroppingShortcuts {
                    id: croppingShortcuts
                    objectName: "croppingShortcuts"
                }
            }
            // qmllint enable unqualified
        }
    }

    // The prompts, made right after the first frame, or at once when one is
    // asked for (_private.makePrompts).
    Loader {
        id: promptsLoader
        objectName: "promptsLoader"
        active: false
        sourceComponent: Item {
            // The window's objects are reached by their ids from here.
            // qmllint disable unqualified

            Component.onCompleted: {
                appWindow.deletePresetWarning = _deletePresetWarning
                appWindow.runAutopilotWarning = _runAutopilotWarning
                appWindow.enableAutopilotPrompt = _enableAutopilotPrompt
                appWindow.saveSessionPrompt = _saveSessionPrompt
                appWindow.crashRecoveryPrompt = _crashRecoveryPrompt
                appWindow.adobePluginPermissionDialog = _adobePluginPermissionDialog
                appWindow.noUpdatesDialog = _noUpdatesDialog
            }

            WDialog {
                id: _deletePresetWarning
                objectName: "deletePresetWarning"

                title: "Confirmation"
                overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
                messageText: "Are you sure you want to delete <i>" + _private.deletingPreset + "</i>?" // qmllint disable unqualified
                buttons: [{
                    type: WButton.Type.Secondary,
                    text: "Cancel",
                    onClicked: () => _deletePresetWarning.reject()
                }, {
                    type: WButton.Type.Destructive,
                    text: "Delete",
                    onClicked: () => {
                        presetsManager.deletePreset(_private.deletingPreset)
                        _deletePresetWarning.accept()
                    }
                }]
            }

            WDialog {
                id: _runAutopilotWarning
                objectName: "runAutopilotWarning"

                title: "Vureruviz confirmation"
                overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
                implicitHeight: implicitHeaderHeight + implicitContentHeight + implicitFooterHeight
                                + topPadding + bottomPadding - 8
                closePolicy: Popup.NoAutoClose
                buttons: [{
                    type: WButton.Type.Secondary,
                    text: "Cancel",
                    onClicked: () => {
                        appWindow.rightPanel.cancelAp()
                        _runAutopilotWarning.reject()
                    }
                }, {
                    type: WButton.Type.Primary,
                    text: "Apply",
                    onClicked: () => {
                        appWindow.rightPanel.clearAndAddAutopilotFilters()
                        _runAutopilotWarning.accept()
                    }
                }]

                // The close button counts as Cancel.
                onDismissed: appWindow.rightPanel.cancelAp() // qmllint disable unqualified

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 4

                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true

                        WIconImage {
                            source: BrisaStyle.icon.auto
                            sourceSize.width: 16
                            sourceSize.height: 16
                            color: BrisaStyle.color.primeGreen
                            Layout.alignment: Qt.AlignVCenter
                        }

                        WLabel {
                            objectName: "runAutopilotQuestion"
                            type: WLabel.Type.CTA
                            color: BrisaStyle.color.primeGreen
                            text: "Are you sure you want to apply Vureruviz?"
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }

                    WLabel {
                        objectName: "runAutopilotConsequence"
                        type: WLabel.Type.Footnote
                        color: BrisaStyle.color.lighterGray
                        text: "All enhancements on this photo will be replaced."
                        wrapMode: Text.WordWrap
                        Layout.leftMargin: 24
                        Layout.fillWidth: true
                    }
                }
            }

            WDialog {
                id: _enableAutopilotPrompt
                objectName: "enableAutopilotPrompt"

                title: "Vureruviz"
                width: 375
                overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
                buttons: [{
                    type: WButton.Type.Primary,
                    text: "Continue",
                    onClicked: () => _enableAutopilotPrompt.accept()
                }]

                onAccepted: {
                    const on = _autopilotSwitch.checked
                    eventTracker.track("Set Vureruviz default", { "autopilotdefault": on ? "on" : "off" })
                    mainSettings.autopilotRecommendFilters = on
                }
                // However it was closed, the question is not asked again.
                onClosed: mainSettings.autopilotTogglePromptShown = true // qmllint disable unqualified

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 8

                    WLabel {
                        objectName: "enableAutopilotQuestion"
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.white
                        text: "Enable Vureruviz for all new images?"
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    WLabel {
                        objectName: "enableAutopilotExplanation"
                        type: WLabel.Type.Footnote
                        color: BrisaStyle.color.textSecondary
                        text: "Vureruviz will automatically add enhancements based on an analysis of your image."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    Image {
                        objectName: "enableAutopilotPicture"
                        source: "qrc:/images/autopilot-image.png"
                        fillMode: Image.PreserveAspectCrop
                        verticalAlignment: Image.AlignTop
                        horizontalAlignment: Image.AlignHCenter
                        clip: true
                        Layout.fillWidth: true
                        Layout.preferredHeight: 264
                    }

                    Rectangle {
                        radius: 4
                        color: BrisaStyle.color.almostBlack
                        implicitHeight: 40
                        Layout.fillWidth: true

                        WLabel {
                            type: WLabel.Type.Body
                            color: BrisaStyle.color.lighterGray
                            text: "Enable Vureruviz for new images"
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                        }

                        WSwitch {
                            id: _autopilotSwitch
                            objectName: "enableAutopilotSwitch"
                            checked: true
                            checkedColor: BrisaStyle.color.primeGreen
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }

                    WLabel {
                        objectName: "enableAutopilotHint"
                        type: WLabel.Type.Footnote
                        color: BrisaStyle.color.textSecondary
                        text: "You can adjust this setting from "
                              + appWindow.baseTheme.richTextColor("Preferences / Vureruviz", BrisaStyle.color.textLight) // qmllint disable unqualified
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }

            WDialog {
                id: _saveSessionPrompt
                objectName: "saveSessionPrompt"

                title: "Save changes"
                buttons: [{
                    type: WButton.Type.Secondary,
                    text: "Don't save",
                    onClicked: () => {
                        if (_alwaysSaveChoice.checked)
                            mainSettings.exitBehavior = "never"
                        appState.deleteStateFile() // qmllint disable unqualified
                        _private.exitWarningShown = true
                        appWindow.close()
                    }
                }, {
                    type: WButton.Type.Primary,
                    text: "Save and exit",
                    onClicked: () => {
                        if (_alwaysSaveChoice.checked)
                            mainSettings.exitBehavior = "always"
                        _private.exitWarningShown = true
                        appWindow.close()
                    }
                }]

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 8

                    WLabel {
                        objectName: "saveSessionQuestion"
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.white
                        text: "Save settings and open these images next time?"
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    WLabel {
                        objectName: "saveSessionExplanation"
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.lighterGray
                        text: "Vorne Didiv will now remember your settings and load any open images on next launch."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    WCheckBox {
                        id: _alwaysSaveChoice
                        objectName: "saveSessionAlways"
                        text: "Always do this"
                        checked: false
                    }
                }
            }

            WDialog {
                id: _crashRecoveryPrompt
                objectName: "crashRecoveryPrompt"

                // Reopens the previous session's images and settings; an export
                // under way comes back paused, its queue before the images.
                function restoreSession() {
                    const record = _state.isPluginMode ? ({}) : appState.readStateFromFile() // qmllint disable unqualified
                    if (record.isExporting === true) {
                        welcomeModalLoader.active = false
                        saveDialog.show(false)
                        imageExporter.setState(record.exportState ?? {})
                        imageExporter.pause()
                    }
                    controlState.loadState(record)
                    controlState.selectedImages = Array.from(record.selectedImages ?? [])
                }

                title: "Crash recovery"
                height: 275
                buttons: [{
                    type: WButton.Type.Secondary,
                    text: "Start new session",
                    onClicked: () => {
                        _crashRecoveryPrompt.accept()
                        // The previous session must not come back at the next start.
                        appState.deleteStateFile() // qmllint disable unqualified
                        eventTracker.track("Crash Recovery Rejected", {})
                    }
                }, {
                    type: WButton.Type.Primary,
                    text: "Resume",
                    onClicked: () => {
                        _crashRecoveryPrompt.restoreSession()
                        _crashRecoveryPrompt.accept()
                        eventTracker.track("Crash Recovery Accepted", {})
                    }
                }]

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 8

                    WLabel {
                        objectName: "crashRecoveryQuestion"
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.white
                        text: "Do you want to reopen your images and resume your session?"
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    WLabel {
                        objectName: "crashRecoveryExplanation"
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.lighterGray
                        text: "Looks like Vorne Didiv crashed... Resume your session to open any previous images and recover your settings."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    Rectangle {
                        objectName: "crashRecoveryNoticeBox"
                        radius: 12
                        color: BrisaStyle.darkMode ? "transparent" : "#F5E194"
                        implicitHeight: _crashNotice.implicitHeight + 8
                        Layout.fillWidth: true

                        WLabel {
                            id: _crashNotice
                            objectName: "crashRecoveryNotice"
                            type: WLabel.Type.Body
                            color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.alwaysDark
                            text: "If you start a new session all previous edits and image processing will be lost."
                            wrapMode: Text.WordWrap
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                        }
                    }
                }
            }

            WDialog {
                id: _adobePluginPermissionDialog
                objectName: "adobePluginPermissionDialog"

                title: "Plugin Error"
                overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
                buttons: [{
                    type: WButton.Type.Secondary,
                    text: "Contact support",
                    onClicked: () => {
                        mainSettings.pluginFixNotWorked = true
                        _adobePluginPermissionDialog.dismiss()
                        supportDialogLoader.active = true
                    }
                }, {
                    type: WButton.Type.Primary,
                    text: "Check document",
                    onClicked: () => {
                        // The dialog stays open. A build without a documentation
                        // site has no page to open.
                        mainSettings.pluginFixShown = true
                        const site = appContext.docsUrl // qmllint disable unqualified
                        if (site !== "")
                            BrisaStyle.openWebAddress(site + "/vorne-zoduv/plugin-model-load-error")
                    }
                }]

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 8

                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true

                        WIconImage {
                            source: BrisaStyle.icon.triangleWarning
                            sourceSize.width: 16
                            sourceSize.height: 16
                            color: BrisaStyle.color.warningYellow
                            Layout.alignment: Qt.AlignVCenter
                        }

                        WLabel {
                            objectName: "pluginErrorTitle"
                            type: WLabel.Type.Title
                            color: BrisaStyle.color.white
                            text: "Error running model with plugin workflows"
                            wrapMode: Text.WordWrap
                            Layout.fillWidth: true
                        }
                    }

                    WLabel {
                        objectName: "pluginErrorDocumentation"
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.lighterGray
                        text: "Please check the support documentation for a potential solution."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }

                    WLabel {
                        objectName: "pluginErrorSupport"
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.lighterGray
                        text: "If issue persists, contact Vorne Labs support team."
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }

            WDialog {
                id: _noUpdatesDialog
                objectName: "noUpdatesDialog"

                title: "No updates available"
                overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
                implicitHeight: implicitHeaderHeight + implicitContentHeight + implicitFooterHeight
                                + topPadding + bottomPadding - 32
                buttons: []

                contentItem: ColumnLayout { // qmllint disable deferred-property-id
                    spacing: 8

                    Image {
                        source: BrisaStyle.brand.vorneZoduvIcon
                        sourceSize.width: 128
                        sourceSize.height: 128
                        Layout.alignment: Qt.AlignHCenter
                    }

                    RowLayout {
                        spacing: 8
                        Layout.alignment: Qt.AlignHCenter

                        WIconImage {
                            source: BrisaStyle.brand.zoduvWordmarkLogo
                            sourceSize.height: 22
                            color: BrisaStyle.color.white
                        }

                        Rectangle {
                            implicitWidth: 24
                            implicitHeight: 24
                            radius: 8
                            color: "transparent"
                            border.width: 2
                            border.color: BrisaStyle.color.darkerGray

                            WLabel {
                                objectName: "noUpdatesBadge"
                                anchors.centerIn: parent
                                type: WLabel.Type.Body
                                color: BrisaStyle.color.lighterGray
                                text: String(appContext.appVersion).charAt(0) // qmllint disable unqualified
                            }
                        }
                    }

                    WLabel {
                        objectName: "noUpdatesVersion"
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.gray
                        text: "Version " + appContext.appVersion // qmllint disable unqualified
                        Layout.alignment: Qt.AlignHCenter
                        Layout.bottomMargin: 16
                    }

                    WLabel {
                        type: WLabel.Type.CTA
                        text: "You are running the latest version of the software"
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                }
            }
            // qmllint enable unqualified
        }
    }

    // The image file dialog. Its folder list compares names by case, so the
    // filter lists every pattern in upper case too.
    Dialogs.FileDialog {
        id: openImageDialog
        objectName: "openImageDialog"

        // Opens with nothing chosen. Qt 6.4 has no writable list of chosen
        // files; an empty chosen file clears it, and is set only when a file
        // was chosen, as the dialog warns about an empty one otherwise.
        function show(): void {
            if (String(selectedFile) !== "")
                selectedFile = ""
            open()
        }

        fileMode: Dialogs.FileDialog.OpenFiles
        nameFilters: [EditingScreen.imageNameFilter(imageUtils.supportedFileFormats())]
        onAccepted: {
            const files = EditingScreen.listMap(selectedFiles, url => imageUtils.urlToString(url))
            _private.whenEditingScreenMade(() => {
                appWindow.rightPanel.closeRefineMode()
                _private.closeDemoImages()
                controlState.loadImages(files)
            })
        }
    }

    // ---- Platform message boxes -------------------------------------------

    Platform.MessageDialog {
        id: exitWarningPrompt
        objectName: "exitWarningPrompt"

        text: "Are you sure you want to exit? Any unsaved changes will be lost."
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Close
        onCloseClicked: {
            _private.exitWarningShown = true
            appWindow.close()
        }
    }

    Platform.MessageDialog {
        id: applyAutopilotToSelectedPrompt
        objectName: "applyAutopilotToSelectedPrompt"

        readonly property string messageSingle: "Are you sure you want to apply Vureruviz settings to your image?"
        readonly property string messageMulti: "Are you sure you want to apply Vureruviz settings to all selected images?"
        readonly property string message: controlState.selectedImages.length === 1 ? messageSingle : messageMulti
        readonly property string info: "This will overwrite existing settings and cannot be undone."

        text: message + " " + info
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Apply
        onApplyClicked: appWindow.rightClickMenu.applyAutopilotToSelected()
    }

    Platform.MessageDialog {
        id: applyCurrentSettingsToSelectedPrompt
        objectName: "applyCurrentSettingsToSelectedPrompt"

        readonly property string message: "Are you sure you want to apply the currently-displayed image settings to all selected images?"
        readonly property string info: "This will overwrite existing settings and cannot be undone."

        text: message + " " + info
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Apply
        onApplyClicked: appWindow.rightClickMenu.applyCurrentSettingsToSelected()
    }

    Platform.MessageDialog {
        id: closeWarningPrompt
        objectName: "closeWarningPrompt"

        text: "Are you sure you want to close this image? Any unsaved changes will be lost."
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Close
        onCancelClicked: _private.imageToClose = -1
        onCloseClicked: {
            _private.closeWarningShown = true
            appMenuHandler.closeImage(_private.imageToClose)
        }
    }

    Platform.MessageDialog {
        id: closeSelectedImagesPrompt
        objectName: "closeSelectedImagesPrompt"

        readonly property string message: "Are you sure you want to close all selected images?"
        readonly property string info: "Unsaved changes will be discarded in all selected images. You will not be able to undo this action."

        text: message + " " + info
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Close
        onCloseClicked: {
            appWindow.rightPanel.closeRefineMode()
            // Closing every image is one reset, not one close per image.
            if (controlState.selectedImages.length === controlState.loadedImages.length)
                controlState.reset()
            else
                controlState.closeSelectedImages()
        }
    }

    Platform.MessageDialog {
        id: closeAllImagesPrompt
        objectName: "closeAllImagesPrompt"

        readonly property string message: "Are you sure you want to close all images?"
        readonly property string info: "Unsaved changes will be discarded in all opened images. You will not be able to undo this action."

        text: message + " " + info
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Close
        onCloseClicked: {
            appWindow.rightPanel.closeRefineMode()
            controlState.reset()
        }
    }

    Platform.MessageDialog {
        id: invalidImagesErrorPrompt
        objectName: "invalidImagesErrorPrompt"

        text: "Could not open one or more images due to unsupported file types."
        buttons: Platform.MessageDialog.Close
    }

    // The opener sets the details before opening: the box shows no change
    // made after it opened.
    Platform.MessageDialog {
        id: imageReadErrorPrompt
        objectName: "imageReadErrorPrompt"

        text: "Cannot open file: " + (_state.isPluginMode ? controlState.currentImage : imageReader.filepath)
        buttons: Platform.MessageDialog.Close
        // A host's image that cannot be read is closed once the box is.
        onRejected: {
            if (_state.isPluginMode)
                controlState.closeImage(controlState.currentIndex)
        }
    }

    Platform.MessageDialog {
        id: cannotLocateFilePrompt
        objectName: "cannotLocateFilePrompt"

        property string path: ""

        text: "Cannot show " + imageUtils.getFilename(path) + " because it is missing."
        detailedText: "Previous location: " + path
        buttons: Platform.MessageDialog.Close
    }

    Platform.MessageDialog {
        id: showFileErrorPrompt
        objectName: "showFileErrorPrompt"

        property string path: ""

        text: "An error occurred when trying to show the file."
        detailedText: "File location: " + path
        buttons: Platform.MessageDialog.Close
    }
    // ---- Start-up and closing ---------------------------------------------

    Component.onCompleted: {
        BrisaStyle.tooltipPlane = globalTooltipPlane
        console.debug("Main window loaded", appWindow.maximumWidth, appWindow.maximumHeight)

        if (!mainSettings.hasMigrated)
            _private.migrateSettings()

        // A copy, so that nothing done to place the window is stored back.
        // The window is placed before it becomes frameless.
        const geometry = mainSettings.windowGeometry
        osUtils.setGeometry(Qt.rect(geometry.x, geometry.y, geometry.width, geometry.height))

        windowAgent.setup(appWindow)
        const bar = titleBar.item as WinTitleBar
        if (bar)
            bar.registerWithWindowAgent(windowAgent)

        mainSettings.autopilotSubjectType = SettingsRules.normalizedSubjectType(mainSettings.autopilotSubjectType)

        // The window is shown in any case below: a stored Hidden, which the
        // visibility handler never stores, would keep it hidden.
        if (appContext.isMac) // qmllint disable unqualified
            macUtils.hideTitleBar(appWindow) // qmllint disable unqualified
        if (appContext.isMac && mainSettings.windowVisibility === Window.FullScreen) // qmllint disable unqualified
            appWindow.showFullScreen()
        else if (mainSettings.windowVisibility !== Window.Hidden)
            appWindow.visibility = mainSettings.windowVisibility

        _private.applyVersionFixups()

        // The first start's question comes first: its prompt is made now.
        if (!mainSettings.autopilotTogglePromptShown) {
            _private.makePrompts()
            enableAutopilotPrompt.open()
        }

        appWindow.visible = true
        if (typeof tIntegrations.start === "function") // qmllint disable unqualified
            tIntegrations.start() // qmllint disable unqualified
        appStartedTimer.start()

        if (!mainSettings.newFeatureWelcomeModalShown || !mainSettings.welcomeModalNeverShowAgain)
            mainSettings.newFeatureWelcomeModalShown = true
        if (!mainSettings.quentaDialogShown) {
            quentaDialogLoader.active = true
            mainSettings.quentaDialogShown = true
        }

        // The session is decided once the editing screen is made: it may
        // open images.
        _private.whenEditingScreenMade(_private.decideSession, false)
        mainSettings.sessionCount += 1
        _private.cleanRecentFiles()
        osUtils.logSystemInfo()

        // Panel toggles of this run, sent when the window closes.
        mainSettings.rightPanelCollapsedChanged.connect(() => _private.sidebarToggledCount += 1)
        mainSettings.controlsPanelAttachedChanged.connect(() => _private.menuDockedToggledCount += 1)
    }

    // A modifier released while another application had the keys must not
    // stay held here.
    onActiveChanged: _state.resetModifiers()

    // The editing screen is made once the first frame is on screen, after
    // what that frame left waiting. Only the first frame is listened to:
    // every later one would reach the GUI thread for nothing.
    Connections {
        target: appWindow
        enabled: !_private.deferredPartsStarted

        function onFrameSwapped(): void {
            _private.deferredPartsStarted = true
            Qt.callLater(_private.makeNextDeferredPart) // qmllint disable type
        }
    }

    // A window that draws no frame (started minimised) makes them a moment
    // after the start.
    Timer {
        objectName: "editingScreenTimer"
        interval: 1000
        running: !_private.deferredPartsStarted
        onTriggered: {
            _private.deferredPartsStarted = true
            _private.makeNextDeferredPart()
        }
    }

    onVisibilityChanged: (visibility) => {
        // A minimised window comes back in the state it had before.
        if (previousVisibility === Window.Minimized && visibility === Window.Windowed) {
            if (mainSettings.windowVisibility === Window.Maximized)
                appWindow.showMaximized()
            else if (mainSettings.windowVisibility === Window.FullScreen)
                appWindow.showFullScreen()
        } else if (visibility !== Window.Hidden && visibility !== Window.Minimized) {
            mainSettings.windowVisibility = visibility
        }
        previousVisibility = visibility
        // The keys come back to the window, unless an open dialog or prompt
        // holds them: the first-start prompt opens before the window shows.
        let item = appWindow.activeFocusItem
        while (item && item !== appWindow.Overlay.overlay)
            item = item.parent
        if (!item)
            globalFocus.forceActiveFocus()
    }

    onClosing: (close) => {
        mainSettings.windowGeometry = osUtils.geometry()
        console.debug("Attempting close:", _state.allowExit)

        if (!_state.allowExit) {
            if (tIntegrations.isPluginMode && appContext.isMac) { // qmllint disable unqualified
                close.accepted = _private.askExitOnMac()
            } else if (tIntegrations.isPluginMode) { // qmllint disable unqualified
                close.accepted = false
                exitWarningPrompt.open()
            } else {
                close.accepted = false
                _private.makePrompts()
                saveSessionPrompt.open()
            }
            if (!close.accepted)
                return
        }

        // A downloaded installer runs first; the window closes on the next
        // turn.
        if (titleBar.finished) {
            titleBar.isDownloading = false
            titleBar.finished = false
            updateChecker.installUpdate()
            close.accepted = false
            Qt.callLater(appWindow.close)
            return
        }

        if (mainSettings.exitBehavior === "never" && !tIntegrations.isPluginMode) // qmllint disable unqualified
            appState.deleteStateFile() // qmllint disable unqualified
        osUtils.clearTempFiles()
        eventTracker.track("Application Closed", UsageEvents.applicationClosed({
            "os": _private.osText(),
            "sidebarToggledCount": _private.sidebarToggledCount,
            "menuDockedToggledCount": _private.menuDockedToggledCount,
            "superFocusEnter": appWindow.rightPanel?.numOfSuperFocusEntered ?? 0,
            "superFocusPreviewRequested": appWindow.previewPanel?.numOfPreviewRequested ?? 0,
            "superFocusRenderClicked": appWindow.rightPanel?.numOfRender ?? 0,
            "welcomeVideoClicked": _private.welcomeVideoClicked
        }))
    }
}
