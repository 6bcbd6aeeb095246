import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora
import TIntegrations

// The render dialog of a Brisa filter: the output scale with the Upscale
// control's limits, the cloud or this computer, the render's progress. It
// closes on the result of its own commit; stopping or dismissing it puts
// the filter back as it was when the dialog opened, or removes a filter
// that was never rendered.
RenderDialogFrame {
    id: _top

    required currentImage
    required filterName
    required currentSource
    required property size originalSize
    required property rect currentCropRect

    readonly property var currentControls: controls && controls.currentControls[filterName]
                                           ? controls.currentControls[filterName] : ({})
    readonly property var params: currentControls.params ? currentControls.params : ({})
    readonly property var croppedSize: RenderDialogRules.croppedSize(originalSize, currentCropRect)
    readonly property real currentScale: params.scale ?? 0.01
    readonly property var limits: RenderDialogRules.brisaLimits(
        croppedSize,
        typeof tIntegrations !== "undefined" ? tIntegrations.pluginDisplayName : "", // qmllint disable unqualified
        typeof tIntegrations !== "undefined" && tIntegrations.pluginType === TIntegrations.PSAutomate, // qmllint disable unqualified
        controls ? controls.ENHANCE_PIXEL_MAX : 32000, minScale)
    readonly property real rawImageScale: RenderDialogRules.rawImageScale(
        croppedSize,
        typeof tIntegrations !== "undefined" ? tIntegrations.pluginDisplayName : "", // qmllint disable unqualified
        typeof tIntegrations !== "undefined" && tIntegrations.pluginType === TIntegrations.PSAutomate, // qmllint disable unqualified
        controls ? controls.ENHANCE_PIXEL_MAX : 32000)
    readonly property real maxScale: limits.maxScale
    readonly property real minScale: controls ? controls.ENHANCE_SCALE_MIN : 0.2
    readonly property int maxWidth: limits.maxWidth
    readonly property int maxHeight: limits.maxHeight
    readonly property bool hasRendered: params.hasRendered === true
    readonly property real hasRenderedScale: Number(params.hasRenderedScale ?? 0)
    readonly property bool canCloudRender: RenderDialogRules.brisaCanCloudRender(imageSize.width, imageSize.height,
                                                                                 currentScale)
    readonly property bool canRunBrisa: deviceTest
    readonly property bool shouldRerenderWarn: _private.shouldRerenderWarn
    readonly property string prevControls: _private.prevControls

    signal removeFilter(string filter)

    function setScale(scale: var, mode: string) {
        if (!_private.created || !_top.controls || _top.controls.currentIndex === -1 || scale === null
                || scale === undefined || !_top.visible || !_top.currentControls.category)
            return
        _top.controls.setParams(_top.filterName, FilterControlRules.upscaleFit(
            Number(scale), mode ?? "scale", _top.croppedSize.width, _top.croppedSize.height, _top.limits))
    }

    function applyUpscaleLimitsToResizeControls() {
        if (!_private.created || !_top.controls || _top.controls.currentIndex === -1 || _top.filterName === ""
                || !_top.visible)
            return
        _top.controls.setParams(_top.filterName, FilterControlRules.upscaleFitStored(
            _top.params, _top.croppedSize.width, _top.croppedSize.height, _top.limits, 1))
    }

    function chooseMax() {
        if (FilterControlRules.scaleCells.indexOf(_top.maxScale) < 0)
            _private.customChosen = true
        _top.setScale(_top.maxScale, "scale")
    }

    hostLoader: brisaProgressDialogLoader // qmllint disable unqualified
    title: "Brisa " + BrisaStyle.richTextColor("ZIDI", BrisaStyle.color.primeGreen)
    titleIcon: BrisaStyle.icon.colorPalette
    progressTitle: "Enhancing your image with Brisa"
    question: "Are you sure you want to cancel Brisa and stop rendering?"
    localEnding: "Brisa-Enhance"
    cloudEndings: ["Brisa-Enhance-Cloud"]
    ownStatusWord: "Enhancing"
    enhancingIsOwn: true
    preparingToken: "Brisa"
    lockingEnd: ".. ."
    cloudEnabled: canCloudRender
    estimateModel: "Brisa"
    estimateKind: "Enhance"
    estimateOutputSize: Qt.size(Math.round(imageSize.width * currentScale), Math.round(imageSize.height * currentScale))
    heading: hasRendered ? "Reprocess your image" : "Process your image to continue"
    explanation: "Choose the scale and whether to process the image in the cloud or locally."
    warnings: [
        { "name": "localWarning", "shown": !(canRunBrisa && compatibleOs && !isIntelMac),
          "text": "Local render is disabled for Intel Mac and MacOS 13 (Ventura) or lower machines." },
        { "name": "rerenderWarning",
          "shown": RenderDialogRules.brisaRerenderShown(shouldRerenderWarn, hasRenderedScale, currentScale),
          "text": "Changing scale may cause reprocessing and could take a long time to process to achieve better results." },
        { "name": "sizeWarning", "shown": !canCloudRender,
          "text": "Cloud render is not available for image larger than 128MP" }
    ]

    onCloudChosen: {
        _top.processSelection = false
        _top.run(RenderDialogRules.brisaCommit(true, _top.currentControls.category, _top.currentControls.model,
                                               _top.hasRenderedScale, _top.currentScale))
        _top.track("Brisa")
        _top.recordRenderId()
    }
    onLocalChosen: {
        _top.processSelection = false
        _top.run(RenderDialogRules.brisaCommit(false, _top.currentControls.category, _top.currentControls.model,
                                               _top.hasRenderedScale, _top.currentScale))
        _top.recordRenderId()
    }
    onDismissed: _top.run(RenderDialogRules.brisaRevert(_private.prevControls))
    onStopped: _top.run(RenderDialogRules.brisaRevert(_private.prevControls))
    onStepAction: (name) => {
        if (name === "removeFilter")
            _top.removeFilter(_top.filterName)
    }
    // The estimate follows the chosen scale.
    onEstimateOutputSizeChanged: {
        if (_private.created)
            _top.calculateEstimate()
    }
    onCurrentScaleChanged: _private.followScale()
    onCurrentCropRectChanged: {
        if (_top.currentCropRect.width > 0 && _top.currentCropRect.height > 0)
            _top.applyUpscaleLimitsToResizeControls()
    }
    onCroppedSizeChanged: {
        if (_private.created)
            _top.setScale(_top.params.scale, _top.params.mode ?? "scale")
    }
    Component.onCompleted: {
        const filter = _top.controls ? _top.controls.currentControls[_top.filterName] : undefined
        _private.prevControls = JSON.stringify(filter ?? {})
        _private.created = true
        _private.followScale()
    }

    QtObject {
        id: _private
        // Set once the dialog is complete and its snapshot taken: nothing
        // is written while it is being made.
        property bool created: false
        property bool shouldRerenderWarn: false
        property string prevControls: "{}"
        property bool customChosen: false

        // The grid shows the cell of the scale, or Custom.
        function followScale() {
            _scaleGrid.selectedItem = _private.customChosen ? FilterControlRules.customCell
                                                            : FilterControlRules.scaleCell(_top.currentScale)
        }

        // A value of the slider, also one that follows the stored scale.
        function sliderMoved(value: real) {
            if (RenderDialogRules.brisaRerenderWarns(_top.hasRenderedScale, _top.currentScale))
                _private.shouldRerenderWarn = true
            const shown = Math.max(_top.minScale, Math.min(_top.currentScale, _top.maxScale))
            if (_private.created && Math.abs(value - shown) > 1e-9)
                _top.setScale(value, "scale")
            _private.customChosen = FilterControlRules.scaleCells.indexOf(value) < 0
            _private.followScale()
        }
    }

    WLabel {
        Layout.preferredWidth: 100
        type: WLabel.Type.Body
        color: BrisaStyle.color.textSecondary
        text: "Scale"
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        spacing: 8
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
            onValueChanged: _private.sliderMoved(_scaleBox.value)
            onEditingFinished: _top.setScale(_scaleBox.value, "scale")
            // The field shows the default until the value first changes
            // after creation; the followed value is shown once created.
            Component.onCompleted: {
                const later = Qt.callLater
                later(_scaleBox.showValueText)
            }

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
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 32
            type: WButton.Type.Secondary
            text: "Max"
            onClicked: _top.chooseMax()
            background: Rectangle { // qmllint disable deferred-property-id
                radius: 4
                color: (_maxButton.hovered && tIntegrations.resizingSupported) // qmllint disable unqualified
                       || ((_top.params.mode ?? "scale") === "scale" && _top.currentScale === _top.maxScale)
                       ? BrisaStyle.color.gray : BrisaStyle.color.darkerGray
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 32
        radius: 4
        color: BrisaStyle.color.panelBkg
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
                    if (!_private.customChosen && FilterControlRules.scaleCells.indexOf(_top.currentScale) >= 0) {
                        _private.customChosen = true
                        _scaleBox.editValue()
                    }
                } else if (_scaleGrid.selectedItem >= 0) {
                    _private.customChosen = false
                    const scale = FilterControlRules.scaleCells[_scaleGrid.selectedItem]
                    if (scale !== _top.currentScale)
                        _top.setScale(scale, "scale")
                }
            }
        }
    }
}
