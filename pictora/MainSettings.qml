import QtQuick
import TSettings
import "logic/FilterStrengths.js" as FilterStrengths

// The program's preferences and remembered state: every property is a key of
// the one settings store, its initial value the key's default. The window
// holds the one instance (`mainSettings`); the module's tests use this same
// table on a store of their own.
TSettings {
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
    // The download server of the suggestion tutorials; none: no tutorials.
    property string suggestionTutorialServer: ""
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
