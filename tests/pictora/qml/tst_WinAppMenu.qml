import QtQuick
import QtTest
import pictora
import "../../../pictora/logic/TitleBarRules.js" as Rules

// The in-window menu bar: its actions emit the commands, and the window's
// wiring hands each of the forty signals to the handler function it names.
Item {
    id: _root
    width: 800
    height: 600

    AppMenuSettings {
        id: _settings
        enabled: true
        imageOpen: true
        imageCount: 2
        saveButtonActive: true
        selectingText: false
        retouching: false
        canApplyEdits: false
        canCancelEdits: false
        mask: MaskSettings {
            enabled: false
            retouchProcessing: false
            strokes: 0
            strokesHistory: 0
            canIncreaseBrushSize: false
            canDecreaseBrushSize: false
        }
        crop: CropSettings {
            enabled: false
            isAspectRatioLocked: false
        }
        faces: FacesSettings {
            enabled: false
            faceCount: 0
        }
        filmstripEnabled: false
        hasNextImage: true
        hasPrevImage: false
        isRefining: false
        isSaving: false
        viewMode: 0
        inputFieldFocused: false
        enhancementsPanelOpen: false
    }

    Component {
        id: _menuComponent
        WinAppMenu {
            settings: _settings
        }
    }

    TestCase {
        name: "WinAppMenu"
        when: windowShown

        // A handler that records each call with its arguments.
        function recorder() {
            const handler = { "calls": [] }
            for (const pair of Rules.menuCommands) {
                const name = pair[1]
                handler[name] = function () {
                    handler.calls.push([name].concat(Array.prototype.slice.call(arguments)))
                }
            }
            return handler
        }

        // Signal, the arguments it is emitted with, the handler call it makes.
        function test_wiring_data() {
            return [
                { tag: "openAbout", args: [], call: ["openAbout"] },
                { tag: "openPreferences", args: ["Export"], call: ["openPreferences", "Export"] },
                { tag: "openFile", args: [], call: ["openFile"] },
                { tag: "openRecentFile", args: ["/p/a.jpg"], call: ["openRecentFile", "/p/a.jpg"] },
                { tag: "save", args: [true], call: ["save", true] },
                { tag: "closeImage", args: [], call: ["closeImage"] },
                { tag: "closeSelectedImages", args: [], call: ["closeSelectedImages"] },
                { tag: "closeAllImages", args: [], call: ["closeAllImages"] },
                { tag: "showFile", args: [], call: ["showFile"] },
                { tag: "exit", args: [], call: ["exit"] },
                { tag: "checkForUpdates", args: [], call: ["checkForUpdates"] },
                { tag: "undo", args: [], call: ["undo"] },
                { tag: "redo", args: [], call: ["redo"] },
                { tag: "applyEdits", args: [], call: ["applyEdits"] },
                { tag: "cancelEdits", args: [], call: ["cancelEdits"] },
                { tag: "toggleMode", args: [], call: ["toggleMode"] },
                { tag: "switchBrushType", args: [], call: ["switchBrushType"] },
                { tag: "decreaseBrush", args: [], call: ["decreaseBrush"] },
                { tag: "increaseBrush", args: [], call: ["increaseBrush"] },
                { tag: "decreaseFeathering", args: [], call: ["decreaseFeathering"] },
                { tag: "increaseFeathering", args: [], call: ["increaseFeathering"] },
                { tag: "resetCrop", args: [], call: ["resetCrop"] },
                { tag: "toggleCropAspectLock", args: [], call: ["toggleCropAspectLock"] },
                { tag: "swapCropAspectRatio", args: [], call: ["swapCropAspectRatio"] },
                { tag: "zoomToFit", args: [], call: ["zoomToFit"] },
                { tag: "resetZoom", args: [], call: ["resetZoom"] },
                { tag: "zoomIn", args: [], call: ["zoomIn"] },
                { tag: "zoomOut", args: [], call: ["zoomOut"] },
                { tag: "switchView", args: [2], call: ["switchView", 2] },
                { tag: "toggleFilmstrip", args: [], call: ["toggleFilmstrip"] },
                { tag: "selectAll", args: [], call: ["selectAllImages"] },
                { tag: "deselectAll", args: [], call: ["deselectAllImages"] },
                { tag: "invertSelection", args: [], call: ["invertSelection"] },
                { tag: "nextImage", args: [], call: ["rightArrowKey"] },
                { tag: "prevImage", args: [], call: ["leftArrowKey"] },
                { tag: "openFeedbackUrl", args: [], call: ["openFeedbackUrl"] },
                { tag: "openIssueUrl", args: [], call: ["openIssueUrl"] },
                { tag: "openUrl", args: ["https://example.org/x"], call: ["openUrl", "https://example.org/x"] },
                { tag: "openLogDir", args: [], call: ["openLogDir"] },
                { tag: "openPresetsDir", args: [], call: ["openPresetsDir"] }
            ]
        }
        function test_wiring(data) {
            const menu = createTemporaryObject(_menuComponent, _root)
            const handler = recorder()
            Rules.connectMenu(menu, handler)
            menu[data.tag].apply(menu, data.args)
            compare(handler.calls, [data.call])
        }

        function test_fortyCommands() {
            compare(Rules.menuCommands.length, 40)
            const menu = createTemporaryObject(_menuComponent, _root)
            for (const pair of Rules.menuCommands)
                verify(typeof menu[pair[0]] === "function", pair[0])
        }

        function findAction(menu, name) {
            for (let m = 0; m < menu.count; ++m) {
                const sub = menu.menuAt(m)
                for (let i = 0; i < sub.count; ++i) {
                    const action = sub.actionAt(i)
                    if (action && action.objectName === name)
                        return action
                }
            }
            return null
        }

        // Each built item emits its command.
        function test_items_data() {
            return [
                { tag: "open", action: "openAction", text: "Open images...", signal: "openFile", args: [] },
                { tag: "export", action: "exportAction", text: "Export", signal: "save", args: [false] },
                { tag: "quick export", action: "quickExportAction", text: "Quick export", signal: "save",
                  args: [true] },
                { tag: "close image", action: "closeImageAction", text: "Close image", signal: "closeImage",
                  args: [] },
                { tag: "close all", action: "closeAllAction", text: "Close all images", signal: "closeAllImages",
                  args: [] },
                { tag: "exit", action: "exitAction", text: "Exit", signal: "exit", args: [] },
                { tag: "select all", action: "selectAllAction", text: "Select all", signal: "selectAll", args: [] },
                { tag: "deselect all", action: "deselectAllAction", text: "Deselect all", signal: "deselectAll",
                  args: [] }
            ]
        }
        function test_items(data) {
            const menu = createTemporaryObject(_menuComponent, _root)
            const action = findAction(menu, data.action)
            verify(action, data.action)
            compare(action.text, data.text)
            verify(action.enabled)
            const spy = createTemporaryObject(_spyComponent, _root, { "target": menu, "signalName": data.signal })
            action.trigger()
            compare(spy.count, 1)
            compare(spy.signalArguments[0].length, data.args.length)
            for (let i = 0; i < data.args.length; ++i)
                compare(spy.signalArguments[0][i], data.args[i])
        }

        // Without an image nothing can be exported or closed; open and exit
        // stay.
        function test_noImage() {
            _settings.imageOpen = false
            _settings.imageCount = 0
            const menu = createTemporaryObject(_menuComponent, _root)
            compare(findAction(menu, "exportAction").enabled, false)
            compare(findAction(menu, "quickExportAction").enabled, false)
            compare(findAction(menu, "closeImageAction").enabled, false)
            compare(findAction(menu, "selectAllAction").enabled, false)
            compare(findAction(menu, "openAction").enabled, true)
            compare(findAction(menu, "exitAction").enabled, true)
            _settings.imageOpen = true
            _settings.imageCount = 2
        }
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }
}
