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
import "logic/FilterStrengths.js" as FilterStrengths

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
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    title: appContext.appName // qmllint disable unqualified
    color: BrisaStyle.color.almostBlack
    flags: Qt.Window | Qt.FramelessWindowHint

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

    TEventTracker {
        id: eventTracker
        objectName: "eventTracker"
    }

    TCloud {
        id: tCloud
        objectName: "tCloud"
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
    }

    // Derived window state and the keyboard.
    QtObject {
        id: _state
        objectName: "_state"

        readonly property var defaultFilterStrengths: FilterStrengths.defaultFilterStrengths()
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
    }

    Timer {
        id: appStartedTimer
        objectName: "appStartedTimer"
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
                controlState: controlState
                imageProcessor: imageProcessor
                imageData: imageReader.imagedata
                maskController: previewPanel.maskController
                maskTextures: ({})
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

    Component.onCompleted: {
        BrisaStyle.tooltipPlane = globalTooltipPlane
        const bar = titleBar.item as WinTitleBar
        if (bar) {
            windowAgent.setup(appWindow)
            bar.registerWithWindowAgent(windowAgent)
        }
    }
}
