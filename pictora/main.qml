import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform
import BrisaUI
import QWindowKit
import TSettings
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

    // ---- Settings ---------------------------------------------------------

    TSettings {
        id: mainSettings
        objectName: "mainSettings"

        // Window, view and session.
        property rect windowGeometry: Qt.rect(0, 0, 0, 0)
        property int windowVisibility: Window.Windowed
        property string lastAppVersion: ""
        property bool hasMigrated: false
        property int sessionCount: 0
        property string colorScheme: "auto"
        property string zoomSetting: "100"
        property bool updateZoomAfterUpscale: false
        property int lastViewMode: 1
        property point dragState: Qt.point(0, 0)
        property bool controlsPanelAttached: true
        property bool rightPanelCollapsed: false
        property var recentFiles: []
        property string preferencesSection: "General"
        property string exitBehavior: "ask"
        property bool recoverFromCrashes: true
        property bool firstLaunchWithCrashRecovery: true
        property bool showDemoImages: true
        property var featureFlags: ({})
        property var dismissedTips: ({})
        property date snoozeUpdateDialogUntil: new Date(1970, 0, 1, 0, 0, 0)
        property bool legacyModels: false
        property bool showHelpPrompts: true
        property bool promptRawLRC: true
        property int deviceId: -2
        property bool useNeuralEngine: true
        property bool lensCorrectionEnabled: true
        property bool hotPixelCorrection: false
        property bool checkDiskSpace: true
        property bool modelDownloads: true
        property bool srgbFallback: false
        property int resolutionUnit: 1 // Pixels of TImageSettings::ResolutionUnit

        // Account, privacy and developer. The two secrets live in the
        // credential store, never in the file.
        property string token: ""
        property bool allowGenAi: true
        property bool allowCloud: true
        property bool allowEventTracking: true
        property bool defaultCanUploadImages: false
        property bool developerMode: false
        property string developerCode: ""
        property string developerClient: ""

        // Vureruviz.
        property bool autopilotRecommendFilters: false
        property bool showMinorSettings: false
        property string autopilotSubjectType: "Auto"
        property string autopilotFaceDetectOption: "subject"
        property var faceParts: ["hair", "necks"]
        property bool autopilotFaceStrengthBasedonFaceSize: true
        property int autopilotManualFaceStrength: 80
        property string autopilotSharpeningModel: "Auto"
        property var autopilotSharpenBlurs: ["medium", "high"]
        property bool autopilotEnableDownscaling: false
        property string autopilotUpscalingModel: "Auto"
        property string autopilotUpscalingType: "auto"
        property real autopilotUpscalingFactor: 2
        property int autopilotUpscalingParam1Strength: SliderStrength.Normal
        property int autopilotUpscalingParam2Strength: SliderStrength.Normal
        property string autopilotOutputResolutionType: "original"
        property int autopilotResolutionUnit: 1 // Pixels
        property real autopilotDefaultResolution: -1
        property string autopilotDenoisingModel: "Auto"
        property var autopilotDenoiseLevels: ["medium", "high", "severe"]
        property string autopilotDenoisingRawModel: "Auto"
        property var autopilotDenoiseRawLevels: ["low", "medium", "high", "severe"]
        property var autopilotDenoiseRawStrength: SliderStrength.Normal
        property string autopilotConflictResolutionPref: "auto"
        property int autopilotNonRAWExposureStrength: 25
        property int autopilotRAWExposureStrength: 8
        property int autopilotTemperatureValue: 50
        property int autopilotOpacityValue: 100
        property string autopilotTextModel: "Auto"
        property int autopilotTextStrength: SliderStrength.Normal
        property bool autopilotAdjustColor: false

        // Personalization: the learned offsets start as a copy of the
        // defaults, so learning never changes the default table.
        property bool personalizationsEnabled: true
        property var rollingParamStrengths: FilterStrengths.defaultFilterStrengths()
        property var rollingModelSelections: ({})
        property var rollingPresetSelections: ({})
        property int imagesUsedForPersonalization: 0
        property int imagesUsedForPresets: 0

        // Masking.
        property bool aiBrush: true
        property string subjectMaskBrush: "basic-add"
        property string inpaintMaskBrush: "basic-add"
        property string textMaskBrush: "basic-add"
        property color maskOverlayColor: "red"
        property double maskOverlayOpacity: 0.5

        // Export.
        property string savePrefix: ""
        property string saveSuffix: "-vorne"
        property bool saveAppendFilters: true
        property bool saveAllowOverwrite: false
        property string saveFolderValue: "preserve"
        property string saveImageFormat: "preserve"
        property int saveJpegQuality: 95
        property int savePngCompression: 2
        property string savePngBitDepth: "16"
        property string saveTiffCompression: "zip"
        property string saveTiffBitDepth: "16"
        property int saveHeifCompression: 95
        property string saveDngCompression: "1"
        property bool useJpg: false
        property bool useTif: false
        property bool useAdobeDng: true
        property bool autoCloseImages: false
        property var outputFolderList: [{ "text": "Original folder", "value": "preserve" },
                                        { "text": "Browse...", "value": "browse" }]
        property int addToCollections: OptionalBoolean.Unset
        property int exportsCount: 0

        // Prompts shown once and render choices.
        property bool showSuggestionTutorial: true
        property bool neverShowSuperFocusTip: false
        property bool neverShowSuperFocusSelectionTutorial: false
        property bool neverShowSuperFocusReeditTutorial: false
        property bool neverShowSuperFocusWarning: false
        property bool welcomeModalNeverShowAgain: false
        property bool newFeatureWelcomeModalShown: false
        property bool neverShowAgainImageCollection: false
        property int numPendingCollect: 0
        property bool autopilotTogglePromptShown: false
        property string standardMaxRenderOption: ""
        property bool quentaDialogShown: false
        property bool pluginFixShown: false
        property bool pluginFixNotWorked: false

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
            if (!SessionRecord.shouldSaveSession(_private.samplesOpen, _state.isPluginMode,
                                                 crashRecoveryPrompt.visible, mainSettings.recoverFromCrashes,
                                                 mainSettings.exitBehavior))
                return
            const images = loadedImages
            const session = {
                "currentIndex": currentIndex,
                "loadedImages": images,
                "selectedImages": selectedImages,
                "isExporting": imageExporter.isExporting,
                "controls": [],
                "filterOrders": [],
                "imageData": []
            }
            for (let i = 0; i < images.length; ++i) {
                session.controls.push(getControls(i))
                session.filterOrders.push(getFilterOrder(i))
                session.imageData.push(getImageData(i))
            }
            if (imageExporter.isExporting)
                session.exportState = imageExporter.getState()
            appState.saveStateToFile(JSON.stringify(SessionRecord.sessionRecord(session))) // qmllint disable unqualified
        }

        onCurrentIndexChanged: {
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
                    Qt.callLater(imageProcessor.procFull) // qmllint disable type
                }
                const steps = ["loading", "params", "final"]
                if (mainSettings.autopilotFaceDetectOption !== "none")
                    steps.push("faces")
                if (mainSettings.autopilotSubjectType !== "none")
                    steps.push("subject")
                rightPanel.autopilotStatus.setFilter(steps)
            }
            Qt.callLater(controlState.saveStateToFile) // qmllint disable type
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
            if (loadedImages.length === 0)
                imageReader.clear()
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
            previewPanel.maskController.clearGeneratedPreviews()
            previewPanel.maskController.generatingGenerativePreview = false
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
                "roi": previewPanel.procRoi,
                "currentProc": currentProc,
                "currentImage": controlState.currentImage,
                "changesCount": controls.changesCount,
                "fromSuperFocusPreview": fromSuperFocusPreview,
                "procResult": procResult,
                "generatingPreview": previewPanel.maskController.generatingGenerativePreview,
                "removingObject": [ProgressState.Inpaint_PostProcessing, ProgressState.Inpaint_Initializing,
                                   ProgressState.Inpaint_PreCaching].indexOf(previewPanel.progressState) >= 0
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
            console.debug("[PROC] Cancelling old proc due to new request", previewPanel.progressState)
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
            const size = imageDataUtils.imageSize(WindowState.valueOr(inputImage, "image", null))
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
            generateSuperpixels(_state.imageData, previewPanel.maskController.brushSize)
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

        onParamsChanged: {
            if (!previewPanel.beforeImage)
                return
            if (rightPanel.editMode === RightPanel.EditMode.Subject) {
                console.debug("[PROC] Ignoring proc call while masking")
                return
            }
            if (mouseListener.isMousePressed) {
                console.debug("[PROC] Proc likely requested from slider change")
                _private.queuedProc = true
                return
            }
            if (!imageDataUtils.isEmpty(previewPanel.beforeImage) && !imageUtils.isEmpty(previewPanel.procRoi)) {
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
            controlState.setAutoPilotStatus(TImageSettings.On)
            controlState.setAutopilotSettings(settings)
            _private.updateFaceIndices()
            if (_state.isPluginMode && tIntegrations.isSilent && !_private.hasExported) { // qmllint disable unqualified
                _private.hasExported = true
                _private.showSaveDialog(false)
            }
            rightPanel.readyToAddFilters()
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

        onEmbeddingIntelligenceFinished: (uid, intelligence) => controlState.setEmbeddingIntelligence(intelligence)

        onSaveNetworkRequestId: (filter, requestId) => {
            controlState.saveNetworkRequestId(filter, requestId)
            Qt.callLater(controlState.saveStateToFile) // qmllint disable type
        }

        onProcError: (message) => {
            if (_state.isExporting)
                imageExporter.procError(message)
            if (message === "Error running model" && _state.isPluginMode
                    && appContext.isMac // qmllint disable unqualified
                    && (!mainSettings.pluginFixShown || !mainSettings.pluginFixNotWorked))
                adobePluginPermissionDialog.visible = true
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

        startIndex: saveDialog.visible ? saveDialog.topmostVisibleIndex : openFilesView.leftmostVisibleIndex
        endIndex: saveDialog.visible ? saveDialog.bottommostVisibleIndex : openFilesView.rightmostVisibleIndex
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
            _private.addHostImages(ids, mergingInstance)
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

    ImageExporter {
        id: imageExporter
        objectName: "imageExporter"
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

    ImageDataUtils {
        id: imageDataUtils
        objectName: "imageDataUtils"
    }

    OSUtils {
        id: osUtils
        objectName: "osUtils"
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
            rightPanel.closeRefineMode()
            _private.closeDemoImages()
            controlState.loadImages(files)
        }
        function closeImage(index: int) {}
        function rightArrowKey() {}
        function leftArrowKey() {}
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
        readonly property bool autopilotRunning: WindowState.valueOr(controlState.currentControls, "autoPilot", -1)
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
        readonly property int editMode: rightPanel.editMode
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
                                                     editMode, rightPanel.subjectControls?.strokesHistory,
                                                     rightPanel.textControls?.strokesHistory,
                                                     rightPanel.inpaintControls?.strokesHistory)
        readonly property bool emptyMask: WindowState.emptyMask(rightPanel.problems, controlState.subjectSettings)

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
        readonly property bool anyDialogOpen: saveDialog.visible || preferencesDialog.opened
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
            saveButtonActive: rightPanel.saveButtonActive
            selectingText: _state.isSelectingText
            retouching: _state.isRetouching
            canApplyEdits: WindowState.canApplyEdits(imageOpen, inputFieldFocused, _state.isSaving,
                                                     rightPanel.cardOpen,
                                                     imageExporter.status === ImageExporter.Status.Processing,
                                                     superFocusProgressDialogLoader.active)
            canCancelEdits: WindowState.canCancelEdits(imageOpen, inputFieldFocused, _state.isSaving,
                                                       isRefining, rightPanel.expandedFilter)
            mask: MaskSettings {
                enabled: _state.isMasking
                retouchProcessing: false
                strokes: _state.numStrokes
                strokesHistory: _state.numStrokesHistory
                canIncreaseBrushSize: previewPanel.maskController
                                      ? previewPanel.maskController.canIncreaseBrushSize : false
                canDecreaseBrushSize: previewPanel.maskController
                                      ? previewPanel.maskController.canDecreaseBrushSize : false
            }
            crop: CropSettings {
                enabled: _state.isCropping
                isAspectRatioLocked: rightPanel.isAspectRatioLocked
            }
            faces: FacesSettings {
                enabled: _state.isSelectingFace
                faceCount: rightPanel.faceCount
            }
            filmstripEnabled: _private.isFileViewExpanded
            hasNextImage: WindowState.hasNextImage(controlState.currentIndex, controlState.loadedImages.length)
            hasPrevImage: WindowState.hasPrevImage(controlState.currentIndex)
            isRefining: _state.isRefining
            isSaving: _state.isSaving
            viewMode: previewPanel.viewMode
            inputFieldFocused: _state.inputFieldFocused
            enhancementsPanelOpen: rightPanel.enhancementsPanelOpen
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
                        rightPanel.manualHideFaces = true
                        _private.showFaces = false
                    } else {
                        _private.showFaces = WindowState.showFacesOnMask(editMode, rightPanel.problems)
                    }
                }
            }
            if (event.key === Qt.Key_K && (event.modifiers & Qt.ControlModifier))
                rightPanel.toggleEnhancementsPanel()
            if (event.key === Qt.Key_Right)
                appMenuHandler.rightArrowKey()
            else if (event.key === Qt.Key_Left)
                appMenuHandler.leftArrowKey()
            if (event.key === Qt.Key_Up || event.key === Qt.Key_Down)
                rightPanel.focusFirstItem()
            _private.modifiers = event.modifiers
        }

        function handleKeyReleased(event: KeyEvent): void {
            if (!event.isAutoRepeat) {
                const flag = WindowState.keyFlag(event.key)
                if (flag !== "")
                    _private[flag] = false
                if (event.key === Qt.Key_M) {
                    _private.showMask = false
                    rightPanel.manualHideFaces = false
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

        onImageOpenChanged: {
            if (imageOpen && welcomeModalLoader.active && !shouldReplaceImages)
                welcomeModalLoader.item.closeWelcomeModal() // qmllint disable type
        }
    }

    // State that only the window changes, and the routines its handlers share.
    QtObject {
        id: _private
        objectName: "_private"

        // Controls and filter order of each host save in flight, by output
        // path, captured when the save was asked for.
        property var pluginSaves: ({})

        // A new input image: the engine forgets the previous one, then
        // Vureruviz runs, or an export goes on with the whole image.
        function setupImage() {
            imageProcessor.resetAll()
            const uid = WindowState.valueOr(_state.imageData, "uid", "")
            const status = WindowState.valueOr(controlState.currentControls, "autoPilot", TImageSettings.Off) // qmllint disable unqualified
            if (uid !== "" && status !== TImageSettings.Off) { // qmllint disable unqualified
                console.debug("Canceling due to input image changing and needing Vureruviz to run")
                imageProcessor.cancelProc()
                imageProcessor.startAutopilot({ "regenerateMask": true })
            } else if (_state.isExporting) {
                console.debug("Exporting proc full")
                imageProcessor.procFull()
            }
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
        function isCurrentImageFromRaw(): bool {
            const raws = imageUtils.rawFileFormats()
            for (const key of ["XMP:RawFileName", "XMP:PreservedFileName"]) {
                const name = WindowState.valueOr(_state.imageMetadata, key, "")
                if (name && raws.indexOf(imageUtils.getExtension(String(name)).toLowerCase()) >= 0)
                    return true
            }
            return false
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
            controlState.loadImages(samples)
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
            const dontSwitchImages = mergingInstance && instanceMergingTimer.running
            closeDemoImages()
            controlState.loadImages(ids, dontSwitchImages)
            instanceMergingTimer.restart()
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
        function showLRNotice() {}
    }

    // A network update checker takes this one's place; until then no
    // installer is ever ready.
    QtObject {
        id: updateChecker
        objectName: "updateChecker"

        function installUpdate() {}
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
        onActivated: debugConsoleLoader.active = !debugConsoleLoader.active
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
                 && rightPanel.editMode === RightPanel.EditMode.None && !_state.shouldDisableShortcut
        onActivated: {
            if (tIntegrations.isPluginMode && !tIntegrations.resizingSupported) { // qmllint disable unqualified
                toaster.queue({ "title": "Crop unsupported in plugin mode",
                                "message": "Crop is currently unsupported from plugins that cannot resize the image.",
                                "type": Toaster.Type.Warn })
                return
            }
            rightPanel.toggleMode(RightPanel.EditMode.Crop)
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

    Timer {
        id: selectionBrushHoverTimer
        objectName: "selectionBrushHoverTimer"
    }

    // ---- Content pane -----------------------------------------------------

    // Files dropped anywhere on the window.
    DropArea {
        id: dropArea
        objectName: "dropArea"
        anchors.fill: parent
        enabled: false
    }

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
        anchors.topMargin: titleBar.height + (winWindowHeader.active ? winWindowHeader.height + 1 : 0)

        Keys.onPressed: event => _state.handleKeyPressed(event)
        Keys.onReleased: event => _state.handleKeyReleased(event)

        Item {
            id: previewPanelLayout
            objectName: "previewPanelLayout"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: rightPanelLayout.left

            ImagePreview {
                id: previewPanel
                objectName: "previewPanel"
                anchors.fill: parent

                controlState: controlState
                imageProcessor: imageProcessor
                currentControls: controlState.currentControls
                currentImage: controlState.currentImage
                isLoadingImage: _state.isLoading
                isAutopilotRunning: _state.autopilotRunning
                beforeImageData: _state.isExporting || _state.isSaving ? ({}) : _state.imageData
                procResult: _state.isExporting || _state.isSaving ? ({}) : imageProcessor.procResult
                maskTextures: imageProcessor.maskTextures
                selectionMask: imageProcessor.selectionMask
                superpixels: imageProcessor.superpixels
                faceLandmarks: imageProcessor.faceLandmarks
                boundingBox: imageProcessor.boundingBox
                currentCropRect: _state.currentCropRect
                currentRotation: _state.currentRotation
                currentCropRatio: _state.currentCropRatio
                isFileViewExpanded: _private.isFileViewExpanded
                inputSize: _state.inputSize
                outputSize: _state.outputSize
                croppedSize: _state.croppedSize

                // The region on screen, while nothing moves.
                onRequestProc: (roi) => {
                    if (moving || !_state.imageOpen || _state.isExporting || !(roi.width > 0) || !(roi.height > 0)
                            || superFocusProgressDialogLoader.active)
                        return
                    Qt.callLater(imageProcessor.procCurrentRoi) // qmllint disable type
                }
            }

            OpenFilesView {
                id: openFilesView
                objectName: "openFilesView"
            }

            // The image context menu of the strip and the preview.
            WMenu {
                id: rightClickMenu
                objectName: "rightClickMenu"

                function applyAutopilotToSelected() {}
                function applyCurrentSettingsToSelected() {}
            }
        }

        Item {
            id: rightPanelLayout
            objectName: "rightPanelLayout"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 0

            RightPanel {
                id: rightPanel
                objectName: "rightPanel"
                anchors.fill: parent
                controlState: controlState
                imageProcessor: imageProcessor
                imageData: imageReader.imagedata
                maskController: previewPanel.maskController
                maskTextures: imageProcessor.maskTextures
                currentImage: imageProcessor.inputImage
                currentSource: controlState.currentImage
                imageIsLoading: imageReader.loading
                isLoadingImage: imageReader.loading
                currentCropRect: _private.cropRect
                currentRotation: _private.rotation
                currentCropRatio: _private.cropRatio
                canLensCorrect: false
                shiftHeld: _private.shiftHeld
                previewPanel: previewPanel
                filesListHeight: openFilesView.height
                inputSize: Qt.size(0, 0)
                isPanelCollapsed: mainSettings.rightPanelCollapsed

                // While exporting, the exporter's whole-image request.
                onRequestProc: {
                    if (_state.isExporting)
                        imageProcessor.procFull()
                    else
                        Qt.callLater(imageProcessor.procCurrentRoi) // qmllint disable type
                }
                onProcSuperpixels: imageProcessor.procSuperpixels()
                onRunFaceDetection: {
                    imageProcessor.cancelProc()
                    controlState.setAutoPilotStatus(TImageSettings.Processing) // qmllint disable unqualified
                    imageProcessor.autoPilot(imageProcessor.inputImage, { "forceFaceDetect": true })
                }
            }
        }

        // Names the open edit card across the top of the pane.
        Rectangle {
            id: subtitleBar
            objectName: "subtitleBar"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 48
            color: BrisaStyle.color.almostBlack
            visible: false
        }
    }

    // ---- Full-window dialog hosts, bottom to top --------------------------

    Toaster {
        id: toaster
        objectName: "toaster"
        anchors.top: visibleControls.top
        anchors.right: visibleControls.right
        anchors.topMargin: 16 + 16
        anchors.rightMargin: rightPanelLayout.width + 16
    }

    ExportDialog {
        id: saveDialog
        objectName: "saveDialog"
        anchors.fill: parent
        anchors.topMargin: appContext.headerHeight // qmllint disable unqualified
    }

    Loader {
        id: verifyingModelsDialogLoader
        objectName: "verifyingModelsDialogLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: presetEditorLoader
        objectName: "presetEditorLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: updateDialogLoader
        objectName: "updateDialogLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: standardMaxProgressDialogLoader
        objectName: "standardMaxProgressDialogLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: brisaProgressDialogLoader
        objectName: "brisaProgressDialogLoader"
        property string filterName: ""
        anchors.fill: parent
        active: false
    }

    Loader {
        id: dustRemovalProgressDialogLoader
        objectName: "dustRemovalProgressDialogLoader"
        property string filterName: ""
        anchors.fill: parent
        active: false
    }

    Loader {
        id: superFocusProgressDialogLoader
        objectName: "superFocusProgressDialogLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: superFocusWarningsLoader
        objectName: "superFocusWarningsLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: supportDialogLoader
        objectName: "supportDialogLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: imageCollectionLoader
        objectName: "imageCollectionLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: supportStatusDialogLoader
        objectName: "supportStatusDialogLoader"
        anchors.fill: parent
        active: false
    }

    // Hosts of dialogs that open themselves as popups when loaded.
    Loader {
        id: welcomeModalLoader
        objectName: "welcomeModalLoader"
        anchors.fill: parent
        active: false
    }

    Loader {
        id: quentaDialogLoader
        objectName: "quentaDialogLoader"
        anchors.fill: parent
        active: false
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
    }

    // The in-window menu bar's host.
    Loader {
        id: menuLoader
        objectName: "menuLoader"
        active: false
    }

    Loader {
        id: debugConsoleLoader
        objectName: "debugConsoleLoader"
        anchors.fill: parent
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

        Component {
            id: windowsAppMenu

            WinAppMenu {
                settings: _state.appMenuSettings // qmllint disable unqualified
            }
        }
    }

    Loader {
        id: winWindowHeader
        objectName: "winWindowHeader"
        anchors.top: titleBar.bottom
        anchors.topMargin: 1
        anchors.left: parent.left
        anchors.right: parent.right
        height: 48
        active: appContext.isWindows // qmllint disable unqualified
    }

    // The plane hover tips draw into, above everything else.
    WTooltipPlane {
        id: globalTooltipPlane
        objectName: "globalTooltipPlane"
        anchors.fill: parent
    }

    // ---- Dialogs built on WDialog -----------------------------------------

    WPreferencesDialog {
        id: preferencesDialog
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
            imageProcessor.cancelProc()
            rightPanel.closeRefineMode()
            rightPanel.autopilotStatus.setFilter(WindowState.autopilotSteps(mainSettings.autopilotFaceDetectOption,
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
            scrollToSection(mainSettings.preferencesSection)
        }

        GeneralPreferences {
            id: generalPreferences
            objectName: "generalPreferences"
            // Read once: the processors do not change while the program runs.
            deviceList: osUtils.getAIProcessors()
            onReloadImage: preferencesDialog.reloadImage()
            onSetFocus: preferencesDialog.forceActiveFocus()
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
            onChangeRecommendFilters: preferencesDialog.rerunAP()
        }
        PersonalizationPreferences {
            id: personalizationPreferences
            objectName: "personalizationPreferences"
            defaultFilterStrengths: _state.defaultFilterStrengths
            onChangePersonalizations: preferencesDialog.rerunAP()
        }
        UpscalePreferences {
            id: upscalePreferences
            objectName: "upscalePreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeAutoUpscaling: preferencesDialog.rerunAP()
        }
        DenoisePreferences {
            id: denoisePreferences
            objectName: "denoisePreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeRemoveNoise: preferencesDialog.rerunAP()
        }
        RAWPreferences {
            id: rawPreferences
            objectName: "rawPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeRemoveNoise: preferencesDialog.rerunAP()
            onReloadImage: preferencesDialog.reloadImage()
        }
        SharpenPreferences {
            id: sharpenPreferences
            objectName: "sharpenPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeSharpenBlurs: preferencesDialog.rerunAP()
        }
        HighQualityPreferences {
            id: highQualityPreferences
            objectName: "highQualityPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeRemoveNoise: preferencesDialog.rerunAP()
        }
        FacePreferences {
            id: facePreferences
            objectName: "facePreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeFaceDetection: preferencesDialog.rerunAP()
            onChangeFaceParts: preferencesDialog.rerunAP()
        }
        TextPreferences {
            id: textPreferences
            objectName: "textPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeTextRecovery: preferencesDialog.rerunAP()
        }
        LightingPreferences {
            id: lightingPreferences
            objectName: "lightingPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeAdjustLighting: preferencesDialog.rerunAP()
        }
        ColorPreferences {
            id: colorPreferences
            objectName: "colorPreferences"
            onSetFocus: preferencesDialog.forceActiveFocus()
            onChangeBalanceColor: preferencesDialog.rerunAP()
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

    WDialog {
        id: deletePresetWarning
        objectName: "deletePresetWarning"

        title: "Confirmation"
        overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
        messageText: "Are you sure you want to delete <i>" + _private.deletingPreset + "</i>?"
        buttons: [{
            type: WButton.Type.Secondary,
            text: "Cancel",
            onClicked: () => deletePresetWarning.reject()
        }, {
            type: WButton.Type.Destructive,
            text: "Delete",
            onClicked: () => {
                presetsManager.deletePreset(_private.deletingPreset)
                deletePresetWarning.accept()
            }
        }]
    }

    WDialog {
        id: runAutopilotWarning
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
                rightPanel.cancelAp()
                runAutopilotWarning.reject()
            }
        }, {
            type: WButton.Type.Primary,
            text: "Apply",
            onClicked: () => {
                rightPanel.clearAndAddAutopilotFilters()
                runAutopilotWarning.accept()
            }
        }]

        // The close button counts as Cancel.
        onDismissed: rightPanel.cancelAp()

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
        id: enableAutopilotPrompt
        objectName: "enableAutopilotPrompt"

        title: "Vureruviz"
        width: 375
        overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
        buttons: [{
            type: WButton.Type.Primary,
            text: "Continue",
            onClicked: () => enableAutopilotPrompt.accept()
        }]

        onAccepted: {
            const on = _autopilotSwitch.checked
            eventTracker.track("Set Vureruviz default", { "autopilotdefault": on ? "on" : "off" })
            mainSettings.autopilotRecommendFilters = on
        }
        // However it was closed, the question is not asked again.
        onClosed: mainSettings.autopilotTogglePromptShown = true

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
                      + appWindow.baseTheme.richTextColor("Preferences / Vureruviz", BrisaStyle.color.textLight)
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    WDialog {
        id: saveSessionPrompt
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
        id: crashRecoveryPrompt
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
                crashRecoveryPrompt.accept()
                // The previous session must not come back at the next start.
                appState.deleteStateFile() // qmllint disable unqualified
                eventTracker.track("Crash Recovery Rejected", {})
            }
        }, {
            type: WButton.Type.Primary,
            text: "Resume",
            onClicked: () => {
                crashRecoveryPrompt.restoreSession()
                crashRecoveryPrompt.accept()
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
        id: adobePluginPermissionDialog
        objectName: "adobePluginPermissionDialog"

        title: "Plugin Error"
        overlayTopMargin: appContext.headerHeight // qmllint disable unqualified
        buttons: [{
            type: WButton.Type.Secondary,
            text: "Contact support",
            onClicked: () => {
                mainSettings.pluginFixNotWorked = true
                adobePluginPermissionDialog.dismiss()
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
        id: noUpdatesDialog
        objectName: "noUpdatesDialog"
    }

    Platform.FileDialog {
        id: openImageDialog
        objectName: "openImageDialog"
        fileMode: Platform.FileDialog.OpenFiles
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
        onApplyClicked: rightClickMenu.applyAutopilotToSelected()
    }

    Platform.MessageDialog {
        id: applyCurrentSettingsToSelectedPrompt
        objectName: "applyCurrentSettingsToSelectedPrompt"

        readonly property string message: "Are you sure you want to apply the currently-displayed image settings to all selected images?"
        readonly property string info: "This will overwrite existing settings and cannot be undone."

        text: message + " " + info
        buttons: Platform.MessageDialog.Cancel | Platform.MessageDialog.Apply
        onApplyClicked: rightClickMenu.applyCurrentSettingsToSelected()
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
            rightPanel.closeRefineMode()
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
            rightPanel.closeRefineMode()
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

        if (!mainSettings.autopilotTogglePromptShown)
            enableAutopilotPrompt.open()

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

        _private.decideSession()
        mainSettings.sessionCount += 1
        _private.cleanRecentFiles()
        osUtils.logSystemInfo()

        // Panel toggles of this run, sent when the window closes.
        mainSettings.rightPanelCollapsedChanged.connect(() => _private.sidebarToggledCount += 1)
        mainSettings.controlsPanelAttachedChanged.connect(() => _private.menuDockedToggledCount += 1)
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
            "superFocusEnter": rightPanel.numOfSuperFocusEntered,
            "superFocusPreviewRequested": previewPanel.numOfPreviewRequested,
            "superFocusRenderClicked": rightPanel.numOfRender,
            "welcomeVideoClicked": _private.welcomeVideoClicked
        }))
    }
}
