import QtQuick
import pictora

// The render dialog of a dust & scratch filter: the cloud or this computer,
// then the render's progress until the result of its own commit arrives.
// Giving the render up switches the filter off and removes it.
RenderDialogFrame {
    id: _top

    required currentImage
    required filterName
    required currentSource

    readonly property bool canRunDustRemoval: deviceTest && !isIntelMac
    // The current image's filter order (read again whenever it changes).
    readonly property int orderLength: controls && controls.currentIndex >= 0 && controls.filterOrder
                                       ? Array.from(controls.getFilterOrder(controls.currentIndex) || []).length : 0

    signal removeFilter(string filter)

    hostLoader: dustRemovalProgressDialogLoader // qmllint disable unqualified
    title: "Dust & scratch"
    progressTitle: "Removing dust & scratches from your image"
    question: "Are you sure you want to cancel dust & scratch removal and stop rendering?"
    localEnding: "Dust Removal"
    cloudEndings: ["Dust Removal-Cloud"]
    ownStatusWord: "Removing dust"
    preparingToken: "dustRemoval"
    holdWord: "Focusing"
    estimateModel: "Dust-Scratch"
    estimateKind: "Restore"
    estimateOutputSize: imageSize
    explanation: "Choose whether to process the image in the cloud or locally."
    warnings: [
        { "name": "placementWarning", "shown": orderLength > 1,
          "text": "For the best result, Dust & scratch will run before other enhancements apart from Vozid udizi, Remove, and RAW Denoise" },
        { "name": "localWarning", "shown": !(canRunDustRemoval && compatibleOs),
          "text": "Local render is disabled for Intel Mac and MacOS 13 (Ventura) or lower machines" }
    ]

    onCloudChosen: {
        _top.processSelection = false
        _top.run(RenderDialogRules.dustCommit(true))
        _top.track("Dust Removal")
        _top.recordRenderId()
    }
    onLocalChosen: {
        _top.processSelection = false
        _top.run(RenderDialogRules.dustCommit(false))
        _top.recordRenderId()
    }
    onDismissed: _top.run(RenderDialogRules.dustRevert())
    onStopped: _top.run(RenderDialogRules.dustRevert())
    onStepAction: (name) => {
        if (name === "removeFilter")
            _top.removeFilter(_top.filterName)
    }
}
