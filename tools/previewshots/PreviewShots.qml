import QtQuick
import QtQuick.Window
import BrisaUI
import pictora

// Hosts the image preview over the real engine for the screenshots: each
// step sets a view and a zoom; `ready` turns true once the step's result is
// on screen (at once for the crop view).
Window {
    id: _top

    readonly property int stepCount: 7
    readonly property bool ready: _private.crop || preview.previewImageFlickable.opacity === 1
    readonly property var engine: imageProcessor // qmllint disable unqualified
    readonly property var session: controlState // qmllint disable unqualified
    readonly property var photo: photoData // qmllint disable unqualified
    readonly property var controls: ({
        "Exposure Adjust": { category: "Exposure Adjust", model: "Exposure G", enabled: true, locked: false,
                             params: { param1: 0.9 }, subjectSettings: {} }
    })
    readonly property var order: ["Exposure Adjust"]

    // Step: 0 single at fit, 1 single at 100 %, 2 side by side at fit, 3 side
    // by side at 100 %, 4 split in the middle, 5 split dragged, 6 crop view.
    function show(step: var, dark: var) {
        BrisaStyle.darkMode = dark
        _private.crop = step === 6
        preview.cropping = false
        preview.controlsAreLocked = false
        preview.editMode = RightPanel.EditMode.None
        const modes = [0, 0, 1, 1, 2, 2]
        if (step < 6) {
            preview.manuellySetViewMode(modes[step])
            if (step === 1 || step === 3)
                preview.resetZoom()
            else
                preview.zoomToFit()
            if (step === 5) {
                const divider = preview.flickArea.separator
                divider.offset = -Math.round(divider.previewWidth * 0.2)
                divider.updatePosition(0.5 + divider.offset / divider.previewWidth)
            }
        } else {
            preview.editMode = RightPanel.EditMode.Crop
            preview.controlsAreLocked = true
            preview.cropping = true
        }
    }

    width: 960
    height: 640
    visible: true
    color: BrisaStyle.color.black

    Component.onCompleted: {
        engine.params = controls
        engine.inputImage = photo
        preview.beforeImageData = photo
    }

    QtObject {
        id: _private
        property bool crop: false
    }

    ImagePreview {
        id: preview
        anchors.fill: parent
        controlState: _top.session
        imageProcessor: _top.engine
        currentImage: _top.photo.filepath
        currentControls: _top.controls
        filterOrder: _top.order
        procResult: _top.engine.procResult
        onRequestProc: function(roi) {
            if (roi.width > 0 && roi.height > 0 && !moving)
                _top.engine.procRequest(roi, _top.order)
        }
    }
}
