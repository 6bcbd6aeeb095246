import QtQuick
import QtQuick.Controls
import BrisaUI
import pictora

// The in-window menu bar off macOS. It only emits: the window wires each
// signal to its command handler. File and Select images are built; the
// other commands reach the handler through the keyboard and the views.
// Opening and closing an image keep the keys of the window's image menu,
// which answers them everywhere: a second action on the same keys would
// make both ambiguous. The other keys are this platform's standard ones
// (save, quit, select all, deselect).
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

    QtObject {
        id: _state

        readonly property bool pluginMode: tIntegrations.isPluginMode // qmllint disable unqualified
        readonly property bool canExport: _top.settings.enabled && _top.settings.saveButtonActive
                                          && _top.settings.imageOpen && !_top.settings.isSaving
                                          && !_top.settings.isRefining
        readonly property bool canClose: _top.settings.enabled && _top.settings.imageOpen
                                         && !_top.settings.isSaving && !_top.settings.isRefining
    }

    WMenu {
        objectName: "fileMenu"
        title: "&File"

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
            objectName: "closeAllAction"
            text: "Close all images"
            enabled: _state.canClose && !_state.pluginMode
            onTriggered: _top.closeAllImages()
        }
        Action {
            objectName: "exitAction"
            text: "Exit"
            shortcut: "Ctrl+Q"
            onTriggered: _top.exit()
        }
    }

    WMenu {
        objectName: "selectMenu"
        title: "&Select images"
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
    }
}
