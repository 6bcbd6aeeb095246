.pragma library

// The property maps of the main window's usage events, and the mirror of the
// remote feature flags into the settings.

// The system as the events name it: "MacOS", "Windows" or "Linux", a blank
// and the system's version.
function osText(isMac, isWindows, version) {
    return (isMac ? "MacOS" : isWindows ? "Windows" : "Linux") + " " + version
}

// A setting's value as an event carries it: a colour as its name.
function eventValue(value) {
    if (value !== null && typeof value === "object" && !Array.isArray(value)
            && value.r !== undefined && value.g !== undefined && value.b !== undefined && value.a !== undefined)
        return value.toString()
    return value
}

function pick(settings, names) {
    var map = {}
    for (var i = 0; i < names.length; ++i)
        map[names[i]] = eventValue(settings[names[i]])
    return map
}

var generalPreferences = ["deviceId", "lensCorrectionEnabled", "autoCloseImages", "legacyModels",
                          "showHelpPrompts", "srgbFallback", "checkDiskSpace", "maskOverlayColor",
                          "maskOverlayOpacity"]

var autopilotPreferences = ["autopilotRecommendFilters", "autopilotSubjectType", "autopilotFaceDetectOption",
                            "autopilotFaceStrengthBasedonFaceSize", "autopilotManualFaceStrength", "faceParts",
                            "autopilotSharpeningModel", "autopilotSharpenBlurs", "autopilotUpscalingModel",
                            "autopilotUpscalingType", "autopilotUpscalingFactor", "autopilotOutputResolutionType",
                            "autopilotDefaultResolution", "autopilotResolutionUnit", "autopilotDenoisingModel",
                            "autopilotDenoiseLevels", "autopilotDenoisingRawModel", "autopilotDenoiseRawLevels",
                            "autopilotDenoiseRawStrength", "autopilotConflictResolutionPref",
                            "autopilotTemperatureValue", "autopilotOpacityValue", "autopilotTextModel",
                            "autopilotTextStrength", "imagesUsedForPersonalization", "imagesUsedForPresets"]

// Event name -> setting name, for the four that the event names otherwise.
var renamedAutopilotPreferences = {
    "autopilotUpscalingMinorDenoise": "autopilotUpscalingParam1Strength",
    "autopilotUpscalingMinorDeblur": "autopilotUpscalingParam2Strength",
    "autopilotExposureStrength": "autopilotNonRAWExposureStrength",
    "autopilotExposureRAWStrength": "autopilotRAWExposureStrength"
}

// The "preferences" map of the start event from the settings object.
function preferences(settings) {
    var autopilot = pick(settings, autopilotPreferences)
    for (var name in renamedAutopilotPreferences)
        autopilot[name] = eventValue(settings[renamedAutopilotPreferences[name]])
    autopilot["rollingParamStrengths"] = JSON.stringify(settings.rollingParamStrengths)
    autopilot["rollingModelSelections"] = JSON.stringify(settings.rollingModelSelections)
    return {
        "general": pick(settings, generalPreferences),
        "autopilot": autopilot,
        "privacy": pick(settings, ["defaultCanUploadImages", "allowGenAi"]),
        "other": pick(settings, ["aiBrush"])
    }
}

// "Application Started": the settings object and the facts of the run
// {justCrashed, appWidth, appHeight, appDpi, isAlpha, isZidi, presetsCount,
// os, plugin, gpuList, currentGpu, cpuName, maxGpuVram, maxCpuMemory}.
function applicationStarted(settings, facts) {
    return {
        "recovering_from_crash": facts.justCrashed && !settings.firstLaunchWithCrashRecovery,
        "app_width": facts.appWidth,
        "app_height": facts.appHeight,
        "app_dpi": facts.appDpi,
        "isAlpha": facts.isAlpha,
        "isZidi": facts.isZidi,
        "presets_count": facts.presetsCount,
        "menu_docked": false,
        "right_panel_collapsed": settings.rightPanelCollapsed,
        "os": facts.os,
        "plugin": facts.plugin,
        "gpuList": facts.gpuList,
        "currentGpu": facts.currentGpu,
        "cpuName": facts.cpuName,
        "max_gpu_vram": String(facts.maxGpuVram),
        "max_cpu_memory": String(facts.maxCpuMemory),
        "zoomPreference": settings.zoomSetting,
        "preferences": preferences(settings)
    }
}

// "Application Closed": {os, sidebarToggledCount, menuDockedToggledCount,
// superFocusEnter, superFocusPreviewRequested, superFocusRenderClicked,
// welcomeVideoClicked}.
function applicationClosed(facts) {
    return {
        "os": facts.os,
        "sidebar_toggled_count": facts.sidebarToggledCount,
        "menu_docked_toggled_count": facts.menuDockedToggledCount,
        "superFocusEnter": facts.superFocusEnter,
        "superFocusPreviewRequested": facts.superFocusPreviewRequested,
        "superFocusRenderClicked": facts.superFocusRenderClicked,
        "welcomeVideoClicked": facts.welcomeVideoClicked
    }
}

// The launch report of the crash-report service ("Application Launches").
function applicationLaunches(appVersion) {
    return { "appVersion": appVersion }
}

// "Set Vureruviz default".
function autopilotDefault(enabled) {
    return { "autopilotdefault": enabled ? "on" : "off" }
}

// The stored flags after an answer of the tracker: {flags, changed}. A flag
// whose JSON text differs is replaced, a stored flag the answer lacks is
// deleted; `changed` names both. The stored map is not touched.
function mergedFeatureFlags(stored, received) {
    var flags = {}
    var changed = []
    var name
    for (name in stored)
        flags[name] = stored[name]
    for (name in received) {
        if (!(name in stored) || JSON.stringify(stored[name]) !== JSON.stringify(received[name])) {
            flags[name] = received[name]
            changed.push(name)
        }
    }
    for (name in stored) {
        if (!(name in received)) {
            delete flags[name]
            changed.push(name)
        }
    }
    return { flags: flags, changed: changed }
}

// Whether a remote flag is on.
function isFlagOn(flags, name) {
    return !!flags && !!flags[name] && flags[name].key === "on"
}
