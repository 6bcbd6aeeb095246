pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// The Vozid udizi card: the version, focus boost and strength of one Vozid
// udizi filter, generated previews of clicked regions, the selection tab,
// and the render commit. While the card is shown the filter stays disabled;
// a cancel puts back the map it was shown with, or removes a filter that was
// never rendered. Hidden any other way (another image, another entry's edit
// mode), a rendered filter gets its map back in the image it belongs to.
Rectangle {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var imageData
    required property var maskController
    required property var currentImage
    property string filterName: "Vozid Udizi"
    property string parentCategory: "Vozid Udizi"
    property bool controlsTab: true
    property bool superFocusTipCollapsed: false

    readonly property int previewSize: FocusRules.previewSize(_state.isSuperFocusV2)
    readonly property bool requiresRender: FocusRules.requiresRender(_private.prevParams, _private.params, _top.controlsTab)
    readonly property var strokesHistory: _selection.strokesHistory
    readonly property bool previewBrushSize: _selection.previewBrushSize
    readonly property string currentModel: _state.currentModel
    readonly property Timer regenerationTimer: _regeneration
    readonly property Timer superFocusFeedbackTimer: _feedback

    signal procSuperpixels()
    signal removeFilter(string filter)
    signal openImageCollection(string filterToCollect)
    signal toggleHoverPreview(bool hovered)
    // The render of the card's commit has arrived: the panel leaves the card
    // (edit mode None) and hides its selection tutorial.
    signal renderCompleted()

    color: BrisaStyle.color.panelBkg
    z: 1

    function decreaseBrush() { _selection.decreaseBrush() }
    function increaseBrush() { _selection.increaseBrush() }
    function decreaseFeathering() { _selection.decreaseFeathering() }
    function increaseFeathering() { _selection.increaseFeathering() }
    function undo() { _selection.undo() }
    function redo() { _selection.redo() }
    function toggleMode() { _selection.toggleMode() }
    function switchBrushType() { _selection.switchBrushType() }

    function hasRendered(): bool {
        return FocusRules.wasRendered(_private.prev)
    }

    function renderButtonText(): string {
        return FocusRules.renderButtonText(_private.prevParams, _private.params, _top.controlsTab, _state.isSuperFocusV2)
    }

    function render(useCloud = false) {
        _private.clearPreviews()
        _private.setGenerating(false)
        const cs = _top.controlState
        if (!_top.requiresRender) {
            cs.setParam(_top.filterName, "enabled", true)
            _private.commit(cs.currentControls.changesCount)
            return
        }
        const writes = FocusRules.renderWrites(_state.isSuperFocusV2, useCloud, _top.parentCategory)
        cs.setModel(_top.filterName, writes[0][1])
        for (let i = 1; i < writes.length; ++i)
            cs.setParam(_top.filterName, writes[i][0], writes[i][1])
        _private.commit(cs.currentControls.changesCount)
        console.log("[PROC] Proc requested from super focus")
        if (useCloud)
            eventTracker.track("Cloud Render", FocusRules.cloudRenderEvent(_private.params, _private.imageSize)) // qmllint disable unqualified
    }

    function cancelRender() {
        _private.writeShown({ "enabled": false })
    }

    function handleCancel() {
        _private.settled = true
        if (_top.hasRendered()) {
            _private.writeShown(_private.prev)
            return
        }
        if (!_private.onShownImage())
            return
        _top.removeFilter(_top.filterName)
        eventTracker.track("Vozid Udizi Canceled", { "previews": _private.numPreviews }) // qmllint disable unqualified
    }

    function clearEstimate() {
        tCloud.estimatedSeconds = 0 // qmllint disable unqualified
    }

    function calculateEstimate(model: string) {
        _top.clearEstimate()
        const size = _private.imageSize
        tCloud.getEstimate(size, FocusRules.estimateKey(model), "Sharpen", // qmllint disable unqualified
                           FocusRules.estimateBoost(_private.boostEntries, _extraFocus.selectedItem,
                                                    _private.params.downscaling), size)
    }

    onVisibleChanged: {
        if (_top.visible)
            _private.show()
        else
            _private.hide()
    }

    onControlsTabChanged: {
        _private.setGenerating(false)
        const seed = FocusRules.tabSeed(_private.prevParams, _top.controlsTab)
        if (seed !== null)
            _top.controlState.setParam(_top.filterName, "seed", seed)
    }

    QtObject {
        id: _state

        readonly property string currentModel: FocusRules.cardModel(_private.currentControls.model)
        readonly property bool isSuperFocusV2: FocusRules.isV2(_private.currentControls.model)
        readonly property real detail: FocusRules.finite(_private.params.detail) ? _private.params.detail : 0.5
        readonly property real opacity: FocusRules.finite(_private.params.strength) ? _private.params.strength : 1.0
        readonly property bool generating: !!_top.maskController && _top.maskController.generatingGenerativePreview === true

        // Turned to version 2 while shown: the selection becomes the whole
        // image, written on the next turn, outside the change that turned it.
        onIsSuperFocusV2Changed: {
            if (!_state.isSuperFocusV2 || !_top.visible || !_private.onShownImage())
                return
            const later = Qt.callLater
            later(_private.selectWholeImage)
        }
    }

    QtObject {
        id: _private

        property string prevControls: "{}"
        property int renderId: -1
        // Whether the commit sent the filter to the cloud without a request
        // id, and the count of the write that stores the id after it.
        property bool committedToCloud: false
        property int requestIdCount: -1
        property int numPreviews: 0
        // The image the card was last shown for, and whether it has been
        // left by a completed render or a cancel since.
        property string shownImage: ""
        property bool settled: true

        readonly property var prev: FocusRules.snapshot(_private.prevControls)
        readonly property var prevParams: FocusRules.paramsOf(_private.prev)
        readonly property var currentControls: {
            const controls = _top.controlState ? _top.controlState.currentControls : undefined
            const settings = controls ? controls[_top.filterName] : undefined
            return settings ? settings : ({})
        }
        readonly property var params: FocusRules.paramsOf(_private.currentControls)
        readonly property size imageSize: imageDataUtils.imageSize(_top.currentImage) // qmllint disable unqualified
        readonly property bool boostShown: FocusRules.boostShown(_private.imageSize)
        readonly property var boostEntries: FocusRules.boostEntries(FocusRules.shorterSide(_private.imageSize),
                                                                    _state.isSuperFocusV2)

        onImageSizeChanged: {
            if (_top.visible)
                _top.calculateEstimate(_state.currentModel)
        }

        function selectWholeImage() {
            if (_state.isSuperFocusV2 && _top.visible && _private.onShownImage())
                _top.controlState.setSubjectSettings(_top.filterName, { "model": "All", "strokes": [] })
        }

        function setGenerating(on: bool) {
            if (_top.maskController)
                _top.maskController.generatingGenerativePreview = on
        }

        function clearPreviews() {
            if (_top.maskController)
                _top.maskController.clearGeneratedPreviews()
        }

        function cancelGeneration() {
            if (_state.generating && _top.imageProcessor)
                _top.imageProcessor.cancelProc()
        }

        function onShownImage(): bool {
            return !!_top.controlState && _top.controlState.currentImage === _private.shownImage
        }

        // Writes into the filter of the image the card was shown for, never
        // into another image's.
        function writeShown(map: var) {
            const cs = _top.controlState
            if (_private.onShownImage()) {
                for (const key of FocusRules.addedKeys(_private.params, map.params))
                    cs.removeKeyFromControlParams(_top.filterName, key)
                cs.setParams(_top.filterName, map)
                return
            }
            const index = cs.indexOf(_private.shownImage)
            if (index < 0)
                return
            const controls = cs.getControls(index)
            if (!controls[_top.filterName])
                return
            const update = {}
            update[_top.filterName] = map
            cs.setControls(index, update)
        }

        function show() {
            const cs = _top.controlState
            _private.numPreviews = 0
            _private.shownImage = cs.currentImage
            const settings = cs.currentControls[_top.filterName]
            _private.prevControls = settings ? JSON.stringify(settings) : "{}"
            _private.settled = false
            // Nothing to set up without the filter.
            if (!settings)
                return
            cs.setModel(_top.filterName, _state.currentModel)
            if (_top.maskController)
                _top.maskController.generativePreviewSize = _top.previewSize
            _strengthSelector.selectedItem = FocusRules.entryIndex(FocusRules.strengthEntries,
                                                                   _private.params.superFocusStrength)
            _extraFocus.selectedItem = FocusRules.entryIndex(_private.boostEntries, _private.params.downscaling)
            cs.setParam(_top.filterName, "enabled", false)
            const seed = FocusRules.shownSeed(_private.params)
            if (seed !== null)
                cs.setParam(_top.filterName, "seed", seed)
            _top.calculateEstimate(_state.currentModel)
        }

        function hide() {
            _private.clearPreviews()
            _regeneration.stop()
            if (FocusRules.restoresOnHide(_private.settled, _private.prev))
                _private.writeShown(_private.prev)
            _private.settled = true
        }

        // The V2 sliders: every change while shown is written, and one
        // regeneration follows a burst.
        function sliderMoved(key: string, value: real) {
            if (!_top.visible || !_private.onShownImage())
                return
            _top.controlState.setParam(_top.filterName, key, FocusRules.sliderParam(value))
            if (!_regeneration.running)
                _regeneration.start()
        }

        function regenerate() {
            const mc = _top.maskController
            if (mc && mc.generativePreviews.length > 0) {
                const boxes = mc.generativePreviews.slice()
                mc.clearGeneratedPreviews()
                const uid = _top.imageProcessor.inputImage.uid
                for (const box of boxes)
                    mc.addGeneratedPreview(uid, box.center, box.scale)
            }
            _top.imageProcessor.procCurrentRoi(true)
        }

        function changesCount(): int {
            const controls = _top.controlState ? _top.controlState.currentControls : undefined
            return controls ? controls.changesCount : -1
        }

        function commit(count: int) {
            _private.renderId = count
            _private.committedToCloud = RenderDialogRules.waitsForCloudId(_private.currentControls)
            _private.requestIdCount = -1
        }

        function complete() {
            superFocusProgressDialogLoader.active = false // qmllint disable unqualified
            _private.settled = true
            const first = !_top.hasRendered()
            _top.renderCompleted()
            const settings = mainSettings // qmllint disable unqualified
            const counted = FocusRules.completionCount(settings.allowEventTracking, settings.neverShowAgainImageCollection,
                                                       !first, settings.numPendingCollect)
            if (counted === null)
                return
            settings.numPendingCollect = counted.count
            if (counted.startFeedback)
                _feedback.start()
        }
    }

    Timer {
        id: _regeneration
        interval: 500
        repeat: false
        onTriggered: _private.regenerate()
    }

    Timer {
        id: _feedback
        interval: 15000
        repeat: false
        onTriggered: _top.openImageCollection(FocusRules.feedbackFilter(_state.isSuperFocusV2))
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true

        function onGenerativePreviewFinished(uid: string, imageData: var) {
            const mc = _top.maskController
            if (mc) {
                const textures = Object.assign({}, mc.generativePreviewTextures)
                textures[uid] = imageData
                mc.generativePreviewTextures = textures
            }
            _private.setGenerating(false)
            _private.numPreviews += 1
            _top.imageProcessor.procCurrentRoi()
        }

        function onCancelProc() {
            if (!_state.generating)
                return
            const mc = _top.maskController
            mc.removeGeneratedPreview(mc.generativePreviews.length - 1)
            _private.setGenerating(false)
            _top.imageProcessor.procCurrentRoi()
        }

        function onProcResultChanged() {
            if (!superFocusProgressDialogLoader.active) // qmllint disable unqualified
                return
            const result = _top.imageProcessor.procResult
            if (!result || (result.changesCount !== _private.renderId && result.changesCount !== _private.requestIdCount))
                return
            _private.complete()
        }

        function onSaveNetworkRequestId(filter: string, requestId: string) {
            if (filter !== _top.filterName || requestId.length === 0)
                return
            _private.requestIdCount = RenderDialogRules.requestIdCount(_private.renderId, _private.changesCount(),
                                                                       _private.committedToCloud)
        }
    }


    // ---- Controls tab ------------------------------------------------------

    Flickable {
        id: _controlsArea
        objectName: "controlsArea"
        anchors.top: parent.top
        anchors.bottom: _tip.top
        width: parent.width
        visible: _top.controlsTab
        clip: true
        contentHeight: _controlsColumn.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: WScrollBar {
            width: 6
            height: 145
        }

        ColumnLayout {
            id: _controlsColumn
            width: _controlsArea.width
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8

                WLabel {
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textSecondary
                    text: "Version"
                }

                WComboBox {
                    id: _version
                    objectName: "superFocusVersionSelector"
                    Layout.fillWidth: true
                    style: WComboBox.Style.DarkAndOutline
                    model: [
                        { "text": "Vozid udizi " + BrisaStyle.richTextColor("V1", BrisaStyle.color.primeGreen),
                          "value": "SuperFocusDec" },
                        { "text": "Vozid udizi " + BrisaStyle.richTextColor("V2", BrisaStyle.color.primeGreen),
                          "value": "SuperFocusV2" }
                    ]
                    currentIndex: _state.isSuperFocusV2 ? 1 : 0
                    onActivated: index => {
                        const value = index === 1 ? "SuperFocusV2" : "SuperFocusDec"
                        if (!_top.visible || (index === 1) === _state.isSuperFocusV2)
                            return
                        _top.controlState.setModel(_top.filterName, value)
                        if (_top.maskController)
                            _top.maskController.generativePreviewSize = _top.previewSize
                        _top.calculateEstimate(value)
                        globalFocus.forceActiveFocus() // qmllint disable unqualified
                    }
                }

                WLabel {
                    objectName: "instructionTitle"
                    Layout.topMargin: 8
                    Layout.fillWidth: true
                    visible: _private.boostShown
                    type: WLabel.Type.CTA
                    color: BrisaStyle.color.textLight
                    wrapMode: Text.WordWrap
                    text: "Choose your settings and select an area to preview."
                }

                WLabel {
                    Layout.fillWidth: true
                    visible: _private.boostShown
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textLight
                    wrapMode: Text.WordWrap
                    text: "Once you're satisfied, process the image to continue."
                }

                RowLayout {
                    Layout.topMargin: 8
                    visible: _private.boostShown
                    spacing: 3
                    WLabel {
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.textSecondary
                        text: "Focus boost"
                    }
                    WIconImage {
                        Layout.preferredWidth: 12
                        Layout.preferredHeight: 12
                        source: BrisaStyle.icon.info
                        color: BrisaStyle.color.textSecondary

                        WHoverTip {
                            anchors.fill: parent
                            alignment: WTooltipPlane.Alignment.Top
                            hugContents: true
                            text: "Choose a creativity boost settings,\nthis will be baked into your\nimage during processing\n\nUse on very blurry images! Focus\nboost corrects images that are\nmissing detail by downscaling your\nimage then upscaling the results\nback to the original size."
                        }
                    }
                }

                WGridSelect {
                    id: _extraFocus
                    objectName: "extraFocusSelector"
                    Layout.fillWidth: true
                    visible: _private.boostShown
                    column: 3
                    row: 1
                    style: WGridSelect.Style.Dark
                    model: _private.boostEntries
                    selectedItem: 0
                    onSelectedItemChanged: {
                        const entry = _private.boostEntries[_extraFocus.selectedItem]
                        if (!_top.visible || !entry)
                            return
                        _private.clearPreviews()
                        _top.controlState.setParam(_top.filterName, "downscaling", entry.value)
                        _top.controlState.setParam(_top.filterName, "focusBoost", entry.text)
                        _private.cancelGeneration()
                        _top.calculateEstimate(_state.currentModel)
                    }
                }

                WLabel {
                    Layout.topMargin: 8
                    visible: !_state.isSuperFocusV2
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textSecondary
                    text: "Sharpen strength"
                }

                WGridSelect {
                    id: _strengthSelector
                    objectName: "strengthSelector"
                    Layout.fillWidth: true
                    visible: !_state.isSuperFocusV2
                    column: 3
                    row: 1
                    style: WGridSelect.Style.Dark
                    model: FocusRules.strengthEntries
                    selectedItem: -1
                    onSelectedItemChanged: {
                        const entry = FocusRules.strengthEntries[_strengthSelector.selectedItem]
                        if (!_top.visible || !entry)
                            return
                        _private.clearPreviews()
                        _top.controlState.setParam(_top.filterName, "superFocusStrength", entry.value)
                        _private.cancelGeneration()
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8

                WLabel {
                    visible: _state.isSuperFocusV2
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.textLight
                    text: "Post process settings"
                }

                WLabeledPrettySlider {
                    id: _strengthSlider
                    objectName: "strengthSlider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    visible: _state.isSuperFocusV2
                    enabled: !_state.generating
                    text: "Strength"
                    iconSource: BrisaStyle.icon.dial
                    from: 0
                    to: 100
                    defaultValue: 50
                    onValueChanged: _private.sliderMoved("detail", _strengthSlider.value)

                    Binding {
                        target: _strengthSlider
                        property: "value"
                        value: _state.detail * 100
                    }
                }

                WLabeledPrettySlider {
                    id: _opSlider
                    objectName: "opSlider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    visible: _state.isSuperFocusV2
                    enabled: !_state.generating
                    text: "Opacity"
                    iconSource: BrisaStyle.icon.saturation
                    from: 1
                    to: 100
                    defaultValue: 100
                    onValueChanged: _private.sliderMoved("strength", _opSlider.value)

                    Binding {
                        target: _opSlider
                        property: "value"
                        value: _state.opacity * 100
                    }
                }

                WButton {
                    objectName: "clearPreviewButton"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    type: WButton.Type.Destructive
                    size: WButton.Size.Compact
                    text: "Clear preview"
                    enabled: !!_top.maskController && _top.maskController.generativePreviews.length > 0 && !_state.generating
                    onClicked: _private.clearPreviews()
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: BrisaStyle.color.darkGray
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumHeight: 20
                    Layout.fillHeight: true
                }
            }
        }
    }

    // ---- Selection tab -----------------------------------------------------

    Flickable {
        id: _selectionArea
        objectName: "selectionArea"
        anchors.top: parent.top
        anchors.bottom: _tip.top
        width: parent.width
        visible: !_top.controlsTab
        clip: true
        contentHeight: _selectionColumn.implicitHeight + 20
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: WScrollBar {
            width: 6
            height: 145
        }

        ColumnLayout {
            id: _selectionColumn
            width: _selectionArea.width
            spacing: 8

            WLabel {
                Layout.topMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                type: WLabel.Type.CTA
                color: BrisaStyle.color.textLight
                text: "Selection settings"
            }

            WLabel {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.textSecondary
                wrapMode: Text.WordWrap
                text: "If your original photograph has a shallow depth of field, we recommend selecting just the subject of your image."
            }

            SubjectControls {
                id: _selection
                objectName: "superFocusSelection"
                Layout.fillWidth: true
                Layout.preferredHeight: _selection.implicitHeight > 0 ? _selection.implicitHeight : 560
                Layout.bottomMargin: 20
                filterContext: FilterContext {
                    controlState: _top.controlState
                    filterName: _top.filterName
                }
                maskController: _top.maskController
                imageProcessor: _top.imageProcessor
                currentImage: _top.currentImage
                onProcSuperpixels: _top.procSuperpixels()
            }
        }
    }

    // ---- Tips --------------------------------------------------------------

    Rectangle {
        id: _tip
        objectName: "superFocusTip"
        anchors.bottom: parent.bottom
        width: parent.width
        readonly property bool hiddenForGood: mainSettings.neverShowSuperFocusTip === true // qmllint disable unqualified
        height: _tip.hiddenForGood ? 0 : (_top.superFocusTipCollapsed ? 64 : 186)
        visible: !_tip.hiddenForGood
        color: BrisaStyle.color.panelBkg

        WButton {
            objectName: "showTipsButton"
            anchors.fill: parent
            anchors.margins: 16
            visible: _top.superFocusTipCollapsed
            type: WButton.Type.Duotone
            size: WButton.Size.Compact
            text: "Show tips"
            onClicked: _top.superFocusTipCollapsed = false
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 8
            visible: !_top.superFocusTipCollapsed
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                WLabel {
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.primeBlue
                    text: "Vozid udizi tips"
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "collapseTipsButton"
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.close
                    onClicked: _top.superFocusTipCollapsed = true

                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                }
            }

            Rectangle {
                Layout.leftMargin: 16
                Layout.preferredWidth: 240
                Layout.preferredHeight: 107
                radius: 4
                color: BrisaStyle.color.darkGray

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        WLabel {
                            Layout.alignment: Qt.AlignTop
                            color: BrisaStyle.color.textSecondary
                            text: BrisaStyle.bold("1")
                        }
                        WLabel {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            color: BrisaStyle.color.textLight
                            wrapMode: Text.WordWrap
                            text: "Works best for soft and out of focus image"
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        WLabel {
                            Layout.alignment: Qt.AlignTop
                            color: BrisaStyle.color.textSecondary
                            text: BrisaStyle.bold("2")
                        }
                        WLabel {
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            wrapMode: Text.WordWrap
                            textFormat: Text.RichText
                            text: BrisaStyle.richTextColor("After applying ", BrisaStyle.color.textSecondary)
                                  + BrisaStyle.richTextColor("Vozid udizi ", BrisaStyle.color.textLight)
                                  + BrisaStyle.richTextColor("use ", BrisaStyle.color.textSecondary)
                                  + BrisaStyle.richTextColor("Recover faces ", BrisaStyle.color.textLight)
                                  + BrisaStyle.richTextColor("and ", BrisaStyle.color.textSecondary)
                                  + BrisaStyle.richTextColor("Preserve text", BrisaStyle.color.textSecondary)
                        }
                    }
                }
            }

            WCheckBox {
                objectName: "neverShowTipCheck"
                Layout.leftMargin: 16
                Layout.bottomMargin: 16
                text: "Don't show again"
                onCheckedChanged: {
                    if (checked)
                        mainSettings.neverShowSuperFocusTip = true // qmllint disable unqualified
                }
            }
        }
    }
}
