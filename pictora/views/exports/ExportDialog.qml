pragma ComponentBehavior: Bound

import QtCore
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs as Dialogs
import QtQuick.Layouts
import QtQml.Models
import BrisaUI
import TControls
import pictora

// The export panel: the queue of the selected images on the left, the
// naming, folder, format and writer options on the right. It owns the export
// rows (one per open image) and keeps them current from the session
// controller; the export state machine runs the batch.
Item {
    id: _top

    required property TControls controlState
    // The export state machine: status, isExporting, exportedImages,
    // exportProgress, filterPlaceholderForFilename, startExport(), pause(),
    // resume(), reset(), stateUpdated().
    required property var imageExporter
    required property var imageWriter
    required property var integrationsConnection
    required property var currentImage
    required property var selectedImages
    required property bool isPluginMode
    required property bool isApplePhotosPlugin

    readonly property alias exportModel: _exportModel
    readonly property string currentImageFormat: _top.isPluginMode ? (_top.isApplePhotosPlugin ? "jpeg" : "preserve")
                                                                   : _private.formatValue
    readonly property bool shouldOverwriteFiles: _private.overwriteShown && _private.overwriteChecked
    readonly property bool quick: _private.quick
    readonly property int topmostVisibleIndex: _private.queueView
                                               ? Math.max(0, _private.queueView.indexAt(1, _private.queueView.contentY),
                                                          _private.queueView.indexAt(1, _private.queueView.contentY
                                                                                        + _private.queueView.spacing)) - 2
                                               : -2
    readonly property int bottommostVisibleIndex: topmostVisibleIndex + 4
                                                  + (_private.queueView
                                                     ? Math.ceil(_private.queueView.height / (48 + _private.queueView.spacing))
                                                     : 0)
    readonly property bool inputFocused: !!_private.prefixField && (_private.prefixField.activeFocus
                                                                    || _private.suffixField.activeFocus)

    signal saveOptionsChanged()
    signal showModelSaveWarning()

    function show(quick: var) {
        if (_top.visible)
            return
        _top.visible = true
        if (!_private.panel)
            _private.panel = _panelComponent.createObject(_top) as Item
        globalFocus.forceActiveFocus() // qmllint disable unqualified
        _top.imageExporter.reset()
        _private.updateWarnings()
        _private.quick = quick === true
        if (_top.isPluginMode || _private.quick) {
            console.log("Save started automatically")
            _top.imageExporter.startExport()
        }
    }

    function hide(close: var) {
        if (!_top.visible)
            return
        _top.visible = false
        globalFocus.forceActiveFocus() // qmllint disable unqualified
        const statuses = []
        for (let i = 0; i < _exportModel.count; ++i)
            statuses.push(_exportModel.get(i).status)
        const closing = ExportRules.indexesToClose(statuses, close !== false,
                                                   mainSettings.autoCloseImages === true, // qmllint disable unqualified
                                                   _top.isPluginMode)
        for (const index of closing)
            _top.controlState.closeImage(index)
        _top.imageExporter.reset()
    }

    function getOiioOptions(extension: string): var {
        return ExportRules.oiioOptions(extension, _top.currentImageFormat, {
            "jpegQuality": _private.choice("jpegQuality"), "pngCompression": _private.choice("pngCompression"),
            "pngBitDepth": _private.choice("pngBitDepth") ?? "16",
            "tiffCompression": _private.choice("tiffCompression") ?? "zip",
            "tiffBitDepth": _private.choice("tiffBitDepth") ?? "16",
            "heifCompression": _private.choice("heifCompression"),
            "dngCompression": _private.choice("dngCompression") ?? "1"
        })
    }

    function updateFileSizeEstimate(path: string, extension: string, saveOptions: var, fileSize: real) {
        const index = _private.rowOfInput(path)
        if (index < 0)
            return
        const row = _exportModel.get(index)
        if (!ExportRules.acceptsEstimate(_top.isPluginMode, row.exportExtension, extension, saveOptions,
                                         _top.getOiioOptions(row.exportExtension)))
            return
        _exportModel.setProperty(index, "fileSize", ExportRules.scaledEstimate(fileSize, _private.controlsOf(index)))
        _exportModel.setProperty(index, "fileSizeError", "")
        _private.stateUpdated()
    }

    function fileSizeEstimateError(path: string, error: string) {
        const index = _private.rowOfInput(path)
        if (index < 0)
            return
        _exportModel.setProperty(index, "fileSize", 0)
        _exportModel.setProperty(index, "fileSizeError", error)
        _private.stateUpdated()
    }

    function setActualFileSize(index: int, size: real) {
        if (index < 0 || index >= _exportModel.count)
            return
        _exportModel.setProperty(index, "fileSize", size)
        _exportModel.setProperty(index, "fileSizeError", "")
        _private.stateUpdated()
    }

    function appliedToAll() {
        for (let i = 0; i < _exportModel.count; ++i)
            _private.refreshFromControls(i, _top.controlState.getControls(i),
                                         !_top.controlState.areFiltersEnabledForImage(i))
    }

    function scrollToIndex(index: int) {
        const queue = _private.queueView
        if (!queue || index < 0 || index >= queue.count || queue.moving)
            return
        queue.positionViewAtIndex(index, ListView.Center)
    }

    function handleKey(event: KeyEvent) {
        switch (ExportRules.keyAction(event.key, _top.imageExporter.status)) {
        case "pause":
            _top.imageExporter.pause()
            break
        case "hide":
            _top.hide()
            break
        case "save":
            _private.startSave()
            break
        }
    }

    visible: false

    // Dynamic roles keep the writer attributes a map whichever way a row
    // comes in (created here or restored from a snapshot).
    ListModel {
        id: _exportModel
        dynamicRoles: true
    }

    QtObject {
        id: _private

        property bool quick: false
        property string currentOutputPath: String(mainSettings.saveFolderValue) // qmllint disable unqualified
        property int lastSelectedFolderIndex: 0
        property bool showForcedTiffWarning: false
        property bool showUnsupportedDngModelWarning: false
        property var folderList: Array.from(mainSettings.outputFolderList) // qmllint disable unqualified
        readonly property bool saveSettingsEnabled: _top.imageExporter.status === ImageExporter.Status.NotStarted
        readonly property bool exporting: _top.imageExporter.isExporting === true
        // The panel's controls hold the choices once it is built, the first
        // time the dialog shows; until then every choice is the stored one
        // the control would start from.
        property Item panel: null
        property ListView queueView: null
        property WTextField prefixField: null
        property WTextField suffixField: null
        property WSwitch overwriteSwitch: null
        property WComboBox folderBox: null
        property WComboBox formatBox: null
        property var optionControls: ({})
        readonly property var storedFormat: ExportRules.entryOf(_private.formats,
                                                                mainSettings.saveImageFormat) // qmllint disable unqualified
        readonly property string formatValue: _private.formatBox ? String(_private.formatBox.currentValue ?? "preserve")
                                                                 : String(_private.storedFormat.value)
        readonly property bool overwriteChecked: _private.overwriteSwitch
                                                 ? _private.overwriteSwitch.checked
                                                 : mainSettings.saveAllowOverwrite === true // qmllint disable unqualified
        readonly property string filenamePrefix: _private.prefixField
                                                 ? _private.prefixField.displayText
                                                 : String(mainSettings.savePrefix) // qmllint disable unqualified
        readonly property string filenameSuffix: _private.suffixField
                                                 ? _private.suffixField.displayText
                                                 : String(mainSettings.saveSuffix) // qmllint disable unqualified
        readonly property bool appendFilters: mainSettings.saveAppendFilters === true // qmllint disable unqualified
        readonly property bool overwriteShown: ExportRules.overwriteSwitchShown(_private.filenamePrefix,
                                                                                _private.filenameSuffix,
                                                                                _private.appendFilters)
        readonly property string formatText: _top.isPluginMode ? ""
                                                               : (_private.formatBox ? _private.formatBox.currentText
                                                                                     : String(_private.storedFormat.text))
        readonly property var formats: ExportRules.formatEntries(mainSettings.useJpg === true, // qmllint disable unqualified
                                                                 mainSettings.useTif === true) // qmllint disable unqualified
        readonly property var optionRows: ExportRules.optionRows(_private.formatText,
                                                                 mainSettings.useAdobeDng !== false) // qmllint disable unqualified
        readonly property var selection: Array.from(_top.selectedImages ?? [])
        readonly property bool imageListContainsRawFile: {
            const raw = imageUtils.rawFileFormats() // qmllint disable unqualified
            const loaded = Array.from(_top.controlState.loadedImages)
            return _private.selection.some(index => index >= 0 && index < loaded.length
                                           && raw.indexOf(imageUtils.getExtension(loaded[index]).toLowerCase()) >= 0) // qmllint disable unqualified
        }
        readonly property string filterPlaceholder: typeof _top.imageExporter.filterPlaceholderForFilename === "string"
            ? _top.imageExporter.filterPlaceholderForFilename
            : baseTheme.richTextColor("-[ai-filters]", baseTheme.color.base30) // qmllint disable unqualified

        // The rows are part of the session only while a batch runs; outside
        // one a write would only repeat the session, or, at start-up, replace
        // the stored one before it is restored. While the batch renders,
        // the exporter writes the rows with every status it gives them: a
        // name or estimate following the image under way writes nothing.
        function stateUpdated() {
            if (_top.imageExporter.isExporting && _top.imageExporter.status !== ImageExporter.Status.Processing)
                _top.imageExporter.stateUpdated()
        }

        // A writer option: the control's value, or the stored one while the
        // panel is not built.
        function choice(name: string): var {
            const control = _private.optionControls[name]
            if (control)
                return ("currentValue" in control) ? control.currentValue : control.value
            return ExportRules.storedChoice(name, {
                "jpegQuality": mainSettings.saveJpegQuality, // qmllint disable unqualified
                "pngCompression": mainSettings.savePngCompression, // qmllint disable unqualified
                "pngBitDepth": mainSettings.savePngBitDepth, // qmllint disable unqualified
                "tiffCompression": mainSettings.saveTiffCompression, // qmllint disable unqualified
                "tiffBitDepth": mainSettings.saveTiffBitDepth, // qmllint disable unqualified
                "heifCompression": mainSettings.saveHeifCompression, // qmllint disable unqualified
                "dngCompression": mainSettings.saveDngCompression // qmllint disable unqualified
            })
        }

        function rowOfInput(path: string): int {
            for (let i = 0; i < _exportModel.count; ++i) {
                if (_exportModel.get(i).inputFile === path)
                    return i
            }
            return -1
        }

        function controlsOf(index: int): var {
            return _top.controlState.getControls(index)
        }

        function lightingOrColor(index: int, path: string): bool {
            return imageUtils.isRawFile(path) // qmllint disable unqualified
                   && ExportRules.usesLightingOrColor(_private.controlsOf(index), _top.isPluginMode,
                                                      tIntegrations.isDngSupported === true) // qmllint disable unqualified
        }

        function exportExtensionOf(index: int, path: string, originalExtension: string): string {
            return imageUtils.getExportExtension(originalExtension, _top.currentImageFormat, // qmllint disable unqualified
                                                 _private.lightingOrColor(index, path))
        }

        // The shown name and the output path of an image.
        function namesOf(index: int, path: string, originalExtension: string, exportExtension: string): var {
            const fileName = imageUtils.getFilename(path) // qmllint disable unqualified
            const filterNames = _top.controlState.getFilterNamesForFilename(index)
            const names = ExportRules.outputNames({
                "pluginMode": _top.isPluginMode, "prefix": _private.filenamePrefix,
                "baseName": ExportRules.splitName(fileName, originalExtension), "suffix": _private.filenameSuffix,
                "appendFilters": _private.appendFilters,
                "filterPart": filterNames !== "" ? filterNames : _private.filterPlaceholder,
                "extension": exportExtension, "inputHasExtension": originalExtension !== ""
            })
            const folder = ExportRules.outputFolder(_top.isPluginMode, _private.currentOutputPath,
                                                    imageUtils.getPath(path)) // qmllint disable unqualified
            return { "display": names.display, "path": folder + "/" + names.plain }
        }

        function imageDataOf(index: int): var {
            return _top.controlState.getImageData(index)
        }

        function makeRow(index: int, path: string): var {
            const fileName = imageUtils.getFilename(path) // qmllint disable unqualified
            const originalExtension = imageUtils.getExtension(fileName) // qmllint disable unqualified
            const exportExtension = _private.exportExtensionOf(index, path, originalExtension)
            const names = _private.namesOf(index, path, originalExtension, exportExtension)
            const data = _private.imageDataOf(index)
            const controls = _private.controlsOf(index)
            const thumbnail = String(data.thumbnail ?? "")
            return {
                "inputFile": path, "originalExtension": originalExtension,
                "originalFolder": imageUtils.getPath(path), // qmllint disable unqualified
                "exportExtension": exportExtension, "exportName": names.display,
                "originalWidth": -1, "originalHeight": -1, "originalFileSize": Number(data.fileSize ?? 0),
                "fileSize": 0, "fileSizeError": "", "filename": names.path, "originalFilename": names.path,
                "oiioOptions": _top.getOiioOptions(exportExtension),
                "thumbnail": thumbnail !== "" ? thumbnail : path,
                "autoPilot": Number(controls.autoPilot ?? 0),
                "noFiltersActive": !_top.controlState.areFiltersEnabledForImage(index),
                "applyAutopilotOnceCalculated": controls.applyAutopilotOnceCalculated === true,
                "newWidth": -1, "newHeight": -1, "status": "Queued", "index": index
            }
        }

        function imagesOpened(paths: var) {
            const loaded = Array.from(_top.controlState.loadedImages)
            const list = Array.from(paths ?? [])
            if (list.length === 0)
                return
            const start = loaded.indexOf(list[0])
            for (let k = 0; k < list.length; ++k) {
                const index = start + k
                if (index < _exportModel.count && _exportModel.get(index).inputFile === list[k])
                    continue
                _exportModel.append(_private.makeRow(index, list[k]))
            }
            _private.updateWarnings()
            _private.updateSelection()
            _private.stateUpdated()
        }

        function imagesClosed() {
            const loaded = Array.from(_top.controlState.loadedImages)
            for (let i = _exportModel.count - 1; i >= 0; --i) {
                if (loaded.indexOf(_exportModel.get(i).inputFile) < 0)
                    _exportModel.remove(i)
            }
            _private.updateWarnings()
            _private.updateSelection()
            _private.stateUpdated()
        }

        // Recomputes a row's export extension, shown name and output path.
        function updateExportPathForIndex(index: int) {
            if (index < 0 || index >= _exportModel.count)
                return
            const row = _exportModel.get(index)
            const path = String(row.inputFile)
            const extension = _private.exportExtensionOf(index, path, row.originalExtension)
            if (extension !== row.exportExtension) {
                _exportModel.setProperty(index, "exportExtension", extension)
                _exportModel.setProperty(index, "oiioOptions", _top.getOiioOptions(extension))
            }
            const names = _private.namesOf(index, path, row.originalExtension, extension)
            if (names.display !== row.exportName)
                _exportModel.setProperty(index, "exportName", names.display)
            if (names.path !== row.filename) {
                _exportModel.setProperty(index, "filename", names.path)
                _exportModel.setProperty(index, "originalFilename", names.path)
            }
            _private.stateUpdated()
        }

        function updateAllPaths() {
            for (let i = 0; i < _exportModel.count; ++i)
                _private.updateExportPathForIndex(i)
        }

        // The output size from the input file's size, the crop and the
        // Upscale factor.
        function updateOutputSize(index: int) {
            const data = _private.imageDataOf(index)
            const size = imageUtils.imageSize(String(data.filepath ?? "")) // qmllint disable unqualified
            if (!size)
                return
            const output = ExportRules.outputSize(size.width, size.height, data.cropRoi, _private.controlsOf(index))
            if (!output)
                return
            _exportModel.setProperty(index, "newWidth", output.width)
            _exportModel.setProperty(index, "newHeight", output.height)
        }

        function refreshFromControls(index: int, controls: var, noFilters: bool) {
            if (index < 0 || index >= _exportModel.count)
                return
            _exportModel.setProperty(index, "autoPilot", Number(controls.autoPilot ?? 0))
            _exportModel.setProperty(index, "applyAutopilotOnceCalculated",
                                     controls.applyAutopilotOnceCalculated === true)
            _exportModel.setProperty(index, "noFiltersActive", noFilters)
            _private.updateOutputSize(index)
            _private.updateExportPathForIndex(index)
        }

        function imageDataChanged(index: int) {
            if (index < 0 || index >= _exportModel.count)
                return
            const data = _private.imageDataOf(index)
            const thumbnail = String(data.thumbnail ?? "")
            _exportModel.setProperty(index, "originalFileSize", Number(data.fileSize ?? 0))
            _exportModel.setProperty(index, "thumbnail", thumbnail !== "" ? thumbnail
                                                                         : _exportModel.get(index).inputFile)
            _exportModel.setProperty(index, "noFiltersActive", !_top.controlState.areFiltersEnabledForImage(index))
            _private.updateOutputSize(index)
            _private.updateExportPathForIndex(index)
        }

        function updateInputSize() {
            if (!_top.controlState)
                return
            const index = _top.controlState.currentIndex
            if (index < 0 || index >= _exportModel.count)
                return
            const size = imageUtils.imageSize(String(_top.controlState.currentImageData.filepath ?? "")) // qmllint disable unqualified
            if (size && size.width > 0 && size.height > 0) {
                _exportModel.setProperty(index, "originalWidth", size.width)
                _exportModel.setProperty(index, "originalHeight", size.height)
            }
        }

        // New writer options: estimates are void, every row's attributes follow.
        function saveOptionsRefresh() {
            for (let i = 0; i < _exportModel.count; ++i) {
                const row = _exportModel.get(i)
                _exportModel.setProperty(i, "fileSize", 0)
                _exportModel.setProperty(i, "fileSizeError", "")
                const extension = _private.exportExtensionOf(i, String(row.inputFile), row.originalExtension)
                if (extension !== row.exportExtension)
                    _exportModel.setProperty(i, "exportExtension", extension)
                _exportModel.setProperty(i, "oiioOptions", _top.getOiioOptions(extension))
            }
            _private.stateUpdated()
            _top.saveOptionsChanged()
        }

        function updateWarnings() {
            const rows = []
            for (let i = 0; i < _exportModel.count; ++i) {
                const row = _exportModel.get(i)
                const path = String(row.inputFile)
                rows.push({ "originalExtension": row.originalExtension, "exportExtension": row.exportExtension,
                            "raw": imageUtils.isRawFile(path), // qmllint disable unqualified
                            "lightingOrColor": _private.lightingOrColor(i, path) })
            }
            const shown = ExportRules.warnings(_top.currentImageFormat, _private.formatText, rows)
            _private.showForcedTiffWarning = shown.forcedTiff
            _private.showUnsupportedDngModelWarning = shown.dngModel
        }

        function startSave() {
            console.log("Save started")
            mainSettings.savePrefix = _private.prefixField ? _private.prefixField.text : _private.filenamePrefix // qmllint disable unqualified
            mainSettings.saveSuffix = _private.suffixField ? _private.suffixField.text : _private.filenameSuffix // qmllint disable unqualified
            mainSettings.saveAllowOverwrite = _top.shouldOverwriteFiles // qmllint disable unqualified
            mainSettings.saveImageFormat = _top.currentImageFormat // qmllint disable unqualified
            mainSettings.saveFolderValue = _private.currentOutputPath // qmllint disable unqualified
            mainSettings.saveJpegQuality = ExportRules.storedJpegQuality(_private.choice("jpegQuality")) // qmllint disable unqualified
            mainSettings.savePngCompression = _private.choice("pngCompression") // qmllint disable unqualified
            mainSettings.savePngBitDepth = String(_private.choice("pngBitDepth")) // qmllint disable unqualified
            mainSettings.saveTiffCompression = String(_private.choice("tiffCompression")) // qmllint disable unqualified
            mainSettings.saveTiffBitDepth = String(_private.choice("tiffBitDepth")) // qmllint disable unqualified
            mainSettings.saveHeifCompression = _private.choice("heifCompression") // qmllint disable unqualified
            mainSettings.saveDngCompression = String(_private.choice("dngCompression")) // qmllint disable unqualified
            _top.imageExporter.startExport()
        }

        // The queue shows the rows of the selected images.
        function updateSelection() {
            for (let i = 0; i < _allGroup.count; ++i)
                _allGroup.setGroups(i, 1, ["items", "all"])
            Qt.callLater(_private.selectRows)
        }

        function selectRows() {
            for (const index of _private.selection) {
                if (index < 0 || index >= _allGroup.count)
                    continue
                _allGroup.setGroups(index, 1, ["items", "all", "selected"])
                const groups = _allGroup.get(index).groups
                if (groups.indexOf("all") < 0 || groups.indexOf("selected") < 0)
                    console.error("Error in updating image selection for exporting: " + groups)
            }
        }

        function folderBrowsed(folder: string) {
            const list = ExportRules.foldersAfterBrowse(_private.folderList, folder)
            _private.folderList = list
            mainSettings.outputFolderList = list // qmllint disable unqualified
            if (_private.currentOutputPath === folder)
                _private.currentOutputPath = ""
            _private.currentOutputPath = folder
            mainSettings.saveFolderValue = folder // qmllint disable unqualified
            _private.lastSelectedFolderIndex = 0
            if (_private.folderBox)
                _private.folderBox.currentIndex = 0
        }

        function folderBrowseCancelled() {
            if (_private.folderBox)
                _private.folderBox.currentIndex = _private.lastSelectedFolderIndex
        }

        onCurrentOutputPathChanged: _private.updateAllPaths()
        onFilenamePrefixChanged: _private.updateAllPaths()
        onFilenameSuffixChanged: _private.updateAllPaths()
        onAppendFiltersChanged: _private.updateAllPaths()
        onSelectionChanged: _private.updateSelection()
    }

    onCurrentImageFormatChanged: {
        _private.updateAllPaths()
        _private.saveOptionsRefresh()
        _private.updateWarnings()
    }
    onCurrentImageChanged: _private.updateInputSize()

    Connections {
        target: _top.controlState

        function onImagesOpened(imagePaths: var) {
            _private.imagesOpened(imagePaths)
        }
        function onImagesClosed(total: int) {
            _private.imagesClosed()
        }
        function onImageDataChanged(index: var) {
            _private.imageDataChanged(Number(index))
        }
        function onCurrentControlsChanged() {
            _private.refreshFromControls(_top.controlState.currentIndex, _top.controlState.currentControls,
                                         !_top.controlState.areFiltersEnabled)
        }
    }

    // Picks a folder for "Browse...".
    QtObject {
        id: _folderBrowser
        objectName: "folderBrowser"

        function accept(folder: string) {
            _private.folderBrowsed(folder)
        }
        function cancel() {
            _private.folderBrowseCancelled()
        }

        readonly property Dialogs.FolderDialog dialog: Dialogs.FolderDialog {
            acceptLabel: qsTr("Select location")
            currentFolder: _private.folderList.length > 2
                           ? imageUtils.stringToUrl(ExportRules.browseStart(_private.folderList, "")) // qmllint disable unqualified
                           : StandardPaths.writableLocation(StandardPaths.DesktopLocation)
            onAccepted: _folderBrowser.accept(imageUtils.urlToString(selectedFolder)) // qmllint disable unqualified
            onRejected: _folderBrowser.cancel()
        }
    }

    TBlockingOverlay {
        objectName: "blockingOverlay"
    }

    // The panel is built the first time the dialog shows and kept, so that
    // its choices last from one opening to the next.
    Component {
        id: _panelComponent
        Rectangle {
            id: _panel
            objectName: "panel"
            anchors.centerIn: parent

            // Set once the controls hold their first values: a control's
            // first value is no change of the options.
            property bool built: false
            width: _top.isPluginMode ? 900 : 1200
            height: Math.min(660, _top.height - 32)
            color: BrisaStyle.color.darkestGray
            border.width: 1
            border.color: BrisaStyle.color.darkerGray
            radius: 4

            // Clicks inside the panel stay here.
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                onWheel: (wheel) => { wheel.accepted = true }
            }

            WModalHeader {
                id: _header
                objectName: "header"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: 1
                height: 40
                headerText: qsTr("Export")
                onClicked: {
                    if (_top.imageExporter.status === ImageExporter.Status.Processing)
                        _top.imageExporter.pause()
                    else
                        _top.hide()
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }

            RowLayout {
                anchors.top: _header.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 1
                spacing: 0

                // The queue.
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 16
                    spacing: 16

                    Row {
                        spacing: 8
                        WLabel {
                            type: WLabel.Type.CTA
                            color: BrisaStyle.color.white
                            text: qsTr("Queue")
                        }
                        WLabel {
                            objectName: "queueCount"
                            type: WLabel.Type.CTA
                            color: BrisaStyle.color.lightestGray
                            text: ExportRules.queueCount(_private.exporting, _top.imageExporter.exportedImages ?? 0,
                                                         _queue.count)
                        }
                    }

                    Row {
                        spacing: 12
                        Repeater {
                            model: [{ "text": qsTr("Image"), "width": 48 }, { "text": qsTr("Output"), "width": 306 },
                                    { "text": qsTr("Size"), "width": 178 }, { "text": qsTr("Type"), "width": 100 }]
                            delegate: Text {
                                required property var modelData
                                width: modelData.width
                                text: modelData.text
                                font.pointSize: 13
                                font.weight: 500
                                color: BrisaStyle.color.gray
                            }
                        }
                    }

                    ListView {
                        id: _queue
                        objectName: "queue"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 62
                        spacing: 8
                        clip: true
                        reuseItems: true
                        model: _queueModel
                        ScrollBar.vertical: WScrollBar {
                            width: 6
                        }
                    }

                    // The buttons of plug-in sessions.
                    Row {
                        objectName: "pluginButtons"
                        visible: _top.isPluginMode
                        Layout.preferredHeight: 36
                        spacing: 8

                        WButton {
                            type: WButton.Type.Secondary
                            size: WButton.Size.Compact
                            visible: _top.imageExporter.status !== ImageExporter.Status.Processing
                            text: _top.imageExporter.status === ImageExporter.Status.Finished ? qsTr("Close window")
                                                                                             : qsTr("Cancel")
                            onClicked: {
                                _top.hide()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            type: WButton.Type.Secondary
                            size: WButton.Size.Compact
                            visible: _top.imageExporter.status === ImageExporter.Status.Processing
                            text: qsTr("Pause processing")
                            onClicked: {
                                _top.imageExporter.pause()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            type: WButton.Type.Primary
                            size: WButton.Size.Compact
                            visible: _top.imageExporter.status === ImageExporter.Status.Paused
                            text: qsTr("Resume processing")
                            onClicked: {
                                _top.imageExporter.resume()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                    }
                }

                Rectangle {
                    Layout.preferredWidth: 1
                    Layout.fillHeight: true
                    color: BrisaStyle.color.almostBlack
                }

                // The settings.
                ColumnLayout {
                    objectName: "settingsColumn"
                    visible: !_top.isPluginMode
                    Layout.preferredWidth: 300
                    Layout.fillHeight: true
                    Layout.topMargin: 16
                    Layout.bottomMargin: 16
                    spacing: 16

                    WLabel {
                        Layout.leftMargin: 16
                        enabled: _private.saveSettingsEnabled
                        type: WLabel.Type.CTA
                        text: qsTr("Export Settings")
                    }

                    Flickable {
                        objectName: "settings"
                        enabled: _private.saveSettingsEnabled
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        contentHeight: _sections.implicitHeight
                        boundsBehavior: Flickable.StopAtBounds
                        ScrollBar.vertical: WScrollBar {
                            width: 6
                        }

                        ColumnLayout {
                            id: _sections
                            width: parent.width
                            spacing: 16

                            // Filename.
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                spacing: 8

                                WLabel {
                                    type: WLabel.Type.Title
                                    text: qsTr("Filename")
                                }
                                WLabel {
                                    color: BrisaStyle.color.lighterGray
                                    text: qsTr("Prefix:")
                                }
                                WTextField {
                                    id: _prefixField
                                    objectName: "prefixField"
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 32
                                    placeholderText: "Prefix-"
                                    text: String(mainSettings.savePrefix) // qmllint disable unqualified
                                    validator: FileNameValidator {
                                        isMac: appContext.isMac === true // qmllint disable unqualified
                                    }
                                }
                                WLabel {
                                    color: BrisaStyle.color.lighterGray
                                    text: qsTr("Suffix:")
                                }
                                WTextField {
                                    id: _suffixField
                                    objectName: "suffixField"
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 32
                                    placeholderText: "-suffix"
                                    text: String(mainSettings.saveSuffix) // qmllint disable unqualified
                                    validator: FileNameValidator {
                                        isMac: appContext.isMac === true // qmllint disable unqualified
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    WLabel {
                                        Layout.fillWidth: true
                                        color: BrisaStyle.color.lighterGray
                                        text: qsTr("Add applied filters to filename")
                                    }
                                    WSwitch {
                                        objectName: "appendFiltersSwitch"
                                        checked: _private.appendFilters
                                        onToggled: mainSettings.saveAppendFilters = checked // qmllint disable unqualified
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    visible: _private.overwriteShown
                                    WLabel {
                                        Layout.fillWidth: true
                                        color: BrisaStyle.color.lighterGray
                                        text: qsTr("Allow overwriting?")
                                    }
                                    WSwitch {
                                        id: _overwriteSwitch
                                        objectName: "overwriteSwitch"
                                        checked: mainSettings.saveAllowOverwrite === true // qmllint disable unqualified
                                        onToggled: mainSettings.saveAllowOverwrite = checked // qmllint disable unqualified
                                    }
                                }
                                NoteBox {
                                    objectName: "overwriteNote"
                                    Layout.fillWidth: true
                                    visible: _private.overwriteShown
                                    footnote: true
                                    text: ExportRules.overwriteNote(_overwriteSwitch.checked)
                                }
                            }

                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 1
                                color: BrisaStyle.color.darkerGray
                            }

                            // Save to.
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                spacing: 8

                                WLabel {
                                    type: WLabel.Type.Title
                                    text: qsTr("Save to")
                                }
                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: _folderBox.implicitHeight
                                    z: 1

                                    WComboBox {
                                        id: _folderBox
                                        objectName: "folderBox"
                                        anchors.fill: parent
                                        iconSource: BrisaStyle.icon.folder
                                        textElide: Text.ElideMiddle
                                        model: _private.folderList
                                        currentIndex: ExportRules.entryIndex(_private.folderList, _private.currentOutputPath)
                                        onActivated: (index) => {
                                            const value = String(_private.folderList[index].value)
                                            if (value === "browse") {
                                                _folderBrowser.dialog.open()
                                                return
                                            }
                                            _private.lastSelectedFolderIndex = index
                                            _private.currentOutputPath = value
                                        }
                                    }

                                    // The chosen folder's whole path, when the box
                                    // cannot show it.
                                    TTooltip {
                                        id: _folderTooltip
                                        objectName: "folderTooltip"
                                        anchors.bottom: parent.top
                                        anchors.right: parent.right
                                        anchors.margins: 0
                                        anchors.bottomMargin: 4
                                        width: parent.width - 32
                                        text: _private.currentOutputPath
                                        visible: _folderBox.hovered && _private.currentOutputPath !== "preserve"
                                                 && _folderTooltip.height > 46
                                    }
                                }
                            }

                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 1
                                color: BrisaStyle.color.darkerGray
                            }

                            // Format.
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.leftMargin: 16
                                Layout.rightMargin: 16
                                spacing: 8

                                WLabel {
                                    type: WLabel.Type.Title
                                    text: qsTr("Format")
                                }
                                WComboBox {
                                    id: _formatBox
                                    objectName: "formatBox"
                                    Layout.fillWidth: true
                                    model: _private.formats
                                    currentIndex: ExportRules.entryIndex(_private.formats, mainSettings.saveImageFormat) // qmllint disable unqualified
                                }
                                WLabel {
                                    objectName: "rawNote"
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    color: BrisaStyle.color.lighterGray
                                    text: ExportRules.rawNote(_top.currentImageFormat, _private.imageListContainsRawFile,
                                                              _private.showUnsupportedDngModelWarning)
                                    visible: text !== ""
                                }
                                WLabeledSlider {
                                    id: _jpegQuality
                                    objectName: "jpegQuality"
                                    Layout.fillWidth: true
                                    visible: _private.optionRows.jpeg
                                    text: qsTr("Quality")
                                    from: 1
                                    to: 100
                                    stepSize: 1
                                    value: Number(mainSettings.saveJpegQuality) // qmllint disable unqualified
                                    onValueChanged: if (_panel.built) _private.saveOptionsRefresh()
                                }
                                WLabeledSlider {
                                    id: _pngCompression
                                    objectName: "pngCompression"
                                    Layout.fillWidth: true
                                    visible: _private.optionRows.png
                                    text: qsTr("Compress")
                                    from: 0
                                    to: 9
                                    stepSize: 1
                                    value: Number(mainSettings.savePngCompression) // qmllint disable unqualified
                                    onEditingFinished: if (_panel.built) _private.saveOptionsRefresh()
                                }
                                OptionRow {
                                    objectName: "pngBitDepthRow"
                                    visible: _private.optionRows.png
                                    label: qsTr("Bit depth:")
                                    WComboBox {
                                        id: _pngBitDepth
                                        objectName: "pngBitDepth"
                                        model: ExportRules.PngBitDepths
                                        currentIndex: ExportRules.entryIndex(ExportRules.PngBitDepths,
                                                                             mainSettings.savePngBitDepth) // qmllint disable unqualified
                                        onCurrentValueChanged: if (_panel.built) _private.saveOptionsRefresh()
                                    }
                                }
                                OptionRow {
                                    visible: _private.optionRows.tiff
                                    label: qsTr("Compress:")
                                    WComboBox {
                                        id: _tiffCompression
                                        objectName: "tiffCompression"
                                        model: ExportRules.TiffCompressions
                                        currentIndex: ExportRules.entryIndex(ExportRules.TiffCompressions,
                                                                             mainSettings.saveTiffCompression) // qmllint disable unqualified
                                        onCurrentValueChanged: if (_panel.built) _private.saveOptionsRefresh()
                                    }
                                }
                                OptionRow {
                                    visible: _private.optionRows.tiff
                                    label: qsTr("Bit depth:")
                                    WComboBox {
                                        id: _tiffBitDepth
                                        objectName: "tiffBitDepth"
                                        readonly property var entries: ExportRules.tiffBitDepths(_tiffCompression.currentText)
                                        model: entries
                                        currentIndex: ExportRules.entryIndex(entries, mainSettings.saveTiffBitDepth) // qmllint disable unqualified
                                        onCurrentValueChanged: if (_panel.built) _private.saveOptionsRefresh()
                                    }
                                }
                                WLabeledSlider {
                                    id: _heifCompression
                                    objectName: "heifCompression"
                                    Layout.fillWidth: true
                                    visible: _private.optionRows.heic
                                    text: qsTr("Compress")
                                    from: 1
                                    to: 100
                                    stepSize: 1
                                    value: Number(mainSettings.saveHeifCompression) // qmllint disable unqualified
                                    onEditingFinished: if (_panel.built) _private.saveOptionsRefresh()
                                }
                                OptionRow {
                                    visible: _private.optionRows.dng
                                    label: qsTr("Compression:")
                                    WComboBox {
                                        id: _dngCompression
                                        objectName: "dngCompression"
                                        model: ExportRules.DngCompressions
                                        currentIndex: ExportRules.entryIndex(ExportRules.DngCompressions,
                                                                             mainSettings.saveDngCompression) // qmllint disable unqualified
                                        onCurrentValueChanged: if (_panel.built) _private.saveOptionsRefresh()
                                    }
                                }
                                NoteBox {
                                    objectName: "forcedTiffWarning"
                                    Layout.fillWidth: true
                                    visible: _private.showForcedTiffWarning
                                    text: ExportRules.ForcedTiffWarning
                                }
                                NoteBox {
                                    objectName: "dngModelWarning"
                                    Layout.fillWidth: true
                                    visible: _private.showUnsupportedDngModelWarning
                                    text: ExportRules.DngModelWarning
                                }
                            }
                        }
                    }

                    RowLayout {
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.fillWidth: true
                        Layout.preferredHeight: 36
                        spacing: 8

                        WButton {
                            objectName: "cancelButton"
                            type: WButton.Type.Secondary
                            size: WButton.Size.Compact
                            Layout.fillWidth: true
                            visible: _top.imageExporter.status !== ImageExporter.Status.Processing
                            text: _top.imageExporter.status === ImageExporter.Status.Finished
                                  || _top.imageExporter.status === ImageExporter.Status.Paused ? qsTr("Close window")
                                                                                              : qsTr("Cancel")
                            onClicked: {
                                _top.hide()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            objectName: "saveButton"
                            type: WButton.Type.Primary
                            size: WButton.Size.Compact
                            Layout.fillWidth: true
                            visible: _top.imageExporter.status === ImageExporter.Status.NotStarted
                            text: qsTr("Save")
                            onClicked: {
                                _private.startSave()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            objectName: "pauseButton"
                            type: WButton.Type.Secondary
                            Layout.fillWidth: true
                            visible: _top.imageExporter.status === ImageExporter.Status.Processing
                            text: qsTr("Pause processing")
                            onClicked: {
                                _top.imageExporter.pause()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            objectName: "resumeButton"
                            type: WButton.Type.Primary
                            Layout.fillWidth: true
                            visible: _top.imageExporter.status === ImageExporter.Status.Paused
                            text: qsTr("Resume processing")
                            onClicked: {
                                _top.imageExporter.resume()
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                        WButton {
                            objectName: "exportAgainButton"
                            type: WButton.Type.Secondary
                            Layout.fillWidth: true
                            visible: _top.imageExporter.status === ImageExporter.Status.Finished
                            text: qsTr("Export again")
                            onClicked: {
                                _top.hide(false)
                                _top.show(false)
                                globalFocus.forceActiveFocus() // qmllint disable unqualified
                            }
                        }
                    }
                }
            }

            Component.onCompleted: {
                _private.queueView = _queue
                _private.prefixField = _prefixField
                _private.suffixField = _suffixField
                _private.overwriteSwitch = _overwriteSwitch
                _private.folderBox = _folderBox
                _private.optionControls = {
                    "jpegQuality": _jpegQuality, "pngCompression": _pngCompression, "pngBitDepth": _pngBitDepth,
                    "tiffCompression": _tiffCompression, "tiffBitDepth": _tiffBitDepth,
                    "heifCompression": _heifCompression, "dngCompression": _dngCompression
                }
                _private.formatBox = _formatBox
                _panel.built = true
            }
        }
    }

    // The queue: the rows of the selected images.
    DelegateModel {
        id: _queueModel
        model: _exportModel
        groups: [
            DelegateModelGroup {
                id: _allGroup
                name: "all"
                includeByDefault: true
            },
            DelegateModelGroup {
                name: "selected"
            }
        ]
        filterOnGroup: "selected"
        delegate: ExportFileDelegate {
            imageExporter: _top.imageExporter
            shouldOverwriteFiles: _top.shouldOverwriteFiles
        }
    }

    // A note or warning box.
    component NoteBox: Rectangle {
        id: _note

        property alias text: _noteText.text
        property bool footnote: false

        implicitHeight: _noteText.implicitHeight + (BrisaStyle.darkMode ? 0 : 16)
        radius: 4
        color: BrisaStyle.darkMode ? "transparent" : "#F5E194"

        WLabel {
            id: _noteText
            x: BrisaStyle.darkMode ? 0 : 8
            y: BrisaStyle.darkMode ? 0 : 8
            width: _note.width - 12
            wrapMode: Text.WordWrap
            type: _note.footnote ? WLabel.Type.Footnote : WLabel.Type.Body
            color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.alwaysDark
        }
    }

    // A labelled option list.
    component OptionRow: RowLayout {
        property alias label: _optionLabel.text
        Layout.fillWidth: true
        WLabel {
            id: _optionLabel
            Layout.fillWidth: true
            color: BrisaStyle.color.lighterGray
        }
    }
}
