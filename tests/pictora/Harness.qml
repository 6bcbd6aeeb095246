import QtQuick
import BrisaUI
import pictora
import ImageDataUtils
import TControls
import TEngineController
import TImageUtils

// Stand-ins for the main window's objects that the module's elements reach by
// id. Each child with an objectName becomes a context property of that name in
// every engine of the tests (and of the gallery's application page). Tests of
// later views add the stand-ins they need here.
Item {
    // The application's theme table, as the window creates it off Windows.
    BaseTheme {
        objectName: "baseTheme"
        isWindows: false
    }

    // The window-filling plane that hover tips draw into.
    Item {
        objectName: "globalTooltipPlane"
        width: 1280
        height: 800
    }

    // Where fields hand the keyboard focus back when they finish.
    FocusScope {
        objectName: "globalFocus"
    }

    // The start-up object's members the elements read.
    QtObject {
        objectName: "appContext"
        readonly property int headerHeight: 49
        readonly property bool isMac: false
        readonly property bool isWindows: false
        // The support site's address: unset unless a test sets it.
        property string supportUrl: ""
    }

    // The window's settings: the real table, on a store of the test's own
    // that starts empty, so every key reads its default.
    MainSettings {
        objectName: "mainSettings"
    }

    // The welcome modal's counter of opened tutorial videos.
    QtObject {
        objectName: "welcomeModal"
        property int videoClicked: 0
    }

    // ---- The right panel's window objects --------------------------------
    // Stand-ins for the window's prompts, dialog loaders, toast queue, usage-event
    // tracker, preview and the platform objects the panel, its pill and its
    // checklist reach by id. Each records what it is asked in `panelCalls`.

    QtObject {
        id: panelCalls
        objectName: "panelCalls"
        property var log: []
        function add(entry: string) {
            log = log.concat([entry])
        }
        function clear() {
            log = []
        }
    }

    QtObject {
        objectName: "toaster"
        property var toasts: []
        function queue(toast: var) {
            toasts = toasts.concat([toast])
            panelCalls.add("toast " + toast.title)
        }
    }

    QtObject {
        objectName: "eventTracker"
        property var events: []
        function track(name: string, properties: var) {
            events = events.concat([{ "name": name, "properties": properties }])
            panelCalls.add("event " + name)
        }
    }

    QtObject {
        objectName: "runAutopilotWarning"
        property int opened: 0
        function open() {
            opened += 1
            panelCalls.add("confirm Vureruviz")
        }
    }

    QtObject {
        objectName: "brisaProgressDialogLoader"
        property string filterName: ""
        property bool active: false
        onActiveChanged: panelCalls.add("brisa dialog " + active + " " + filterName)
    }

    QtObject {
        objectName: "dustRemovalProgressDialogLoader"
        property string filterName: ""
        property bool active: false
        onActiveChanged: panelCalls.add("dust dialog " + active + " " + filterName)
    }

    QtObject {
        objectName: "superFocusProgressDialogLoader"
        property bool active: false
        // The render dialog while active: its cancel confirmation.
        property QtObject item: QtObject {
            property bool cancelling: false
            function askToCancel() {
                cancelling = true
                panelCalls.add("dialog asks to cancel")
            }
        }
        onActiveChanged: panelCalls.add("render dialog " + active)
    }

    QtObject {
        objectName: "superFocusWarningsLoader"
        property bool active: false
    }

    QtObject {
        objectName: "previewPanel"
        property var faceSizes: []
        property int progressState: 7
        property rect inpaintBox: Qt.rect(0, 0, 0, 0)
        property var maskController: null
        // The shown comparison view: ImagePreview.ViewMode (0 is the single view).
        property int viewMode: 0
    }

    QtObject {
        objectName: "tIntegrations"
        property bool isPluginMode: false
        property bool isDngSupported: true
        property bool resizingSupported: true
        property string loadingStatus: ""
        property string pluginTrackingID: ""
    }

    QtObject {
        objectName: "osUtils"
        property bool appleProcessor: false
        property var processors: ["Auto", "CPU"]
        function isAppleProcessor(): bool {
            return appleProcessor
        }
        function getAIProcessors(): var {
            return processors
        }
    }

    QtObject {
        objectName: "tAuth"
        property var features: ({})
    }

    QtObject {
        objectName: "imageReader"
        property string status: ""
    }

    Component.onCompleted: {
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "globalTooltipPlane")
                BrisaStyle.tooltipPlane = children[i]
        }
    }

    // ---- The image preview's window objects: the real utilities, session
    // controller and engine, the engine with the window's procCurrentRoi()
    // recorded, and the right panel's flags the preview reads.
    TImageUtils {
        objectName: "imageUtils"
    }

    ImageDataUtils {
        objectName: "imageDataUtils"
    }

    OSUtils {
        objectName: "osUtils"
    }

    TControls {
        objectName: "controlState"
    }

    TEngineController {
        objectName: "imageProcessor"
        // One entry per call: the `force` argument.
        property var procCurrentRoiCalls: []

        function procCurrentRoi(force: var) {
            procCurrentRoiCalls = procCurrentRoiCalls.concat([force === true])
        }
    }

    QtObject {
        objectName: "rightPanel"
        property bool cardOpen: false
        property QtObject superFocusControls: QtObject {
            property bool visible: false
        }
        // The enhancement stack's and picker's calls, recorded in panelCalls.
        property var problems: ({})
        property bool superFocusWarningShown: false
        function resetUpscaleModel(model: string) {
            panelCalls.add("resetUpscaleModel " + model)
        }
        function closeRefineMode() {
            panelCalls.add("closeRefineMode")
        }
    }

    // ---- The enhancement stack's and picker's window objects: the right
    // panel's state object (its stack operations recorded in panelCalls and
    // the facts the picker reads settable), the window's height, the
    // Dudiradi ZER dialog's loader and the cloud estimate.
    QtObject {
        objectName: "_state"
        property bool canUseSuperFocus: true
        property bool isRaw: false
        property int faceCount: -1
        // What addFilterToHistory answers: the category with "-new".
        function addFilterToHistory(category: string): string {
            panelCalls.add("add " + category)
            return category + "-new"
        }
        function loadPreset(name: string) {
            panelCalls.add("preset " + name)
        }
    }

    QtObject {
        objectName: "appWindow"
        property int height: 1080
    }

    QtObject {
        objectName: "standardMaxProgressDialogLoader"
        property string filterName: ""
        property bool skipProcessSelection: false
        property string previousModelSelection: ""
        property var delegate: null
        property bool active: false
    }

    QtObject {
        objectName: "tCloud"
        property int estimatedSeconds: 0
    }

    // ---- The crop tool's cursor calls: the real utilities, with the custom
    // cursor calls recorded in `cursorCalls` ([call, image] pairs) instead
    // of shown. It takes the place of the preview's utilities above.
    OSUtils {
        objectName: "osUtils"
        property var cursorCalls: []

        function setCursor(url: string) {
            cursorCalls = cursorCalls.concat([["set", url]])
        }
        function changeCursor(url: string) {
            cursorCalls = cursorCalls.concat([["change", url]])
        }
        function clearCursor() {
            cursorCalls = cursorCalls.concat([["clear", ""]])
        }
    }

    // ---- The right panel's layout: the window's mouse listener, cloud
    // estimate, file sizes and the reader's path (with its status, replacing
    // the reader above).
    QtObject {
        objectName: "mouseListener"
        property bool isMousePressed: false
    }

    QtObject {
        objectName: "tCloud"
        property int estimatedSeconds: 0
    }

    QtObject {
        objectName: "fileUtils"
        // Sizes by path; 0 for any other.
        property var sizes: ({})
        function getFileSize(path: string): int {
            return sizes[path] ?? 0
        }
    }

    QtObject {
        objectName: "imageReader"
        property string status: ""
        property string filepath: ""
    }

    // ---- Painting on the preview: the window's brush-size mapping (a
    // radius in input pixels that grows with the size; the preview's tests
    // need no more of it).
    QtObject {
        objectName: "TMathUtils"
        function mapBrushSize(size: real, imageSize: size): int {
            const longSide = Math.max(imageSize.width, imageSize.height)
            return longSide > 0 ? Math.max(1, Math.round(size * longSide / 1600)) : 1
        }
    }

    // ---- The filter controls' window objects: the selection card's busy
    // flag; the minor-adjustment switch (off as in the window; tests turn it
    // on) is in the settings below, which replace the settings above.
    QtObject {
        objectName: "subjectControls"
        property bool generatingMask: false
    }

    // ---- The export panel's window objects: the size formatter.

    QtObject {
        objectName: "TFormat"
        // Bytes in B, KB, MB or GB with one decimal, as the application writes them.
        function formatMemoryString(bytes: real): string {
            if (bytes === 0)
                return "0B"
            if (bytes < 1e3)
                return Math.round(bytes) + "B"
            if (bytes < 1e6)
                return (bytes / 1e3).toFixed(1) + "KB"
            if (bytes < 1e9)
                return (bytes / 1e6).toFixed(1) + "MB"
            return (bytes / 1e9).toFixed(1) + "GB"
        }
    }

    // ---- The Recover faces, Preserve text and Upscale controls' window
    // objects: the host with its plug-in name and type.
    QtObject {
        objectName: "tIntegrations"
        property bool isPluginMode: false
        property bool isDngSupported: true
        property bool resizingSupported: true
        property string loadingStatus: ""
        property string pluginTrackingID: ""
        property string pluginDisplayName: ""
        property int pluginType: 0
    }

    // ---- The brush cards' window objects: the brush-size mapping, which the
    // test hosts that provide it hand to the application's own
    // (`nativeMathUtils`).
    QtObject {
        objectName: "TMathUtils"
        readonly property var appMath: typeof nativeMathUtils !== "undefined" ? nativeMathUtils : null
        function mapBrushSize(size: real, imageSize: size): int {
            if (appMath)
                return appMath.mapBrushSize(size, imageSize)
            const longSide = Math.max(imageSize.width, imageSize.height)
            return longSide > 0 ? Math.max(1, Math.round(size * longSide / 1600)) : 1
        }
        function brushDiameter(size: real, imageSize: size): real {
            return appMath ? appMath.brushDiameter(size, imageSize) : 0
        }
        function brushUnits(diameter: real, imageSize: size): real {
            return appMath ? appMath.brushUnits(diameter, imageSize) : 0
        }
    }

    // ---- The long-render dialogs' and the Vozid udizi card's window
    // objects: the cloud estimate with its requests recorded (it takes the
    // place of the estimates above). The dialogs read estimateCalls, one
    // entry per request: [width, height, model, kind, strength, output
    // width, output height]; the card reads estimates: [size, model key,
    // kind, boost, size].
    QtObject {
        objectName: "tCloud"
        property int estimatedSeconds: 0
        property var estimateCalls: []
        property var estimates: []
        function getEstimate(imageSize: size, model: string, kind: string, strength: real, outputSize: size) {
            estimateCalls = estimateCalls.concat([[imageSize.width, imageSize.height, model, kind, strength,
                                                   outputSize.width, outputSize.height]])
            estimates = estimates.concat([[imageSize, model, kind, strength, outputSize]])
        }
    }

    // ---- The preview's bottom bar: the window's Vureruviz confirmation for
    // the selected images, its openings and applies counted.
    QtObject {
        objectName: "applyAutopilotToSelectedPrompt"
        property int opened: 0
        property int applied: 0
        readonly property string message: "Are you sure you want to apply Vureruviz settings to all selected images?"
        readonly property string info: "This will overwrite existing settings and cannot be undone."
        function open() {
            opened += 1
        }
        function applyClicked() {
            applied += 1
        }
    }
}
