import QtQuick
import pictora

// The crop road as the window runs it, for the crop tests: a crop record
// with the session controller's two setters, the pending crop, the crop view
// and the crop card, wired as the preview, the right panel and the window
// wire them.
Item {
    id: host

    width: 1000
    height: 700

    required property size imageSize
    property var recordCrop: Qt.rect(0, 0, 1, 1)
    property real recordRotation: 0
    property var image: null

    // The pending crop.
    property rect pendingRect: Qt.rect(0, 0, 1, 1)
    property real pendingRotation: 0
    property size pendingRatio: Qt.size(0, 0)

    readonly property alias record: _record
    readonly property alias view: _view
    readonly property alias card: _card
    readonly property var handles: {
        for (let i = 0; i < _view.children.length; ++i) {
            if (_view.children[i].objectName === "cropHandles")
                return _view.children[i]
        }
        return null
    }

    QtObject {
        id: _record
        property var currentImageData: ({ cropRoi: host.recordCrop, rotation: host.recordRotation,
                                          cropRatio: Qt.size(0, 0) })
        property var ratioCalls: []

        function setCropRatio(ratio: size) {
            ratioCalls = ratioCalls.concat([Qt.size(ratio.width, ratio.height)])
            currentImageData = Object.assign({}, currentImageData, { cropRatio: ratio })
        }
        function setCrop(rect: rect, rotation: real) {
            currentImageData = Object.assign({}, currentImageData, { cropRoi: rect, rotation: rotation })
        }

        // The pending ratio follows the record's.
        onCurrentImageDataChanged: host.pendingRatio = currentImageData.cropRatio
    }

    CropView {
        id: _view
        width: 700
        height: 700
        flickArea: null
        controlState: _record
        cropMode: _card.cropMode
        cropAspect: host.pendingRatio
        currentCropRect: _record.currentImageData.cropRoi
        currentRotation: _record.currentImageData.rotation
        currentCropRatio: _record.currentImageData.cropRatio
        fullImageSize: host.imageSize
        shiftPressed: false
        altPressed: false
        onCropRectChanged: host.pendingRect = cropRect
        onCropRotationChanged: host.pendingRotation = cropRotation
    }

    CropControls {
        id: _card
        x: 720
        width: 270
        controlState: _record
        currentImage: host.image
        currentSource: "/photos/crop.jpg"
        isAnimating: false
        actionsEnabled: true
        currentCropRect: host.pendingRect
        currentRotation: host.pendingRotation
        currentCropRatio: host.pendingRatio
        cropMode: CropControls.CropMode.AspectRatio
        inputSize: host.imageSize

        onSetCropRatio: ratio => host.pendingRatio = ratio
        onSetRotation: rotation => {
            host.pendingRotation = rotation
            _view.setRotation(rotation)
        }
        onFlipCropRatio: _view.flipCropRatio()
        onResetCrop: _view.resetCrop()
        onCropApplied: {
            _record.setCrop(host.pendingRect, host.pendingRotation)
            _record.setCropRatio(host.pendingRatio)
        }
        onCropCanceled: (rect, rotation, ratio) => {
            host.pendingRect = rect
            host.pendingRotation = rotation
            host.pendingRatio = ratio
        }
    }
}
