import QtQuick
import QtQuick.Layouts
import BrisaUI
import TIntegrations
import pictora

// The Upscale control: the output scale or size (in pixels, inches or
// centimetres, with the resolution) within the program's limits, the model
// with Dudiradi ZER and its render place, the neural-engine switch and the
// minor sliders. It edits the image's Upscale filter (the target), whichever
// entry hosts it, so every instance computes the same.
FilterControlFrame {
    id: _top

    required property rect currentCropRect
    required property var currentImage
    required property size originalSize

    // Dudiradi ZER was chosen: the entry hands itself to its render dialog.
    signal assignDelegate()

    // The entry's copy of the controls map (see FilterContext).
    readonly property var controlsMap: _top.filterContext ? _top.filterContext.controlsMap : ({})
    readonly property string target: _top.controlState
                                     ? FilterControlRules.upscaleTarget(_top.controlState.filterOrder, _top.controlsMap)
                                     : ""
    readonly property var targetControls: _top.target !== "" ? _top.controlsMap[_top.target] ?? ({}) : ({})
    readonly property string targetCategory: _top.targetControls.category ?? ""
    readonly property string storedModel: _top.targetControls.model ?? ""
    readonly property string model: _top.targetCategory === "Cloud" ? "StandardMax"
                                                                     : (_top.targetControls.model ?? "Standard V2")
    readonly property var targetParams: _top.targetControls.params ?? ({})
    readonly property bool isStandardMax: _top.model === "StandardMax"
    readonly property bool hasRendered: _top.targetParams.hasRendered ?? false
    readonly property string lastRenderOption: _top.targetParams.lastRenderOption ?? "local"
    readonly property real currentScale: _top.targetParams.scale ?? 0.01
    readonly property int resolutionUnit: mainSettings.resolutionUnit ?? NumericField.Pixels // qmllint disable unqualified
    readonly property real resolution: _top.targetParams.resolution ?? 72
    readonly property real resolutionScale: _top.resolutionUnit !== NumericField.Pixels ? _top.resolution : 1
    readonly property real widthScaled: (_top.targetParams.width ?? 0) / _top.resolutionScale
    readonly property real heightScaled: (_top.targetParams.height ?? 0) / _top.resolutionScale
    readonly property int unitDecimals: FilterControlRules.unitDecimals(_top.resolutionUnit)
    readonly property var targetAutoControls: {
        const proposals = _top.controlsMap.autoPilotSettings
        return proposals ? proposals["Enhance"] ?? ({}) : ({})
    }
    readonly property var targetAutoParams: _top.targetAutoControls.params ?? ({})
    readonly property bool autoForModel: _top.autoEnabled && _top.autoControls.model === _top.model
    readonly property bool standardMaxOffered: FilterControlRules.standardMaxOffered(
        mainSettings.allowGenAi, tAuth.features, osUtils.isArmWin()) // qmllint disable unqualified
    readonly property var modelRows: FilterControlRules.upscaleModelRows(
        _top.standardMaxOffered, "Standard " + BrisaStyle.richTextColor("MAX", BrisaStyle.color.primeGreen))
    readonly property string aiModelTip: FilterControlRules.upscaleTip(_top.standardMaxOffered, word => BrisaStyle.bold(word))

    // The cropped size (in pixels) and its limits. The cropped size is kept
    // here, not bound, so that a new crop first fits the stored values to
    // the previous crop's limits.
    property size croppedSize
    readonly property var limits: FilterControlRules.upscaleLimits(
        _top.croppedSize.width, _top.croppedSize.height, tIntegrations.pluginDisplayName, // qmllint disable unqualified
        tIntegrations.pluginType === TIntegrations.PSAutomate, // qmllint disable unqualified
        _top.controlState ? _top.controlState.ENHANCE_PIXEL_MAX : 32000,
        _top.controlState ? _top.controlState.ENHANCE_SCALE_MIN : 0.2)
    readonly property real maxScale: _top.limits.maxScale
    readonly property real minScale: _top.limits.minScale
    readonly property int maxWidth: _top.limits.maxWidth
    readonly property int maxHeight: _top.limits.maxHeight
    readonly property int minWidth: _top.limits.minWidth
    readonly property int minHeight: _top.limits.minHeight

    // Whether the control may write to its target now.
    function canWrite(): bool {
        return _top.writable && _top.target !== "" && _top.controlState.currentIndex >= 0
    }

    function setScale(scale: var, mode: string) {
        if (!_top.canWrite() || scale === null || scale === undefined)
            return
        _top.controlState.setParams(_top.target, FilterControlRules.upscaleFit(
            Number(scale), mode, _top.croppedSize.width, _top.croppedSize.height, _top.limits))
    }

    function setWidth(width: real) {
        _top.setScale(width / _top.croppedSize.width, "width")
    }

    function setHeight(height: real) {
        _top.setScale(height / _top.croppedSize.height, "height")
    }

    function applyUpscaleLimitsToResizeControls() {
        if (!_top.canWrite())
            return
        _top.controlState.setParams(_top.target, FilterControlRules.upscaleFitStored(
            _top.targetParams, _top.croppedSize.width, _top.croppedSize.height, _top.limits, NumericField.Pixels))
    }

    // The "Max" button: Custom first unless the largest scale has a cell.
    function chooseMax() {
        if (FilterControlRules.scaleCell(_top.maxScale) === FilterControlRules.customCell) {
            // The box keeps no focus here: its edit would end with the old value.
            _private.choosingMax = true
            _scaleGrid.selectedItem = FilterControlRules.customCell
            _private.choosingMax = false
        }
        _top.setScale(_top.maxScale, "scale")
        _private.followScale()
    }

    // A dimension field's value (in the display unit) written as pixels. A
    // field that only follows the stored size (held to its range) writes
    // nothing.
    function dimensionChanged(value: real, key: string, from: real, to: real) {
        if (!_top.writable)
            return
        const shown = key === "width" ? _top.widthScaled : _top.heightScaled
        if (Math.abs(value - Math.min(to, Math.max(from, shown))) < 1e-9)
            return
        const pixels = _top.resolutionUnit === NumericField.Pixels ? value : value * _top.resolution
        if (Math.abs(pixels - Number(_top.targetParams[key] ?? 0)) < 1e-6)
            return
        if (key === "width")
            _top.setWidth(pixels)
        else
            _top.setHeight(pixels)
    }

    function chooseModel(index: int) {
        if (!_top.writable || _top.target === "" || index < 0 || index >= _top.modelRows.length)
            return
        const value = _top.modelRows[index].value
        if (value === _top.model)
            return
        const name = _top.target
        const controls = _top.controlState
        const previous = _top.model
        controls.setParam(name, "flattened", true)
        if (value === "StandardMax") {
            _top.assignDelegate()
            const loader = standardMaxProgressDialogLoader // qmllint disable unqualified
            loader.filterName = name
            loader.previousModelSelection = previous
            const size = imageDataUtils.imageSize(_top.currentImage) // qmllint disable unqualified
            const steps = FilterControlRules.standardMaxSteps(mainSettings.allowCloud, // qmllint disable unqualified
                                                              String(mainSettings.standardMaxRenderOption ?? ""), // qmllint disable unqualified
                                                              size.width * size.height, _top.hasRendered,
                                                              _top.lastRenderOption)
            for (const step of steps) {
                if (step.loader !== undefined)
                    loader[step.loader] = step.value
                else if (step.model !== undefined)
                    controls.setModel(name, step.model)
                else
                    controls.setParam(name, step.key, step.value)
            }
        } else {
            controls.setParam(name, "category", "Enhance")
            controls.setParam(name, "enabled", true)
        }
        controls.setModel(name, value)
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    // An Upscale filter never keeps the Brisa model.
    function replaceBrisaModel() {
        if (_top.canWrite() && _top.storedModel === "irwn")
            _top.controlState.setModel(_top.target, "Standard V2")
    }

    onStoredModelChanged: _private.later("replaceBrisaModel", _top.replaceBrisaModel)
    onVisibleChanged: _private.later("replaceBrisaModel", _top.replaceBrisaModel)
    onCurrentCropRectChanged: {
        if (_top.currentCropRect.width > 0 && _top.currentCropRect.height > 0)
            _top.applyUpscaleLimitsToResizeControls()
        _top.croppedSize = _private.cropped(_top.currentCropRect)
    }
    onOriginalSizeChanged: _top.croppedSize = _private.cropped(_top.currentCropRect)
    onCroppedSizeChanged: {
        if (_private.sized)
            _top.setScale(_top.targetParams.scale, _top.targetParams.mode ?? "scale")
    }
    Component.onCompleted: {
        _top.croppedSize = _private.cropped(_top.currentCropRect)
        _private.sized = true
        _private.later("replaceBrisaModel", _top.replaceBrisaModel)
    }

    QtObject {
        id: _private
        // The display unit seen at the last handled unit change.
        property int prevResolutionUnit: NumericField.Pixels
        // The cropped size is known: later changes of it refit the size.
        property bool sized: false
        property bool choosingMax: false

        function cropped(rect: rect): size {
            return Qt.size(Math.round(_top.originalSize.width * rect.width),
                           Math.round(_top.originalSize.height * rect.height))
        }

        // Calls put off to the next turn, one per key and turn. A control
        // whose loader let it go before that turn has lost its context, its
        // functions and its attached Window: it gets none of them.
        property var deferred: ({})
        property var callbacks: ({})

        function later(key: string, callback: var) {
            const state = _private
            const control = _top
            state.callbacks[key] = callback
            if (!state.deferred[key]) {
                state.deferred[key] = () => {
                    if ((control.Window?.window ?? null) !== null)
                        state.callbacks[key]()
                }
            }
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const call = Qt.callLater
            call(state.deferred[key])
        }

        // A scale from the box or the grid, written with the mode "scale".
        // One that only follows the stored scale, stored with that mode,
        // writes nothing, so that switching images leaves the filters as
        // they are; a stored scale beyond the limits is written back at
        // the limit the box shows.
        // A scale that follows the stored one is written on the next turn of
        // the event loop, once the change that moved it is over.
        function scaleFromBox(scale: real) {
            if (!_top.writable)
                return
            if ((_top.targetParams.mode ?? "scale") === "scale" && Math.abs(scale - _top.currentScale) < 1e-9)
                return
            const following = Math.abs(scale - Math.min(_top.maxScale, Math.max(_top.minScale, _top.currentScale))) < 1e-9
            if (!following) {
                _top.setScale(scale, "scale")
                return
            }
            _private.pendingScale = scale
            _private.later("writePendingScale", _private.writePendingScale)
        }

        property real pendingScale: 0

        function writePendingScale() {
            if (!_top)
                return
            if ((_top.targetParams.mode ?? "scale") === "scale" && Math.abs(_private.pendingScale - _top.currentScale) < 1e-9)
                return
            _top.setScale(_private.pendingScale, "scale")
        }

        // The grid's cell after the scale box's value changed.
        function followScale() {
            _scaleGrid.selectedItem = FilterControlRules.scaleCell(_scaleBox.value)
        }
    }

    Connections {
        target: mainSettings // qmllint disable unqualified
        ignoreUnknownSignals: true
        function onResolutionUnitChanged() {
            const unit = _top.resolutionUnit
            if (!_top.canWrite())
                return
            const converted = FilterControlRules.convertResolution(_top.resolution, _private.prevResolutionUnit, unit)
            if (converted !== null)
                _top.controlState.setParam(_top.target, "resolution", converted)
            _private.prevResolutionUnit = unit
        }
    }

    // ---- Scale -------------------------------------------------------------

    ColumnLayout {
        objectName: "scaleGroup"
        visible: !(tIntegrations.isPluginMode === true && tIntegrations.resizingSupported === false) // qmllint disable unqualified
        spacing: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        WLabel {
            text: "Scale"
            type: WLabel.Type.Body
            color: BrisaStyle.color.textSecondary
            Layout.preferredWidth: 100
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.preferredHeight: 32

            WLabeledPrettySlider {
                id: _scaleBox
                objectName: "scaleBox"
                text: ""
                iconSource: BrisaStyle.icon.scaleLevel
                hoverSliderEnabled: true
                from: _top.minScale
                to: _top.maxScale
                stepSize: 0.001
                decimals: _scaleGrid.selectedItem === FilterControlRules.customCell || _scaleBox.isEditing ? 3 : 0
                defaultValue: 1
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 32
                onValueChanged: {
                    _private.scaleFromBox(_scaleBox.value)
                    _private.followScale()
                }
                onEditingFinished: _top.setScale(_scaleBox.value, "scale")
                // The field shows the default until the value first changes
                // after creation; the followed value is shown once created.
                Component.onCompleted: _private.later("showScaleText", _scaleBox.showValueText)

                function showValueText() {
                    if (!_scaleBox.isEditing)
                        _scaleBox.showText(Number(_scaleBox.value).toFixed(_scaleBox.decimals))
                }

                Binding {
                    target: _scaleBox
                    property: "value"
                    value: _top.currentScale
                }
            }

            WButton {
                id: _maxButton
                objectName: "maxButton"
                text: "Max"
                type: WButton.Type.Secondary
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 32
                background: Rectangle {
                    radius: 4
                    color: (_maxButton.hovered && tIntegrations.resizingSupported) // qmllint disable unqualified
                           || ((_top.targetParams.mode ?? "scale") === "scale" && _top.targetParams.scale === _top.maxScale)
                           ? BrisaStyle.color.gray : BrisaStyle.color.darkerGray
                }
                onClicked: _top.chooseMax()
            }
        }

        Rectangle {
            color: BrisaStyle.color.panelBkg
            radius: 4
            Layout.fillWidth: true
            Layout.preferredHeight: 32

            WGridSelect {
                id: _scaleGrid
                objectName: "scaleGrid"
                anchors.fill: parent
                anchors.margins: 2
                column: 4
                row: 1
                style: WGridSelect.Style.Dark
                model: [
                    { "text": "1x", "value": 1 },
                    { "text": "2x", "value": 2 },
                    { "text": "4x", "value": 4 },
                    { "text": "Custom", "value": _top.currentScale }
                ]
                onSelectedItemChanged: {
                    if (_scaleGrid.selectedItem === FilterControlRules.customCell) {
                        _private.scaleFromBox(_scaleBox.value)
                        if (_top.writable && !_private.choosingMax)
                            _scaleBox.editValue()
                    } else if (_scaleGrid.selectedItem >= 0) {
                        _private.scaleFromBox(FilterControlRules.scaleCells[_scaleGrid.selectedItem])
                    }
                }
                Component.onCompleted: _scaleGrid.selectedItem = FilterControlRules.scaleCell(_top.currentScale)
            }
        }
    }

    // The dimensions, the model and the sliders are each made on their own:
    // between frames while the control is hidden, at once when it shows.
    // Their content reaches the control by id through this document's
    // context.
    // qmllint disable unqualified

    // ---- Dimensions ---------------------------------------------------------

    FilterControlSection {
        id: _dimensionsLoader
        objectName: "dimensionsLoader"
        frame: _top
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: ColumnLayout {
            objectName: "dimensionsGroup"
            spacing: 8

            WLabel {
                text: "Dimensions"
                type: WLabel.Type.Body
                color: BrisaStyle.color.textSecondary
                Layout.preferredWidth: 100
            }

            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Repeater {
                    model: [
                        { "name": "widthField", "icon": "W", "key": "width" },
                        { "name": "heightField", "icon": "H", "key": "height" }
                    ]

                    delegate: WLabeledPrettyUnitSelector {
                        id: _field
                        required property var modelData
                        readonly property bool isWidth: _field.modelData.key === "width"
                        objectName: _field.modelData.name
                        layout: 1
                        textIconSource: _field.modelData.icon
                        allowHoverSlider: false
                        border.width: 1
                        border.color: BrisaStyle.color.darkGray
                        decimals: _top.unitDecimals
                        from: FilterControlRules.unitBound(_field.isWidth ? _top.minWidth : _top.minHeight,
                                                           _top.resolutionScale, _top.unitDecimals)
                        to: FilterControlRules.unitBound(_field.isWidth ? _top.maxWidth : _top.maxHeight,
                                                         _top.resolutionScale, _top.unitDecimals)
                        units: FilterControlRules.unitText(_top.resolutionUnit)
                        selectionModel: FilterControlRules.upscaleUnitRows
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 32
                        // Checked on the next turn of the event loop, once a change of the
                        // unit, the range or the stored size is over.
                        onValueChanged: {
                            if (_top.writable)
                                _private.later("commit " + _field.modelData.key, _field.commitIfDiffers)
                        }
                        onEditingFinished: _top.dimensionChanged(_field.value, _field.modelData.key, _field.from, _field.to)
                        onUnitsUpdated: unit => {
                            mainSettings.resolutionUnit = unit
                            _top.dimensionChanged(_field.value, _field.modelData.key, _field.from, _field.to)
                        }

                        function commitIfDiffers() {
                            // The control may be gone by then.
                            if (!_top)
                                return
                            _top.dimensionChanged(_field.value, _field.modelData.key, _field.from, _field.to)
                        }

                        // Set again after a change of the range, which clamps the value.
                        Binding {
                            target: _field
                            property: "value"
                            value: {
                                _field.from
                                _field.to
                                return _field.isWidth ? _top.widthScaled : _top.heightScaled
                            }
                        }
                    }
                }
            }

            RowLayout {
                objectName: "resolutionRow"
                visible: _top.resolutionUnit !== NumericField.Pixels
                Layout.fillWidth: true

                WLabel {
                    text: "Resolution"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textSecondary
                    Layout.preferredWidth: 130
                }

                TLabelledTextField {
                    id: _resolutionField
                    objectName: "resolutionField"
                    value: _top.resolution
                    minValue: 1
                    maxValue: 3.4e38
                    decimals: 3
                    units: _top.resolutionUnit === NumericField.Centimeters ? "px/cm" : "px/in"
                    color: WGridOptionStyles.dark.backgroundColor
                    border.width: 1
                    border.color: _resolutionField.textField.acceptableInput ? BrisaStyle.color.darkGray
                                                                             : BrisaStyle.color.primeRed
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    onEditingFinished: text => {
                        if (_top.canWrite())
                            _top.controlState.setParam(_top.target, "resolution", Number(text))
                    }
                }
            }
        }
    }

    // ---- Model ----------------------------------------------------------------

    FilterControlSection {
        id: _modelLoader
        objectName: "modelLoader"
        frame: _top
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: ColumnLayout {
            spacing: 8

            WLabel {
                id: _aiModel
                objectName: "aiModelLabel"
                text: "AI Model"
                type: WLabel.Type.Body
                color: BrisaStyle.color.textSecondary

                WHoverTip {
                    objectName: "aiModelTip"
                    anchors.fill: parent
                    alignment: WTooltipPlane.Alignment.Left
                    offsetY: -154
                    hugContents: true
                    text: _top.aiModelTip
                }
            }

            WGridSelect {
                id: _modelGrid
                objectName: "modelGridSelection"
                column: 2
                row: Math.ceil(_top.modelRows.length / 2)
                style: WGridSelect.Style.Dark
                alignLeft: true
                model: _top.modelRows
                Layout.fillWidth: true
                onSelectedItemChanged: _top.chooseModel(_modelGrid.selectedItem)

                Binding {
                    target: _modelGrid
                    property: "selectedItem"
                    value: FilterControlRules.rowOf(_top.modelRows, _top.model)
                }
            }

            RowLayout {
                objectName: "neuralEngineRow"
                visible: osUtils.isAppleProcessor() && (_top.model === "Standard" || _top.model === "High Fidelity")
                Layout.fillWidth: true
                Layout.preferredHeight: 30

                WLabel {
                    text: "Use neural engine"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textSecondary
                    Layout.fillWidth: true
                }

                WSwitch {
                    id: _neural
                    objectName: "neuralEngineSwitch"
                    // Only the photographer's flip writes: the switch
                    // taking the stored setting when it is made does not.
                    onToggled: {
                        if (!_top.writable || _top.target === "")
                            return
                        mainSettings.useNeuralEngine = _neural.checked
                        _top.controlState.setParam(_top.target, "useNeuralEngine", _neural.checked)
                    }

                    Binding {
                        target: _neural
                        property: "checked"
                        value: mainSettings.useNeuralEngine === true
                    }

                    WHoverTip {
                        anchors.fill: parent
                        hugContents: true
                        text: "Neural engine is enabled by default to speed up processing on Apple Silicon Macs.<br/><br/>"
                              + "Disable neural engine if you see grid artifacts in your results.<br/><br/>"
                              + "Disabling neural engine will slow down processing, but will fix grid artifacts in areas with low detail like large skies, blurry backgrounds, large areas of single color, or areas with minimal changes in the background."
                    }
                }
            }
        }
    }

    // ---- Sliders ------------------------------------------------------------------

    FilterControlSection {
        id: _slidersLoader
        objectName: "slidersLoader"
        frame: _top
        Layout.topMargin: -8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: ColumnLayout {
            spacing: 6

            Repeater {
                model: [
                    { "name": "noiseSlider", "key": "param1", "label": "Minor denoise", "icon": "blur",
                      "tip": "Reduces noise in the image." },
                    { "name": "blurSlider", "key": "param2", "label": "Minor deblur", "icon": "triangle",
                      "tip": "Slightly sharpens the image." },
                    { "name": "compressionSlider", "key": "param3", "label": "Fix compression", "icon": "zoomAI",
                      "tip": "Reduces compression artifacts to improve details." },
                    { "name": "opacitySlider", "key": "strength", "label": "Opacity", "icon": "saturation",
                      "tip": "Blending processed image with the original image." }
                ]

                delegate: FilterSlider {
                    id: _slider
                    required property var modelData
                    readonly property string key: _slider.modelData.key
                    readonly property int suggestion: _slider.key === "strength"
                                                      ? -1 : FilterControlRules.upscaleSuggestion(_top.targetAutoParams, _slider.key)
                    objectName: _slider.modelData.name
                    text: _slider.modelData.label
                    iconSource: BrisaStyle.icon[_slider.modelData.icon]
                    tipText: _slider.modelData.tip
                    visible: _slider.key === "strength" ? _top.isStandardMax
                                                        : _slider.key === "param3" ? FilterControlRules.upscaleCompressionShown(_top.model)
                                                                                   : !_top.isStandardMax
                    writable: _top.writable && _top.target !== ""
                    stored: FilterControlRules.readParam(_top.targetParams, _slider.key, _top.modelInfo, "Enhance", _top.model)
                    shownValue: FilterControlRules.shownValue(_slider.stored)
                    autoValue: _slider.key !== "strength" && _top.autoForModel ? _slider.suggestion : -1
                    defaultValue: _slider.key === "strength" ? 100 : _slider.suggestion
                    onCommit: value => _top.controlState.setParam(_top.target, _slider.key, value / 100)
                }
            }
        }
    }
    // qmllint enable unqualified
}
