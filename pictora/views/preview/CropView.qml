import QtQuick
import pictora

// Stand-in for the crop view until the crop tools are built: it shows the
// input layer centred, keeps the applied crop and reports it once.
Item {
    id: _top

    required property FlickableImage flickArea
    required property var controlState
    required property int cropMode
    required property size cropAspect
    required property rect currentCropRect
    required property real currentRotation
    required property size currentCropRatio
    required property size fullImageSize
    required property bool shiftPressed
    required property bool altPressed

    // The pending crop: a normalised rectangle and its rotation in radians.
    property rect cropRect
    property real cropRotation
    readonly property bool moving: false

    function resetCrop() {
        cropRect = Qt.rect(0, 0, 1, 1)
        cropRotation = 0
    }

    function setRotation(rotation: real) {
        cropRotation = rotation
    }

    function setCropRatio(ratio: var) {
    }

    function flipCropRatio() {
    }

    onFlickAreaChanged: if (flickArea) flickArea.parent = _container
    Component.onCompleted: {
        if (flickArea)
            flickArea.parent = _container
        // Both are reported once, with the applied crop.
        const c = currentCropRect
        if (cropRect.x === c.x && cropRect.y === c.y && cropRect.width === c.width && cropRect.height === c.height)
            cropRectChanged()
        else
            cropRect = c
        if (cropRotation === currentRotation)
            cropRotationChanged()
        else
            cropRotation = currentRotation
    }
    Component.onDestruction: osUtils.clearCursor() // qmllint disable unqualified

    Item {
        id: _container
        objectName: "cropContainer"
        anchors.centerIn: parent
        width: _top.flickArea ? Math.min(_top.flickArea.contentWidth, _top.width) : 0
        height: _top.flickArea ? Math.min(_top.flickArea.contentHeight, _top.height) : 0
    }
}
