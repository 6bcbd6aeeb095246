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

        // An action a top menu of the bar declares (not a sub-menu's).
        function findAction(menu, name) {
            for (let m = 0; m < menu.count; ++m) {
                const entries = menu.menuAt(m).entries
                for (let i = 0; i < entries.length; ++i) {
                    const entry = entries[i]
                    if (entry && entry.objectName === name && typeof entry.trigger === "function")
                        return entry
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
            compare(action.text ?? "", data.text)
            verify(action.enabled)
            const spy = createTemporaryObject(_spyComponent, _root, { "target": menu, "signalName": data.signal })
            action.trigger()
            compare(spy.count, 1)
            compare(spy.signalArguments[0].length, data.args.length)
            for (let i = 0; i < data.args.length; ++i)
                compare(spy.signalArguments[0][i], data.args[i])
        }

        // An action or plain key any menu of the bar declares, its sub-menus'
        // included.
        function findAnyAction(menu, name) {
            function search(entries) {
                for (let i = 0; i < entries.length; ++i) {
                    const entry = entries[i]
                    if (!entry)
                        continue
                    if (entry.objectName === name)
                        return entry
                    const found = entry.entries ? search(entry.entries) : null
                    if (found)
                        return found
                }
                return null
            }
            for (let m = 0; m < menu.count; ++m) {
                const found = search(menu.menuAt(m).entries)
                if (found)
                    return found
            }
            return null
        }

        // The state every row starts from; a row's `set` changes it.
        function resetSettings() {
            _settings.enabled = true
            _settings.imageOpen = true
            _settings.imageCount = 2
            _settings.isRefining = false
            _settings.isSaving = false
            _settings.retouching = false
            _settings.canApplyEdits = false
            _settings.canCancelEdits = false
            _settings.mask.enabled = false
            _settings.mask.retouchProcessing = false
            _settings.mask.strokes = 0
            _settings.mask.strokesHistory = 0
            _settings.mask.canIncreaseBrushSize = false
            _settings.mask.canDecreaseBrushSize = false
            _settings.crop.enabled = false
            _settings.crop.isAspectRatioLocked = false
            _settings.filmstripEnabled = false
            _settings.hasNextImage = true
            _settings.hasPrevImage = false
            _settings.viewMode = 0
        }
        function apply(set) {
            for (const key in set) {
                const path = key.split(".")
                if (path.length === 2)
                    _settings[path[0]][path[1]] = set[key]
                else
                    _settings[key] = set[key]
            }
        }
        function cleanup() {
            resetSettings()
        }

        readonly property var mask: ({ "mask.enabled": true })
        readonly property var crop: ({ "crop.enabled": true, "isRefining": true })

        // Each entry of the Edit, View, Select images, Account and Help
        // menus and the two hidden actions: text, key, the state it needs,
        // the signal it emits once with its arguments, and a state in which
        // it is off (null: always on).
        function test_entries_data() {
            return [
                { tag: "apply edits", action: "applyEditsAction", text: "Apply edits", key: "Enter",
                  set: { "canApplyEdits": true }, signal: "applyEdits", args: [], off: { "canApplyEdits": false } },
                { tag: "return", action: "applyReturnAction", text: "", key: "Return",
                  set: { "canApplyEdits": true }, signal: "applyEdits", args: [], off: { "canApplyEdits": false } },
                { tag: "close selected", action: "closeSelectedAction", text: "Close selected images", key: "",
                  set: {}, signal: "closeSelectedImages", args: [], off: { "imageOpen": false } },
                { tag: "show in explorer", action: "showFileAction", text: "Show in explorer", key: "",
                  set: {}, signal: "showFile", args: [], off: { "enabled": false } },
                { tag: "apply edits under a dialog", action: "applyEditsAction", text: "Apply edits", key: "Enter",
                  set: { "canApplyEdits": true }, signal: "applyEdits", args: [],
                  off: { "canApplyEdits": true, "enabled": false } },
                { tag: "return under a dialog", action: "applyReturnAction", text: "", key: "Return",
                  set: { "canApplyEdits": true }, signal: "applyEdits", args: [],
                  off: { "canApplyEdits": true, "enabled": false } },
                { tag: "cancel edits", action: "cancelEditsAction", text: "Cancel edits", key: "Esc",
                  set: { "canCancelEdits": true }, signal: "cancelEdits", args: [], off: { "canCancelEdits": false } },
                { tag: "reset crop", action: "resetCropAction", text: "Reset", key: "Ctrl+Shift+R", set: crop,
                  signal: "resetCrop", args: [], off: { "crop.enabled": true, "imageOpen": false } },
                { tag: "lock aspect", action: "cropAspectLockAction", text: "Lock aspect ratio", key: "A",
                  set: crop, signal: "toggleCropAspectLock", args: [],
                  off: { "crop.enabled": true, "enabled": false } },
                { tag: "unlock aspect", action: "cropAspectLockAction", text: "Unlock aspect ratio", key: "A",
                  set: { "crop.enabled": true, "crop.isAspectRatioLocked": true }, signal: "toggleCropAspectLock",
                  args: [], off: { "crop.enabled": false } },
                { tag: "flip aspect", action: "flipCropAspectAction", text: "Flip aspect ratio", key: "",
                  set: crop, signal: "swapCropAspectRatio", args: [], off: { "crop.enabled": false } },
                { tag: "undo stroke", action: "undoStrokeAction", text: "Undo mask stroke", key: "Ctrl+Z",
                  set: { "mask.enabled": true, "mask.strokes": 2 }, signal: "undo", args: [],
                  off: { "mask.enabled": true, "mask.strokes": 0, "mask.strokesHistory": 3 } },
                { tag: "undo while retouch runs", action: "undoStrokeAction", text: "Undo mask stroke",
                  key: "Ctrl+Z", set: { "mask.enabled": true, "mask.strokes": 2 }, signal: "undo", args: [],
                  off: { "mask.enabled": true, "mask.strokes": 2, "mask.retouchProcessing": true } },
                { tag: "redo stroke", action: "redoStrokeAction", text: "Redo mask stroke", key: "Ctrl+Y",
                  set: { "mask.enabled": true, "mask.strokesHistory": 1 }, signal: "redo", args: [],
                  off: { "mask.enabled": true, "mask.strokes": 4, "mask.strokesHistory": 0 } },
                { tag: "toggle mask mode", action: "toggleMaskModeAction", text: "Toggle mask mode", key: "X",
                  set: mask, signal: "toggleMode", args: [], off: { "mask.enabled": true, "imageOpen": false } },
                { tag: "brush type", action: "switchBrushAction", text: "Switch brush type", key: "B", set: mask,
                  signal: "switchBrushType", args: [], off: { "mask.enabled": true, "enabled": false } },
                { tag: "smaller brush", action: "decreaseBrushAction", text: "Decrease brush size", key: "[",
                  set: { "mask.enabled": true, "mask.canDecreaseBrushSize": true }, signal: "decreaseBrush",
                  args: [], off: { "mask.enabled": true, "mask.canIncreaseBrushSize": true } },
                { tag: "larger brush", action: "increaseBrushAction", text: "Increase brush size", key: "]",
                  set: { "mask.enabled": true, "mask.canIncreaseBrushSize": true }, signal: "increaseBrush",
                  args: [], off: { "mask.enabled": true, "mask.canDecreaseBrushSize": true } },
                { tag: "less feathering", action: "decreaseFeatheringAction", text: "Decrease feathering",
                  key: "Shift+[", set: mask, signal: "decreaseFeathering", args: [],
                  off: { "mask.enabled": true, "retouching": true } },
                { tag: "more feathering", action: "increaseFeatheringAction", text: "Increase feathering",
                  key: "Shift+]", set: mask, signal: "increaseFeathering", args: [],
                  off: { "mask.enabled": true, "retouching": true } },
                { tag: "zoom to fit", action: "zoomToFitAction", text: "Zoom to fit", key: "Ctrl+0", set: {},
                  signal: "zoomToFit", args: [], off: { "crop.enabled": true } },
                { tag: "zoom 100", action: "resetZoomAction", text: "Zoom to 100%", key: "Ctrl+1", set: {},
                  signal: "resetZoom", args: [], off: { "imageOpen": false } },
                { tag: "zoom in", action: "zoomInAction", text: "Zoom in", key: "Ctrl++", set: {},
                  signal: "zoomIn", args: [], off: { "crop.enabled": true } },
                { tag: "zoom in plain", action: "zoomInPlainAction", text: "", key: "Ctrl+=", set: {},
                  signal: "zoomIn", args: [], off: { "enabled": false } },
                { tag: "zoom in plain, cropping", action: "zoomInPlainAction", text: "", key: "Ctrl+=", set: {},
                  signal: "zoomIn", args: [], off: { "crop.enabled": true } },
                { tag: "zoom out", action: "zoomOutAction", text: "Zoom out", key: "Ctrl+-", set: {},
                  signal: "zoomOut", args: [], off: { "crop.enabled": true } },
                { tag: "single view", action: "singleViewAction", text: "Single view", key: "Alt+1",
                  set: { "viewMode": 2 }, signal: "switchView", args: [0], off: { "isRefining": true } },
                { tag: "side by side", action: "sideBySideViewAction", text: "Side by side view", key: "Alt+2",
                  set: {}, signal: "switchView", args: [1], off: { "crop.enabled": true } },
                { tag: "split view", action: "splitViewAction", text: "Split view", key: "Alt+3", set: {},
                  signal: "switchView", args: [2], off: { "imageOpen": false } },
                { tag: "show filmstrip", action: "filmstripAction", text: "Show filmstrip", key: "", set: {},
                  signal: "toggleFilmstrip", args: [], off: { "isSaving": true } },
                { tag: "hide filmstrip", action: "filmstripAction", text: "Hide filmstrip", key: "",
                  set: { "filmstripEnabled": true }, signal: "toggleFilmstrip", args: [],
                  off: { "isRefining": true } },
                { tag: "invert selection", action: "invertSelectionAction", text: "Invert selection", key: "",
                  set: {}, signal: "invertSelection", args: [], off: { "imageCount": 1 } },
                { tag: "next image", action: "nextImageAction", text: "Next image", key: "", set: {},
                  signal: "nextImage", args: [], off: { "hasNextImage": false } },
                { tag: "previous image", action: "prevImageAction", text: "Previous image", key: "",
                  set: { "hasPrevImage": true }, signal: "prevImage", args: [], off: { "hasPrevImage": false } },
                { tag: "updates", action: "checkForUpdatesAction", text: "Check for updates", key: "", set: {},
                  signal: "checkForUpdates", args: [], off: null },
                { tag: "about", action: "aboutAction", text: "About Vorne Didiv", key: "", set: {},
                  signal: "openAbout", args: [], off: null },
                { tag: "shortcuts, disabled window", action: "keyboardShortcutsAction", text: "Keyboard shortcuts",
                  key: "Ctrl+/", set: { "enabled": false }, signal: "openPreferences", args: ["GeneralShortcuts"],
                  off: null },
                { tag: "feedback", action: "feedbackAction", text: "Give feedback...", key: "", set: {},
                  signal: "openFeedbackUrl", args: [], off: null },
                { tag: "issue", action: "reportIssueAction", text: "Report an issue...", key: "", set: {},
                  signal: "openIssueUrl", args: [], off: null },
                { tag: "support", action: "supportAction", text: "Support", key: "", set: {}, signal: "openUrl",
                  args: ["https://docs.vornelabs.com/#contact-us"], off: null },
                { tag: "roadmap", action: "roadmapAction", text: "Product roadmap", key: "", set: {},
                  signal: "openUrl", args: ["https://community.vornelabs.com/c/lumetra/lumetra-roadmap/90"],
                  off: null },
                { tag: "release notes", action: "releaseNotesAction", text: "Release notes", key: "", set: {},
                  signal: "openUrl", args: ["https://community.vornelabs.com/c/lumetra/lumetra-releases/85"],
                  off: null },
                { tag: "log folder", action: "openLogDirAction", text: "Open log folder", key: "", set: {},
                  signal: "openLogDir", args: [], off: null },
                { tag: "presets folder", action: "openPresetsDirAction", text: "Open presets folder", key: "",
                  set: {}, signal: "openPresetsDir", args: [], off: null }
            ]
        }
        function test_entries(data) {
            const menu = createTemporaryObject(_menuComponent, _root)
            const action = findAnyAction(menu, data.action)
            verify(action, data.action)
            apply(data.set)
            compare(action.text ?? "", data.text)
            compare(shortcutText(action), data.key)
            verify(action.enabled, data.action + " is off under " + JSON.stringify(data.set))
            const spy = createTemporaryObject(_spyComponent, _root, { "target": menu, "signalName": data.signal })
            if (typeof action.trigger === "function")
                action.trigger()
            else
                action.activated()
            compare(spy.count, 1)
            compare(spy.signalArguments[0].length, data.args.length)
            for (let i = 0; i < data.args.length; ++i)
                compare(spy.signalArguments[0][i], data.args[i])
            if (data.off !== null) {
                resetSettings()
                apply(data.off)
                verify(!action.enabled, data.action + " is on under " + JSON.stringify(data.off))
            }
        }

        // The portable text of an action's key, as the menu row shows it.
        function shortcutText(action) {
            _keyText.sequence = action.shortcut ?? action.sequence
            return _keyText.portableText
        }

        // The check marks follow the mode shown, also after an entry was
        // chosen and the mode then changed elsewhere.
        function test_viewChecks() {
            const menu = createTemporaryObject(_menuComponent, _root)
            const single = findAnyAction(menu, "singleViewAction")
            const split = findAnyAction(menu, "splitViewAction")
            single.trigger()
            verify(single.checked, "choosing the mode shown keeps its check mark")
            split.trigger()
            verify(single.checked && !split.checked, "the mark stays on the mode shown until it switches")
            _settings.viewMode = 2
            verify(split.checked && !single.checked, "the mark moves with the mode")
            _settings.viewMode = 0
            verify(single.checked && !split.checked, "the mark moves back")
        }

        // Every menu and sub-menu of the bar, in the order declared.
        function menusOf(bar) {
            const menus = []
            function add(menu) {
                menus.push(menu)
                for (let i = 0; i < menu.entries.length; ++i) {
                    const entry = menu.entries[i]
                    if (entry && entry.entries)
                        add(entry)
                }
            }
            for (let m = 0; m < bar.count; ++m)
                add(bar.menuAt(m))
            return menus
        }

        // The rows of a menu are made when it first opens, once, in the order
        // of its entries, plain keys without a row; none is made before. A
        // sub-menu's rows wait for the sub-menu.
        function test_rowsOnFirstOpen_data() {
            return [
                { tag: "file", path: ["fileMenu"], rows: [
                    ["Open images...", ""], ["Export", "Ctrl+S"], ["Quick export", "Ctrl+Shift+S"],
                    ["Close image", ""], ["Close selected images", ""], ["Close all images", ""],
                    ["Show in explorer", ""], ["Exit", "Ctrl+Q"]],
                  click: 1, signal: "save", args: [false] },
                { tag: "edit", path: ["editMenu"], set: { "canCancelEdits": true }, rows: [
                    ["Apply edits", "Enter"], ["Cancel edits", "Esc"], ["Crop", ""], ["Mask", ""],
                    ["Preferences", "Ctrl+,"]],
                  click: 1, signal: "cancelEdits", args: [] },
                { tag: "crop", path: ["editMenu", "cropMenu"], set: { "crop.enabled": true }, rows: [
                    ["Reset", "Ctrl+Shift+R"], ["Lock aspect ratio", "A"], ["Flip aspect ratio", ""]],
                  click: 2, signal: "swapCropAspectRatio", args: [] },
                { tag: "mask", path: ["editMenu", "maskMenu"], set: { "mask.enabled": true }, rows: [
                    ["Undo mask stroke", "Ctrl+Z"], ["Redo mask stroke", "Ctrl+Y"], ["Toggle mask mode", "X"],
                    ["Switch brush type", "B"], ["Decrease brush size", "["], ["Increase brush size", "]"],
                    ["Decrease feathering", "Shift+["], ["Increase feathering", "Shift+]"]],
                  click: 3, signal: "switchBrushType", args: [] },
                { tag: "view", path: ["viewMenu"], rows: [
                    ["Zoom to fit", "Ctrl+0"], ["Zoom to 100%", "Ctrl+1"], ["Zoom in", "Ctrl++"],
                    ["Zoom out", "Ctrl+-"], ["Single view", "Alt+1"], ["Side by side view", "Alt+2"],
                    ["Split view", "Alt+3"], ["Show filmstrip", ""]],
                  click: 6, signal: "switchView", args: [2] },
                { tag: "select", path: ["selectMenu"], rows: [
                    ["Select all", "Ctrl+A"], ["Deselect all", "Ctrl+Shift+A"], ["Invert selection", ""],
                    ["Next image", ""], ["Previous image", ""]],
                  click: 3, signal: "nextImage", args: [] },
                { tag: "account", path: ["accountMenu"], rows: [["Check for updates", ""]],
                  click: 0, signal: "checkForUpdates", args: [] },
                { tag: "help", path: ["helpMenu"], rows: [
                    ["About Vorne Didiv", ""], ["Keyboard shortcuts", "Ctrl+/"], ["Give feedback...", ""],
                    ["Report an issue...", ""], ["Support", ""], ["Product roadmap", ""], ["Release notes", ""],
                    ["Try Vorne Lumo", ""], ["Try Vorne Ardi", ""], ["Open log folder", ""],
                    ["Open presets folder", ""]],
                  click: 8, signal: "openUrl", args: ["https://vornelabs.com/vorne-ardi"] }
            ]
        }
        function test_rowsOnFirstOpen(data) {
            apply(data.set ?? {})
            const bar = createTemporaryObject(_menuComponent, _root)
            const menus = menusOf(bar)
            compare(menus.length, 8)
            for (const menu of menus)
                verify(menu.count === 0 && !menu.itemsMade, menu.objectName + " has rows before it opened")
            let menu = null
            for (const name of data.path) {
                menu = menus.find(candidate => candidate.objectName === name)
                menu.open()
                tryVerify(() => menu.opened, 2000, name + " did not open")
            }
            // Opened twice: the rows are made only once.
            menu.close()
            tryVerify(() => !menu.visible, 2000, "the menu did not close")
            menu.open()
            tryVerify(() => menu.opened, 2000, "the menu did not open again")
            const rows = []
            for (let i = 0; i < menu.count; ++i) {
                const row = menu.itemAt(i)
                rows.push([row.text, row.shortcutText])
            }
            compare(rows, data.rows)
            for (const other of menus) {
                if (data.path.indexOf(other.objectName) < 0)
                    verify(other.count === 0, other.objectName + " made its rows with " + menu.objectName)
            }
            const row = menu.itemAt(data.click)
            verify(row.enabled, row.text + " is off")
            const spy = createTemporaryObject(_spyComponent, _root, { "target": bar, "signalName": data.signal })
            menu.currentIndex = data.click
            keyClick(Qt.Key_Return)
            compare(spy.count, 1)
            compare(spy.signalArguments[0].length, data.args.length)
            for (let i = 0; i < data.args.length; ++i)
                compare(spy.signalArguments[0][i], data.args[i])
            for (const name of data.path)
                menus.find(candidate => candidate.objectName === name).close()
        }

        // The keys work before their menu was ever opened (no row exists,
        // a sub-menu's included), and after it was opened and closed again,
        // once a press.
        function test_keysWithoutRows_data() {
            return [
                { tag: "export", key: Qt.Key_S, modifiers: Qt.ControlModifier, set: {}, signal: "save",
                  args: [false] },
                { tag: "quick export", key: Qt.Key_S, modifiers: Qt.ControlModifier | Qt.ShiftModifier, set: {},
                  signal: "save", args: [true] },
                { tag: "exit", key: Qt.Key_Q, modifiers: Qt.ControlModifier, set: {}, signal: "exit", args: [] },
                { tag: "cancel edits", key: Qt.Key_Escape, modifiers: Qt.NoModifier,
                  set: { "canCancelEdits": true }, signal: "cancelEdits", args: [] },
                { tag: "return, a plain key", key: Qt.Key_Return, modifiers: Qt.NoModifier,
                  set: { "canApplyEdits": true }, signal: "applyEdits", args: [] },
                { tag: "crop lock, a sub-menu", key: Qt.Key_A, modifiers: Qt.NoModifier,
                  set: { "crop.enabled": true }, signal: "toggleCropAspectLock", args: [] },
                { tag: "larger brush, a sub-menu", key: Qt.Key_BracketRight, modifiers: Qt.NoModifier,
                  set: { "mask.enabled": true, "mask.canIncreaseBrushSize": true }, signal: "increaseBrush",
                  args: [] },
                { tag: "split view", key: Qt.Key_3, modifiers: Qt.AltModifier, set: {}, signal: "switchView",
                  args: [2] },
                { tag: "shortcuts", key: Qt.Key_Slash, modifiers: Qt.ControlModifier, set: {},
                  signal: "openPreferences", args: ["GeneralShortcuts"] },
                { tag: "export, after opening", key: Qt.Key_S, modifiers: Qt.ControlModifier, set: {},
                  signal: "save", args: [false], open: ["fileMenu"] },
                { tag: "crop lock, after opening", key: Qt.Key_A, modifiers: Qt.NoModifier,
                  set: { "crop.enabled": true }, signal: "toggleCropAspectLock", args: [],
                  open: ["editMenu", "cropMenu"] }
            ]
        }
        function test_keysWithoutRows(data) {
            apply(data.set)
            const bar = createTemporaryObject(_menuComponent, _root)
            const menus = menusOf(bar)
            const opened = []
            for (const name of data.open ?? []) {
                const menu = menus.find(candidate => candidate.objectName === name)
                menu.open()
                tryVerify(() => menu.opened, 2000, name + " did not open")
                opened.unshift(menu)
            }
            for (const menu of opened) {
                menu.close()
                tryVerify(() => !menu.visible, 2000, menu.objectName + " did not close")
            }
            for (const menu of menus) {
                if ((data.open ?? []).indexOf(menu.objectName) < 0)
                    verify(menu.count === 0, menu.objectName + " has rows")
            }
            const spy = createTemporaryObject(_spyComponent, _root, { "target": bar, "signalName": data.signal })
            keyClick(data.key, data.modifiers)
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

    Shortcut {
        id: _keyText
        enabled: false
    }

    Component {
        id: _spyComponent
        SignalSpy {}
    }
}
