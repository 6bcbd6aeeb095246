import QtCore
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The bar along the bottom of the preview: the strip toggle, "Add images",
// "Select all", "Apply Vureruviz", the pan hint of the painting modes, the
// before/after capture, the processing status, the dimensions, the zoom list
// and the show-original eye. It changes no image state itself: the strip,
// the file dialog and the selection are reached through its signals.
Rectangle {
    id: _top

    required property var controlStateRef
    required property bool isFileViewExpanded
    required property real fitScale
    required property var flickArea
    required property bool originalRequested
    required property bool imageLoaded
    required property bool isLoadingImage
    required property bool isAutopilotRunning
    required property int progressState
    required property int editMode
    required property string fileName
    required property var currentScale
    required property size inputSize
    required property size croppedSize
    required property size outputSize
    required property var maskController
    required property string errorStatus
    required property bool viewOriginal

    // The engine whose state the bar reports: the window's.
    property var engine: imageProcessor // qmllint disable unqualified

    property alias originalActive: _private.originalActive
    readonly property alias zoomControl: _zoomControl

    // The engine's state and the results the bar reports.
    readonly property bool previewingSuperFocus: !!rightPanel.superFocusControls // qmllint disable unqualified
                                                 && rightPanel.superFocusControls.visible === true // qmllint disable unqualified
    readonly property string status: engine ? String(engine.status ?? "") : ""
    readonly property real progress: engine ? Number(engine.totalProgress ?? 0) : 0
    readonly property bool processing: engine ? engine.processing === true : false
    readonly property bool enhanced: BarRules.enhanced(processing, controlStateRef ? controlStateRef.filterOrder : [])
    property bool generativePreviewFinished: false
    readonly property bool generatingGenerativePreview: !!maskController
                                                        && maskController.generatingGenerativePreview === true
    readonly property var healingControls: controlStateRef && controlStateRef.currentControls
                                           ? controlStateRef.currentControls["GAN Removal"] : undefined
    readonly property bool healingNoStrokes: BarRules.healingNoStrokes(controlStateRef ? controlStateRef.currentControls : ({}))
    readonly property bool showReadyAddStrokes: editMode === RightPanel.EditMode.GanRemoval && healingNoStrokes

    signal setFileViewExpanded(bool expanded)
    signal openImageDialog()
    signal selectAllImages()
    signal deselectAllImages()

    function setZoomLevel(zoom: real) {
        _zoomControl.setZoomLevel(zoom)
    }

    color: BrisaStyle.color.almostBlack

    onFitScaleChanged: {
        if (editMode === RightPanel.EditMode.Crop) {
            _zoomControl.setToFit()
            Qt.callLater(_zoomControl.setToFit) // qmllint disable type
        }
    }

    Connections {
        target: _top.engine
        ignoreUnknownSignals: true
        function onGenerativePreviewFinished() {
            _top.generativePreviewFinished = true
        }
        function onProcessingChanged() {
            if (_top.processing)
                _top.generativePreviewFinished = false
        }
    }

    Component.onCompleted: _private.syncSelectAll()

    QtObject {
        id: _private
        property bool originalActive: false
        property bool sideBySideImageCaptured: false

        readonly property int loadedCount: _top.controlStateRef && _top.controlStateRef.loadedImages
                                           ? _top.controlStateRef.loadedImages.length : 0
        readonly property int selectedCount: _top.controlStateRef && _top.controlStateRef.selectedImages
                                             ? _top.controlStateRef.selectedImages.length : 0
        readonly property var cells: BarRules.cells({
            "loaded": loadedCount,
            "selected": selectedCount,
            "editMode": _top.editMode,
            "cardOpen": rightPanel.cardOpen === true, // qmllint disable unqualified
            "pluginMode": tIntegrations.isPluginMode === true, // qmllint disable unqualified
            "singleView": previewPanel.viewMode === ImagePreview.ViewMode.SingleView, // qmllint disable unqualified
            "processing": _top.processing,
            "enhanced": _top.enhanced,
            "generatingPreview": _top.generatingGenerativePreview,
            "errorStatus": _top.errorStatus,
            "viewOriginal": _top.viewOriginal,
            "healingNoStrokes": _top.healingNoStrokes
        }, RightPanel.EditMode)

        onLoadedCountChanged: syncSelectAll()
        onSelectedCountChanged: syncSelectAll()

        function syncSelectAll() {
            _selectAll.checked = BarRules.allSelected(selectedCount, loadedCount)
        }

        // A click anywhere on "Select all": the box flips, then acts.
        function toggleSelectAll() {
            _selectAll.checked = !_selectAll.checked
            if (BarRules.selectAllSignal(_selectAll.checked) === "selectAllImages")
                _top.selectAllImages()
            else
                _top.deselectAllImages()
        }

        function applyAutopilot() {
            const prompt = applyAutopilotToSelectedPrompt // qmllint disable unqualified
            if (!appContext.isMac) { // qmllint disable unqualified
                prompt.open()
                return
            }
            if (macUtils.askApplyConfirm(prompt.message, prompt.info) === 1000) // qmllint disable unqualified
                prompt.applyClicked()
        }

        function openSupportArticle(article: string) {
            const address = BarRules.supportLink(appContext.supportUrl, article) // qmllint disable unqualified
            if (address === "") {
                console.info("No support site is set; not opening " + article)
                return
            }
            BrisaStyle.openWebAddress(address)
        }

        // The before/after capture: the shown comparison view is grabbed and
        // saved when the grab arrives; the first capture of the run is
        // reported.
        function capture() {
            const view = _top.flickArea
            if (view && view.width > 0 && view.height > 0)
                view.grabToImage(function(result) { _private.saveCapture(result) })
            if (!sideBySideImageCaptured) {
                eventTracker.track("Side by Side Image Captured", { // qmllint disable unqualified
                    "os": BarRules.captureEventOs(appContext.isMac, osUtils.operatingSystemVersion()), // qmllint disable unqualified
                    "settings": JSON.stringify(_top.controlStateRef ? _top.controlStateRef.currentControls : {})
                })
                sideBySideImageCaptured = true
            }
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        // Saves a grab into the download folder (made when missing) under a
        // free name; a failed write leaves the popup without a file to show.
        function saveCapture(result: var) {
            _capturePopup.imageSource = result.url
            const location = StandardPaths.writableLocation(StandardPaths.DownloadLocation)
            const folder = imageUtils.urlToString(location) // qmllint disable unqualified
            const wanted = BarRules.capturePath(folder, _top.fileName)
            const path = wanted !== "" ? imageUtils.adjustPathWhenOverwriting(wanted) : "" // qmllint disable unqualified
            const saved = path !== "" && osUtils.makeFolder(folder) && result.saveToFile(path) === true // qmllint disable unqualified
            if (!saved)
                console.warn("Could not save the before/after capture to " + (path !== "" ? path : wanted !== "" ? wanted : folder))
            _capturePopup.savePath = saved ? path : ""
            _capturePopup.forceActiveFocus()
            _capturePopup.visible = !_capturePopup.visible
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        WButton {
            objectName: "stripToggle"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: _top.isFileViewExpanded ? BrisaStyle.icon.arrowDownDottedLine : BrisaStyle.icon.arrowUpDottedLine
            visible: _private.cells.stripToggle
            onClicked: {
                _top.setFileViewExpanded(!_top.isFileViewExpanded)
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
        }

        Rectangle {
            objectName: "stripSeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
            visible: _private.cells.stripSeparator
        }

        WButton {
            objectName: "addImagesButton"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.plus
            text: "Add images"
            visible: _private.cells.addImages
            onClicked: _top.openImageDialog()
        }

        Rectangle {
            objectName: "addSeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
            visible: _private.cells.addSeparator
        }

        Rectangle {
            id: _selectAllCell
            objectName: "selectAllCell"
            Layout.fillHeight: true
            Layout.preferredWidth: visible ? _selectAll.implicitWidth + 24 : 0
            visible: _private.cells.selectAll
            color: _selectAllArea.containsMouse ? BrisaStyle.color.black : "transparent"

            WCheckBox {
                id: _selectAll
                objectName: "selectAllBox"
                anchors.centerIn: parent
                text: "Select all"
                indicatorSize: 16
                labelType: WLabel.Type.Title
            }

            // Over the box too, so that the box flips only through the rule.
            MouseArea {
                id: _selectAllArea
                objectName: "selectAllArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: _private.toggleSelectAll()
            }
        }

        Rectangle {
            objectName: "selectAllSeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
            visible: _private.cells.selectAllSeparator
        }

        WButton {
            objectName: "applyAutopilotButton"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.auto
            text: "Apply Vureruviz"
            visible: _private.cells.applyAutopilot
            onClicked: _private.applyAutopilot()
        }

        Rectangle {
            objectName: "applySeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
            visible: _private.cells.applySeparator
        }

        Item {
            Layout.fillWidth: true
        }

        Row {
            objectName: "panHint"
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            visible: _private.cells.panHint

            WIconImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                source: BrisaStyle.icon.move
                color: BrisaStyle.color.lighterGray
            }

            WLabel {
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Footnote
                text: "Hold"
            }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: _spaceKey.implicitWidth + 8
                height: _spaceKey.implicitHeight + 8
                radius: 4
                color: "transparent"
                border.width: 1
                border.color: BrisaStyle.color.lighterGray

                WLabel {
                    id: _spaceKey
                    anchors.centerIn: parent
                    type: WLabel.Type.Footnote
                    text: "space"
                }
            }

            WLabel {
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Footnote
                text: "to pan"
            }
        }

        Item {
            Layout.fillWidth: true
        }

        WButton {
            id: _captureButton
            objectName: "captureButton"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.screenshot
            visible: _private.cells.capture
            enabled: BarRules.captureEnabled(_top.isLoadingImage, _top.isAutopilotRunning, _top.progressState,
                                             ProgressState.Completed)
            onClicked: _private.capture()

            WHoverTip {
                objectName: "captureTip"
                text: _capturePopup.visible ? "" : "Capture the preview to see the image before and after your edits."
            }

            SideBySideImageCapture {
                id: _capturePopup
                objectName: "capturePopup"
            }
        }

        WIconImage {
            objectName: "checkMark"
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            Layout.rightMargin: 8
            source: BrisaStyle.icon.checkSolid
            color: BrisaStyle.color.primeBlue
            visible: _private.cells.checkMark
        }

        WLabel {
            objectName: "resultWord"
            Layout.rightMargin: 8
            color: BrisaStyle.color.textLight
            text: BarRules.resultWord(_top.generativePreviewFinished, _top.previewingSuperFocus, _top.viewOriginal)
            visible: _private.cells.resultWord
        }

        WIconImage {
            objectName: "warningIcon"
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            Layout.rightMargin: 8
            source: BrisaStyle.icon.triangleWarning
            color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.almostWhite
            visible: _private.cells.warning
        }

        WLabel {
            objectName: "errorText"
            Layout.rightMargin: 8
            color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.almostWhite
            textFormat: Text.PlainText
            text: _top.errorStatus
            visible: _private.cells.errorText
        }

        WLabel {
            objectName: "helpLink"
            Layout.rightMargin: 8
            color: BrisaStyle.color.primeBlue
            text: "Learn more"
            visible: _private.cells.helpLink

            MouseArea {
                objectName: "helpLinkArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: _private.openSupportArticle(BarRules.modelErrorArticle)
            }
        }

        WBusySpinner {
            objectName: "busySpinner"
            Layout.rightMargin: 16
            size: 12
            running: visible
            visible: _private.cells.spinner
        }

        WLabel {
            objectName: "progressText"
            Layout.rightMargin: 8
            color: BrisaStyle.color.textLight
            text: BarRules.progressText(_top.status, _top.generatingGenerativePreview, _top.editMode,
                                        RightPanel.EditMode)
            visible: _private.cells.progressText
        }

        Rectangle {
            id: _progressTrack
            objectName: "progressTrack"
            Layout.preferredWidth: 157
            Layout.preferredHeight: 8
            Layout.rightMargin: 16
            radius: 4
            color: BrisaStyle.color.darkGray
            visible: _private.cells.progressBar

            Rectangle {
                objectName: "progressFill"
                height: parent.height
                width: BarRules.progressFill(_progressTrack.width, _top.progress, _top.status)
                radius: 4
                color: "#4198FF"
            }
        }

        DimensionFooter {
            objectName: "dimensionFooter"
            inputSize: _top.inputSize
            croppedSize: _top.croppedSize
            outputSize: _top.outputSize
        }

        ImageZoomControl {
            id: _zoomControl
            objectName: "zoomControl"
            Layout.minimumWidth: 72
            Layout.fillHeight: true
            currentScale: _top.currentScale
            fitScale: _top.fitScale
            enabled: _top.imageLoaded && !_top.isLoadingImage && _top.editMode !== RightPanel.EditMode.Crop
        }

        Rectangle {
            objectName: "zoomSeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
        }

        WButton {
            id: _eye
            objectName: "eyeButton"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.visibleEye
            selected: _top.originalRequested
            visible: _private.cells.eye
            enabled: !_top.isLoadingImage && _top.editMode !== RightPanel.EditMode.Crop
            onClicked: {
                _private.originalActive = !_private.originalActive
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }

            WHoverTip {
                objectName: "eyeTip"
                text: _eye.selected ? "Show enhanced" : "Show original"
                hugContents: true
            }
        }

        Rectangle {
            objectName: "endSeparator"
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
        }
    }
}
