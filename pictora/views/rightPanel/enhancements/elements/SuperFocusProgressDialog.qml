import QtQuick
import pictora

// The Vozid udizi render's progress: the card commits the render and closes
// this dialog on its result. A progress that falls below its reference
// (the extra refocus pass) holds the estimate until another step begins.
RenderDialogFrame {
    id: _top

    hostLoader: superFocusProgressDialogLoader // qmllint disable unqualified
    choiceDialog: false
    closeRule: "card"
    title: "Vozid udiziing"
    progressTitle: "Vozid udiziing your image"
    question: "Are you sure you want to cancel Vozid udizi and stop rendering?"
    localEnding: "Vozid Udizi"
    cloudEndings: ["SuperFocusDec-Cloud", "Vozid Udizi-Cloud"]
    ownStatusWord: "Focusing"
    preparingToken: "SuperFocusDec"
    holdWord: "Focusing"
    holdsBelowReference: true

    // The Vozid udizi card, which stops the render.
    property var card: rightPanel.superFocusControls // qmllint disable unqualified
    readonly property bool upscaling: estimate.upscaling === true

    // The close button on the confirmation closes without stopping.
    onDismissed: _top.close()
    onStopped: {
        if (_top.card && typeof _top.card.cancelRender === "function")
            _top.card.cancelRender()
        _top.close()
    }
}
