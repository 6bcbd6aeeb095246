import QtQuick
import QtQuick.Controls
import Qt.labs.platform as Platform
import BrisaUI
import QWindowKit
import TSettings
import TControls
import TPresetsManager
import TImageProcessor
import TImageIO
import TImageUtils
import ImageDataUtils
import MouseListener
import TNetwork
import "logic/DeviceRules.js" as DeviceRules
import "logic/FilterStrengths.js" as FilterStrengths
import "logic/SettingsRules.js" as SettingsRules
import "logic/UsageEvents.js" as UsageEvents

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
    }

    TPresetsManager {
        id: presetsManager
        objectName: "presetsManager"
    }

    TEngineController {
        id: imageProcessor
        objectName: "imageProcessor"
    }

    TImageReader {
        id: imageReader
        objectName: "imageReader"
    }

    TImageWriter {
        id: imageWriter
        objectName: "imageWriter"
    }

    TThumbnailWriter {
        id: thumbnailWriter
        objectName: "thumbnailWriter"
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

    MouseListener {
        id: mouseListener
        objectName: "mouseListener"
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
    }

    // Derived window state and the keyboard.
    QtObject {
        id: _state
        objectName: "_state"

        readonly property var defaultFilterStrengths: FilterStrengths.defaultFilterStrengths()

        // Closing needs no question: nothing is open, the user confirmed
        // already, or the setting answers for them outside plug-in mode.
        readonly property bool allowExit: controlState.loadedImages.length === 0 || _private.exitWarningShown
                                          || (mainSettings.exitBehavior !== "ask"
                                              && !tIntegrations.isPluginMode) // qmllint disable unqualified
    }

    // State that only the window changes, and the routines its handlers share.
    QtObject {
        id: _private
        objectName: "_private"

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

        function cleanRecentFiles() {}
        function openDemoImages() {}
        function closeDemoImages() {}
        function showSaveDialog(quick: bool) {}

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

    Timer {
        id: instanceMergingTimer
        objectName: "instanceMergingTimer"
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
    }

    Item {
        id: visibleControls
        objectName: "visibleControls"
        anchors.fill: parent
        anchors.topMargin: titleBar.height + (winWindowHeader.active ? winWindowHeader.height + 1 : 0)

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
            }

            OpenFilesView {
                id: openFilesView
                objectName: "openFilesView"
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
        anchors.fill: parent
        active: false
    }

    Loader {
        id: dustRemovalProgressDialogLoader
        objectName: "dustRemovalProgressDialogLoader"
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
    }

    WDialog {
        id: deletePresetWarning
        objectName: "deletePresetWarning"
    }

    WDialog {
        id: runAutopilotWarning
        objectName: "runAutopilotWarning"
    }

    WDialog {
        id: enableAutopilotPrompt
        objectName: "enableAutopilotPrompt"
    }

    WDialog {
        id: saveSessionPrompt
        objectName: "saveSessionPrompt"
    }

    WDialog {
        id: crashRecoveryPrompt
        objectName: "crashRecoveryPrompt"

        function restoreSession() {}
    }

    WDialog {
        id: adobePluginPermissionDialog
        objectName: "adobePluginPermissionDialog"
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
    }

    Platform.MessageDialog {
        id: applyAutopilotToSelectedPrompt
        objectName: "applyAutopilotToSelectedPrompt"
    }

    Platform.MessageDialog {
        id: applyCurrentSettingsToSelectedPrompt
        objectName: "applyCurrentSettingsToSelectedPrompt"
    }

    Platform.MessageDialog {
        id: closeWarningPrompt
        objectName: "closeWarningPrompt"
    }

    Platform.MessageDialog {
        id: closeSelectedImagesPrompt
        objectName: "closeSelectedImagesPrompt"
    }

    Platform.MessageDialog {
        id: closeAllImagesPrompt
        objectName: "closeAllImagesPrompt"
    }

    Platform.MessageDialog {
        id: invalidImagesErrorPrompt
        objectName: "invalidImagesErrorPrompt"
    }

    Platform.MessageDialog {
        id: imageReadErrorPrompt
        objectName: "imageReadErrorPrompt"
    }

    Platform.MessageDialog {
        id: cannotLocateFilePrompt
        objectName: "cannotLocateFilePrompt"
    }

    Platform.MessageDialog {
        id: showFileErrorPrompt
        objectName: "showFileErrorPrompt"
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
