import QtQuick
import pictora

// Turns the image about the crop centre by a drag outside the crop; the crop
// keeps its centre and ratio and shrinks until its corners stay inside the
// image. The same step serves a rotation set by number.
Item {
    id: _top

    required property rect cropRect
    required property real rotation
    required property size fullImageSize
    required property var mapToImage
    required property var findNearestEdge

    signal updateCrop(point center, size size)
    signal updateRotation(real rotation)

    function setRotation(rotation: real) {
        if (!CropRules.hasImage(fullImageSize))
            return
        _private.prevCrop = cropRect
        _private.rotationStep(rotation)
    }

    QtObject {
        id: _private

        property rect prevCrop
        property real prevRot: 0
        property real rotStart: 0
        property string currentCursor: ""

        function rotationStep(rotation: real) {
            _top.updateRotation(rotation)
            const result = CropRules.rotationStep(prevCrop, rotation, _top.fullImageSize)
            _top.updateCrop(Qt.point(result.center.x, result.center.y),
                            Qt.size(result.size.width, result.size.height))
        }

        function cursorAt(x: real, y: real): string {
            return baseTheme.icon[CropRules.rotationCursor(_top.mapToImage(Qt.point(x, y)))] // qmllint disable unqualified
        }

        // After the current event, so that a clear from the area being left
        // in the same turn comes first.
        function setCursorLater(url: string) {
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const later = Qt.callLater
            later(_private.setCursor, url)
        }

        function setCursor(url: string) {
            currentCursor = url
            osUtils.setCursor(url) // qmllint disable unqualified
        }
    }

    MouseArea {
        id: _area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton

        onEntered: {
            if (!pressed)
                _private.setCursorLater(_private.cursorAt(mouseX, mouseY))
        }
        onExited: {
            if (!pressed)
                osUtils.clearCursor() // qmllint disable unqualified
        }
        onPressed: mouse => {
            _private.prevCrop = _top.cropRect
            _private.prevRot = _top.rotation
            _private.rotStart = CropRules.pointerAngle(_top.mapToImage(Qt.point(mouse.x, mouse.y)))
        }
        onPositionChanged: mouse => {
            const cursor = _private.cursorAt(mouse.x, mouse.y)
            if (cursor !== _private.currentCursor) {
                _private.currentCursor = cursor
                osUtils.changeCursor(cursor) // qmllint disable unqualified
            }
            if (pressed) {
                const a = CropRules.pointerAngle(_top.mapToImage(Qt.point(mouse.x, mouse.y)))
                _private.rotationStep(a - _private.rotStart + _private.prevRot)
            }
        }
        onReleased: {
            if (!containsMouse)
                osUtils.clearCursor() // qmllint disable unqualified
        }
    }
}
