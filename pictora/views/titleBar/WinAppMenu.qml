import QtQuick
import QtQuick.Controls
import BrisaUI
import pictora

// The in-window menu bar off macOS. It only emits: the window wires each
// signal to its command handler. Its menus make their rows when they first
// open (AppBarMenu); the actions and keys below live from the start.
// Opening and closing an image keep the keys of the window's image menu,
// which answers them everywhere: a second action on the same keys would
// make both ambiguous. The other keys are this platform's standard ones
// (save, quit, select all, deselect). For the same reason the crop card
// keeps "X" (flip the aspect ratio) and the window's key handler keeps
// Left and Right (previous and next image): those entries show no key.
// Undo and redo write out this platform's first standard keys: a row shows
// one sequence only.
WMenuBar {
    id: _top

    required property AppMenuSettings settings

    signal openAbout()
    signal openPreferences(string id)
    signal openFile()
    signal openRecentFile(string file)
    signal save(bool quick)
    signal closeImage()
    signal closeSelectedImages()
    signal closeAllImages()
    signal showFile()
    signal exit()
    signal checkForUpdates()
    signal undo()
    signal redo()
    signal applyEdits()
    signal cancelEdits()
    signal toggleMode()
    signal switchBrushType()
    signal decreaseBrush()
    signal increaseBrush()
    signal decreaseFeathering()
    signal increaseFeathering()
    signal resetCrop()
    signal toggleCropAspectLock()
    signal swapCropAspectRatio()
    signal zoomToFit()
    signal resetZoom()
    signal zoomIn()
    signal zoomOut()
    signal switchView(int mode)
    signal toggleFilmstrip()
    signal selectAll()
    signal deselectAll()
    signal invertSelection()
    signal nextImage()
    signal prevImage()
    signal openFeedbackUrl()
    signal openIssueUrl()
    signal openUrl(string url)
    signal openLogDir()
    signal openPresetsDir()

    // Asks for a view mode. Triggering toggled the entries' check marks:
    // they are bound again to the mode shown, which the switch moves once
    // it happens.
    function requestView(mode: int): void {
        _top.switchView(mode)
        _singleView.checked = Qt.binding(() => _top.settings.viewMode === 0)
        _sideBySideView.checked = Qt.binding(() => _top.settings.viewMode === 1)
        _splitView.checked = Qt.binding(() => _top.settings.viewMode === 2)
    }

    ActionGroup {
        id: _viewGroup
        exclusive: true
    }

    QtObject {
        id: _state

        readonly property bool pluginMode: tIntegrations.isPluginMode // qmllint disable unqualified
        readonly property bool canExport: _top.settings.enabled && _top.settings.saveButtonActive
                                          && _top.settings.imageOpen && !_top.settings.isSaving
                                          && !_top.settings.isRefining
        readonly property bool canClose: _top.settings.enabled && _top.settings.imageOpen
                                         && !_top.settings.isSaving && !_top.settings.isRefining
        readonly property bool cropping: _top.settings.enabled && _top.settings.imageOpen
                                         && _top.settings.crop.enabled
        readonly property bool masking: _top.settings.enabled && _top.settings.imageOpen
                                        && _top.settings.mask.enabled
        readonly property bool canStroke: masking && !_top.settings.mask.retouchProcessing
        readonly property bool canZoom: _top.settings.imageOpen && !_top.settings.crop.enabled
        readonly property bool canSwitchView: canZoom && !_top.settings.isRefining
    }

    // The addresses the Help menu opens.
    QtObject {
        id: _private

        readonly property string forum: "https://community.vornelabs.com"
        readonly property string supportUrl: "https://docs.vornelabs.com/#contact-us"
        readonly property string roadmapUrl: forum + "/c/lumetra/lumetra-roadmap/90"
        readonly property string releaseNotesUrl: forum + "/c/lumetra/lumetra-releases/85"
        readonly property string lumoUrl: "https://vornelabs.com/vorne-lumo"
        readonly property string ardiUrl: "https://vornelabs.com/vorne-ardi"
    }

    AppBarMenu {
        objectName: "fileMenu"
        title: "&File"
        width: 250
        pivot: 20

        Action {
            objectName: "openAction"
            text: "Open images..."
            enabled: !_state.pluginMode && _top.settings.enabled && !_top.settings.isRefining
            onTriggered: _top.openFile()
        }
        Action {
            objectName: "exportAction"
            text: "Export"
            shortcut: "Ctrl+S"
            enabled: _state.canExport
            onTriggered: _top.save(false)
        }
        Action {
            objectName: "quickExportAction"
            text: "Quick export"
            shortcut: "Ctrl+Shift+S"
            enabled: _state.canExport
            onTriggered: _top.save(true)
        }
        Action {
            objectName: "closeImageAction"
            text: "Close image"
            enabled: _state.canClose
            onTriggered: _top.closeImage()
        }
        Action {
            objectName: "closeSelectedAction"
            text: "Close selected images"
            enabled: _state.canClose && !_state.pluginMode
            onTriggered: _top.closeSelectedImages()
        }
        Action {
            objectName: "closeAllAction"
            text: "Close all images"
            enabled: _state.canClose && !_state.pluginMode
            onTriggered: _top.closeAllImages()
        }
        Action {
            objectName: "showFileAction"
            text: "Show in explorer"
            enabled: _top.settings.enabled && _top.settings.imageOpen && !_state.pluginMode
            onTriggered: _top.showFile()
        }
        Action {
            objectName: "exitAction"
            text: "Exit"
            shortcut: "Ctrl+Q"
            onTriggered: _top.exit()
        }
    }

    AppBarMenu {
        objectName: "editMenu"
        title: "&Edit"
        width: 250
        pivot: 20

        // Zoom in without Shift, and the main Return key beside the keypad
        // Enter of "Apply edits". Plain shortcuts, no entries: they sit in this
        // menu because keys held directly by the bar never reach it.
        Shortcut {
            objectName: "zoomInPlainAction"
            sequence: "Ctrl+="
            enabled: _top.settings.enabled && !_top.settings.crop.enabled
            onActivated: _top.zoomIn()
        }
        // While a dialog is up (the bar is off), Return and Enter are the
        // dialog's: the export dialog hides on them once finished or paused.
        Shortcut {
            objectName: "applyReturnAction"
            sequence: "Return"
            enabled: _top.settings.canApplyEdits && _top.settings.enabled
            onActivated: _top.applyEdits()
        }
        Action {
            objectName: "applyEditsAction"
            text: "Apply edits"
            shortcut: "Enter"
            enabled: _top.settings.canApplyEdits && _top.settings.enabled
            onTriggered: _top.applyEdits()
        }
        Action {
            objectName: "cancelEditsAction"
            text: "Cancel edits"
            shortcut: "Escape"
            enabled: _top.settings.canCancelEdits
            onTriggered: _top.cancelEdits()
        }
        AppBarMenu {
            objectName: "cropMenu"
            title: "Crop"
            pivot: -25
            enabled: _state.cropping

            Action {
                objectName: "resetCropAction"
                text: "Reset"
                shortcut: "Ctrl+Shift+R"
                enabled: _state.cropping
                onTriggered: _top.resetCrop()
            }
            Action {
                objectName: "cropAspectLockAction"
                text: _top.settings.crop.isAspectRatioLocked ? "Unlock aspect ratio" : "Lock aspect ratio"
                shortcut: "A"
                enabled: _state.cropping
                onTriggered: _top.toggleCropAspectLock()
            }
            Action {
                objectName: "flipCropAspectAction"
                text: "Flip aspect ratio"
                enabled: _state.cropping
                onTriggered: _top.swapCropAspectRatio()
            }
        }
        AppBarMenu {
            objectName: "maskMenu"
            title: "Mask"
            pivot: -25
            enabled: _top.settings.mask.enabled

            Action {
                objectName: "undoStrokeAction"
                text: "Undo mask stroke"
                shortcut: "Ctrl+Z"
                enabled: _state.canStroke && _top.settings.mask.strokes > 0
                onTriggered: _top.undo()
            }
            Action {
                objectName: "redoStrokeAction"
                text: "Redo mask stroke"
                shortcut: "Ctrl+Y"
                enabled: _state.canStroke && _top.settings.mask.strokesHistory > 0
                onTriggered: _top.redo()
            }
            Action {
                objectName: "toggleMaskModeAction"
                text: "Toggle mask mode"
                shortcut: "x"
                enabled: _state.masking
                onTriggered: _top.toggleMode()
            }
            Action {
                objectName: "switchBrushAction"
                text: "Switch brush type"
                shortcut: "b"
                enabled: _state.masking
                onTriggered: _top.switchBrushType()
            }
            Action {
                objectName: "decreaseBrushAction"
                text: "Decrease brush size"
                shortcut: "["
                enabled: _state.masking && _top.settings.mask.canDecreaseBrushSize
                onTriggered: _top.decreaseBrush()
            }
            Action {
                objectName: "increaseBrushAction"
                text: "Increase brush size"
                shortcut: "]"
                enabled: _state.masking && _top.settings.mask.canIncreaseBrushSize
                onTriggered: _top.increaseBrush()
            }
            Action {
                objectName: "decreaseFeatheringAction"
                text: "Decrease feathering"
                shortcut: "Shift+["
                enabled: _state.masking && !_top.settings.retouching
                onTriggered: _top.decreaseFeathering()
            }
            Action {
                objectName: "increaseFeatheringAction"
                text: "Increase feathering"
                shortcut: "Shift+]"
                enabled: _state.masking && !_top.settings.retouching
                onTriggered: _top.increaseFeathering()
            }
        }
        Action {
            objectName: "preferencesAction"
            text: "Preferences"
            shortcut: "Ctrl+,"
            enabled: _top.settings.enabled
            onTriggered: _top.openPreferences(mainSettings.preferencesSection) // qmllint disable unqualified
        }
    }

    AppBarMenu {
        objectName: "viewMenu"
        title: "&View"
        pivot: 20
        enabled: _top.settings.enabled

        Action {
            objectName: "zoomToFitAction"
            text: "Zoom to fit"
            shortcut: "Ctrl+0"
            enabled: _state.canZoom
            onTriggered: _top.zoomToFit()
        }
        Action {
            objectName: "resetZoomAction"
            text: "Zoom to 100%"
            shortcut: "Ctrl+1"
            enabled: _state.canZoom
            onTriggered: _top.resetZoom()
        }
        Action {
            objectName: "zoomInAction"
            text: "Zoom in"
            shortcut: StandardKey.ZoomIn // qmllint disable unqualified
            enabled: _state.canZoom
            onTriggered: _top.zoomIn()
        }
        Action {
            objectName: "zoomOutAction"
            text: "Zoom out"
            shortcut: StandardKey.ZoomOut // qmllint disable unqualified
            enabled: _state.canZoom
            onTriggered: _top.zoomOut()
        }
        // The check mark follows the view mode; choosing an entry only asks
        // for the switch.
        Action {
            id: _singleView
            objectName: "singleViewAction"
            text: "Single view"
            shortcut: "Alt+1"
            checkable: true
            checked: _top.settings.viewMode === 0
            enabled: _state.canSwitchView
            ActionGroup.group: _viewGroup
            onTriggered: _top.requestView(0)
        }
        Action {
            id: _sideBySideView
            objectName: "sideBySideViewAction"
            text: "Side by side view"
            shortcut: "Alt+2"
            checkable: true
            checked: _top.settings.viewMode === 1
            enabled: _state.canSwitchView
            ActionGroup.group: _viewGroup
            onTriggered: _top.requestView(1)
        }
        Action {
            id: _splitView
            objectName: "splitViewAction"
            text: "Split view"
            shortcut: "Alt+3"
            checkable: true
            checked: _top.settings.viewMode === 2
            enabled: _state.canSwitchView
            ActionGroup.group: _viewGroup
            onTriggered: _top.requestView(2)
        }
        Action {
            objectName: "filmstripAction"
            text: _top.settings.filmstripEnabled ? "Hide filmstrip" : "Show filmstrip"
            enabled: _top.settings.imageOpen && !_top.settings.isSaving && !_top.settings.isRefining
            onTriggered: _top.toggleFilmstrip()
        }
    }

    AppBarMenu {
        objectName: "selectMenu"
        title: "&Select images"
        pivot: 20
        enabled: _top.settings.enabled

        Action {
            objectName: "selectAllAction"
            text: "Select all"
            shortcut: "Ctrl+A"
            enabled: _top.settings.imageCount > 0 && !_top.settings.isRefining && !_top.settings.inputFieldFocused
            onTriggered: _top.selectAll()
        }
        Action {
            objectName: "deselectAllAction"
            text: "Deselect all"
            shortcut: "Ctrl+Shift+A"
            enabled: _top.settings.imageOpen && !_top.settings.isRefining && !_top.settings.inputFieldFocused
            onTriggered: _top.deselectAll()
        }
        Action {
            objectName: "invertSelectionAction"
            text: "Invert selection"
            enabled: _top.settings.imageCount > 1 && !_top.settings.isRefining
            onTriggered: _top.invertSelection()
        }
        Action {
            objectName: "nextImageAction"
            text: "Next image"
            enabled: _top.settings.imageOpen && _top.settings.hasNextImage && !_top.settings.isRefining
            onTriggered: _top.nextImage()
        }
        Action {
            objectName: "prevImageAction"
            text: "Previous image"
            enabled: _top.settings.imageOpen && _top.settings.hasPrevImage && !_top.settings.isRefining
            onTriggered: _top.prevImage()
        }
    }

    AppBarMenu {
        objectName: "accountMenu"
        title: "&Account"
        pivot: 20

        Action {
            objectName: "checkForUpdatesAction"
            text: "Check for updates"
            onTriggered: _top.checkForUpdates()
        }
    }

    AppBarMenu {
        objectName: "helpMenu"
        title: "&Help"
        pivot: 20

        Action {
            objectName: "aboutAction"
            text: "About Vorne Didiv"
            onTriggered: _top.openAbout()
        }
        Action {
            objectName: "keyboardShortcutsAction"
            text: "Keyboard shortcuts"
            shortcut: "Ctrl+/"
            onTriggered: _top.openPreferences("GeneralShortcuts")
        }
        Action {
            objectName: "feedbackAction"
            text: "Give feedback..."
            onTriggered: _top.openFeedbackUrl()
        }
        Action {
            objectName: "reportIssueAction"
            text: "Report an issue..."
            onTriggered: _top.openIssueUrl()
        }
        Action {
            objectName: "supportAction"
            text: "Support"
            onTriggered: _top.openUrl(_private.supportUrl)
        }
        Action {
            objectName: "roadmapAction"
            text: "Product roadmap"
            onTriggered: _top.openUrl(_private.roadmapUrl)
        }
        Action {
            objectName: "releaseNotesAction"
            text: "Release notes"
            onTriggered: _top.openUrl(_private.releaseNotesUrl)
        }
        Action {
            objectName: "otherProductOneAction"
            text: "Try Vorne Lumo"
            onTriggered: _top.openUrl(_private.lumoUrl)
        }
        Action {
            objectName: "otherProductTwoAction"
            text: "Try Vorne Ardi"
            onTriggered: _top.openUrl(_private.ardiUrl)
        }
        Action {
            objectName: "openLogDirAction"
            text: "Open log folder"
            onTriggered: _top.openLogDir()
        }
        Action {
            objectName: "openPresetsDirAction"
            text: "Open presets folder"
            onTriggered: _top.openPresetsDir()
        }
    }
}
