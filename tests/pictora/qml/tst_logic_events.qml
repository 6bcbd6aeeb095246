import QtQuick
import QtTest
import "../../../pictora/logic/UsageEvents.js" as Events

TestCase {
    name: "UsageEvents"

    // The settings a start event reads, with values unlike their defaults.
    readonly property var settings: ({
        firstLaunchWithCrashRecovery: false, rightPanelCollapsed: true, zoomSetting: "fit",
        deviceId: 1, lensCorrectionEnabled: false, autoCloseImages: true, legacyModels: true,
        showHelpPrompts: false, srgbFallback: true, checkDiskSpace: false, maskOverlayColor: Qt.color("#00ff00"),
        maskOverlayOpacity: 0.25,
        autopilotRecommendFilters: true, autopilotSubjectType: "Sky", autopilotFaceDetectOption: "all",
        autopilotFaceStrengthBasedonFaceSize: false, autopilotManualFaceStrength: 61, faceParts: ["hair"],
        autopilotSharpeningModel: "Strong", autopilotSharpenBlurs: ["high"], autopilotUpscalingModel: "Std",
        autopilotUpscalingType: "scale", autopilotUpscalingFactor: 4, autopilotOutputResolutionType: "custom",
        autopilotDefaultResolution: 300, autopilotResolutionUnit: 2, autopilotDenoisingModel: "Low",
        autopilotDenoiseLevels: ["severe"], autopilotDenoisingRawModel: "Raw", autopilotDenoiseRawLevels: ["low"],
        autopilotDenoiseRawStrength: 4, autopilotConflictResolutionPref: "sharpen", autopilotTemperatureValue: 40,
        autopilotOpacityValue: 90, autopilotTextModel: "Text", autopilotTextStrength: 2,
        imagesUsedForPersonalization: 12, imagesUsedForPresets: 5,
        autopilotUpscalingParam1Strength: 1, autopilotUpscalingParam2Strength: 2,
        autopilotNonRAWExposureStrength: 30, autopilotRAWExposureStrength: 9,
        rollingParamStrengths: { "Denoise-0-Severe Noise-param1": 0.5 }, rollingModelSelections: { "Sharpen": "x" },
        defaultCanUploadImages: true, allowGenAi: false, aiBrush: false, token: "secret"
    })

    readonly property var facts: ({
        justCrashed: true, appWidth: 1280, appHeight: 800, appDpi: 2, isAlpha: false, isZidi: true,
        presetsCount: 3, os: "Linux 12", plugin: "", gpuList: ["GPU A"], currentGpu: "All GPUs",
        cpuName: "Some CPU", maxGpuVram: 0, maxCpuMemory: 31.2
    })

    function test_osText_data() {
        return [
            { tag: "macOS", mac: true, windows: false, expected: "MacOS 14.2" },
            { tag: "Windows", mac: false, windows: true, expected: "Windows 14.2" },
            { tag: "Linux", mac: false, windows: false, expected: "Linux 14.2" }
        ]
    }

    function test_osText(data) {
        compare(Events.osText(data.mac, data.windows, "14.2"), data.expected)
    }

    function test_applicationStarted() {
        const map = Events.applicationStarted(settings, facts)
        compare(Object.keys(map).sort(), ["app_dpi", "app_height", "app_width", "cpuName", "currentGpu", "gpuList",
                                          "isAlpha", "isZidi", "max_cpu_memory", "max_gpu_vram", "menu_docked",
                                          "os", "plugin", "preferences", "presets_count", "recovering_from_crash",
                                          "right_panel_collapsed", "zoomPreference"])
        compare(map.recovering_from_crash, true)
        compare(map.menu_docked, false)
        compare(map.right_panel_collapsed, true)
        compare(map.zoomPreference, "fit")
        compare(map.currentGpu, "All GPUs")
        // Memory figures travel as text.
        compare(map.max_cpu_memory, "31.2")
        compare(map.max_gpu_vram, "0")
        compare(Object.keys(map.preferences).sort(), ["autopilot", "general", "other", "privacy"])
        compare(map.preferences.general.maskOverlayColor, "#00ff00")
        compare(map.preferences.general.deviceId, 1)
        compare(Object.keys(map.preferences.general).length, 9)
        compare(map.preferences.privacy, { defaultCanUploadImages: true, allowGenAi: false })
        compare(map.preferences.other, { aiBrush: false })
        // No secret goes with the event.
        verify(JSON.stringify(map).indexOf("secret") < 0)
    }

    function test_autopilotPreferences_data() {
        return [
            { tag: "same name", key: "autopilotSubjectType", value: "Sky" },
            { tag: "counter", key: "imagesUsedForPresets", value: 5 },
            { tag: "minor denoise", key: "autopilotUpscalingMinorDenoise", value: 1 },
            { tag: "minor deblur", key: "autopilotUpscalingMinorDeblur", value: 2 },
            { tag: "exposure", key: "autopilotExposureStrength", value: 30 },
            { tag: "raw exposure", key: "autopilotExposureRAWStrength", value: 9 },
            { tag: "learned strengths as JSON", key: "rollingParamStrengths",
              value: "{\"Denoise-0-Severe Noise-param1\":0.5}" },
            { tag: "learned models as JSON", key: "rollingModelSelections", value: "{\"Sharpen\":\"x\"}" }
        ]
    }

    function test_autopilotPreferences(data) {
        const autopilot = Events.applicationStarted(settings, facts).preferences.autopilot
        compare(autopilot[data.key], data.value)
        // 26 of the same name, 4 renamed, 2 as JSON.
        compare(Object.keys(autopilot).length, 32)
    }

    function test_noCrashRecoveryOnTheFirstLaunchWithIt() {
        const first = Object.assign({}, settings, { firstLaunchWithCrashRecovery: true })
        compare(Events.applicationStarted(first, facts).recovering_from_crash, false)
        const clean = Object.assign({}, facts, { justCrashed: false })
        compare(Events.applicationStarted(settings, clean).recovering_from_crash, false)
    }

    function test_applicationClosed() {
        const map = Events.applicationClosed({ os: "Linux 12", sidebarToggledCount: 2, menuDockedToggledCount: 1,
                                               superFocusEnter: 3, superFocusPreviewRequested: 4,
                                               superFocusRenderClicked: 5, welcomeVideoClicked: 6 })
        compare(map, { "os": "Linux 12", "sidebar_toggled_count": 2, "menu_docked_toggled_count": 1,
                       "superFocusEnter": 3, "superFocusPreviewRequested": 4, "superFocusRenderClicked": 5,
                       "welcomeVideoClicked": 6 })
    }

    function test_smallMaps() {
        compare(Events.applicationLaunches("1.1.0.2b"), { "appVersion": "1.1.0.2b" })
        compare(Events.autopilotDefault(true), { "autopilotdefault": "on" })
        compare(Events.autopilotDefault(false), { "autopilotdefault": "off" })
    }

    function test_featureFlags_data() {
        const on = { key: "on", payload: null }
        const off = { key: "off", payload: null }
        return [
            { tag: "unchanged answer", stored: { sampleimages: on }, received: { sampleimages: on },
              flags: { sampleimages: on }, changed: [] },
            { tag: "new flag", stored: {}, received: { headerhelp: on }, flags: { headerhelp: on },
              changed: ["headerhelp"] },
            { tag: "switched", stored: { sampleimages: off }, received: { sampleimages: on },
              flags: { sampleimages: on }, changed: ["sampleimages"] },
            { tag: "removed on the service", stored: { sampleimages: on, welcomemodal: on },
              received: { sampleimages: on }, flags: { sampleimages: on }, changed: ["welcomemodal"] },
            { tag: "payload changed", stored: { filtertips: { key: "on", payload: { a: 1 } } },
              received: { filtertips: { key: "on", payload: { a: 2 } } },
              flags: { filtertips: { key: "on", payload: { a: 2 } } }, changed: ["filtertips"] }
        ]
    }

    function test_featureFlags(data) {
        const storedText = JSON.stringify(data.stored)
        const merged = Events.mergedFeatureFlags(data.stored, data.received)
        compare(merged.flags, data.flags)
        compare(merged.changed, data.changed)
        compare(JSON.stringify(data.stored), storedText)
    }

    function test_isFlagOn() {
        verify(Events.isFlagOn({ sampleimages: { key: "on" } }, "sampleimages"))
        verify(!Events.isFlagOn({ sampleimages: { key: "off" } }, "sampleimages"))
        verify(!Events.isFlagOn({}, "sampleimages"))
        verify(!Events.isFlagOn(undefined, "sampleimages"))
    }
}
