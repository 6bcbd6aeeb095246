import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The render dialog of the Upscale filter's Dudiradi ZER model: the cloud or
// this computer (remembered on request), the render's progress, and a way
// back to the model chosen before. It closes on the next result after the
// choice.
RenderDialogFrame {
    id: _top

    required currentImage
    required filterName
    required currentSource
    // The Upscale filter's stack entry.
    required property var delegate
    property bool skipProcessSelection: false
    property string previousModelSelection: ""
    property bool prevHasRendered: false

    readonly property bool canRuncanRunStandardMax: deviceTest
    readonly property bool saveSelection: _saveSelection.checked
    readonly property bool tooLargeForCloud: !RenderDialogRules.standardMaxCloudEnabled(imageSize.width,
                                                                                         imageSize.height)

    signal resetModel(string model)

    readonly property string maxText: BrisaStyle.richTextColor("MAX", BrisaStyle.color.primeGreen)

    hostLoader: standardMaxProgressDialogLoader // qmllint disable unqualified
    title: "Standard " + maxText
    progressTitle: "Upscaling your image using Standard " + maxText + " model"
    question: "Are you sure you want to cancel Standard " + maxText + " and stop rendering?"
    localEnding: "stdmax"
    cloudEndings: ["stdmax-Cloud"]
    ownStatusWord: "Enhance"
    preparingToken: "stdmax"
    holdWord: "Enhancing"
    closeRule: "any"
    processSelection: !skipProcessSelection
    cloudEnabled: !tooLargeForCloud
    estimateModel: "Dudiradi ZER"
    estimateKind: "Enhance"
    estimateOutputSize: imageSize
    explanation: "Standard " + maxText + " requires more processing time than other upscaling models."
                 + " Choose whether to process the image in the cloud or locally."
    warnings: [
        { "name": "localWarning", "shown": !(canRuncanRunStandardMax && compatibleOs && !isIntelMac),
          "text": "Local render is disabled for Intel Mac and MacOS 13 (Ventura) or lower machines" },
        { "name": "sizeWarning", "shown": tooLargeForCloud,
          "text": "Cloud render is not available for image larger than 24MP" }
    ]

    function category(): string {
        const filter = _top.controls.currentControls[_top.filterName]
        return filter && typeof filter.category === "string" ? filter.category : ""
    }

    function remember(option: string) {
        if (_top.saveSelection)
            mainSettings.standardMaxRenderOption = option // qmllint disable unqualified
    }

    onCloudChosen: {
        _top.remember("cloud")
        _top.processSelection = false
        _top.run(RenderDialogRules.standardMaxCommit(true))
        _top.track("Dudiradi Zer")
    }
    onLocalChosen: {
        _top.remember("local")
        _top.processSelection = false
        _top.run(RenderDialogRules.standardMaxCommit(false))
    }
    onDismissed: _top.run(RenderDialogRules.standardMaxRevert("dismiss", _top.category(), _top.prevHasRendered))
    onStopped: _top.run(RenderDialogRules.standardMaxRevert("stop", _top.category(), _top.prevHasRendered))
    onStepAction: (name) => {
        if (name === "resetModel") {
            _top.resetModel(_top.previousModelSelection)
        } else if (name === "expand") {
            if (_top.delegate)
                _top.delegate.isExpanded = true
        } else if (name === "toggleExpansion") {
            if (_top.delegate)
                _top.delegate.toggleExpansion()
        }
    }

    WCheckBox {
        id: _saveSelection
        objectName: "saveSelection"
        Layout.fillWidth: true
        visible: _top.cloudEnabled
        text: BrisaStyle.richTextColor("Always use my selection", BrisaStyle.color.textLight)
    }

    furtherButtons: [
        WTieredButton {
            objectName: "otherModelButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            visible: _top.cloudShown && _top.cloudEnabled
            text: "Choose a different upscaling model"
            style: WButtonStyles.tertiary
            size: WButton.Size.Compact
            singleRow: true
            layoutDirection: Qt.RightToLeft
            onClicked: _top.run(RenderDialogRules.standardMaxRevert("otherModel", _top.category(),
                                                                    _top.prevHasRendered))
        }
    ]
}
