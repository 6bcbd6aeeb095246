import QtQuick
import pictora

// Moves the image under the crop by a drag inside the crop region: the crop
// centre moves the other way, its turned bounding box held in the image.
Item {
    id: _top

    required property rect cropRect
    required property real rotation
    required property rect croppedRegion
    required property size fullImageSize
    required property var mapToImage

    signal updateCrop(real left, real top, real width, real height)

    QtObject {
        id: _private

        property rect prevCrop
        property point panStart

        function handlePanning(mousePoint: point) {
            const r = CropRules.panCrop(prevCrop, _top.rotation, _top.fullImageSize, panStart, mousePoint)
            _top.updateCrop(r.x, r.y, r.width, r.height)
        }

        // After the current event, so that a clear from the area being left
        // in the same turn comes first.
        function setCursorLater(url: string) {
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const later = Qt.callLater
            later(_private.setCursor, url)
        }

        function setCursor(url: string) {
            osUtils.setCursor(url) // qmllint disable unqualified
        }
    }

    MouseArea {
        id: _area
        x: _top.croppedRegion.x * _top.width
        y: _top.croppedRegion.y * _top.height
        width: _top.croppedRegion.width * _top.width
        height: _top.croppedRegion.height * _top.height
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton

        function toImage(mouse: var): point {
            return _top.mapToImage(Qt.point(mouse.x + x, mouse.y + y))
        }

        onEntered: {
            if (!pressed)
                _private.setCursorLater(baseTheme.icon.grab) // qmllint disable unqualified
        }
        onExited: {
            if (!pressed)
                osUtils.clearCursor() // qmllint disable unqualified
        }
        onPressed: mouse => {
            _private.prevCrop = _top.cropRect
            _private.panStart = toImage(mouse)
        }
        onPositionChanged: mouse => {
            if (pressed)
                _private.handlePanning(toImage(mouse))
        }
        onPressedChanged: {
            if (pressed)
                osUtils.changeCursor(baseTheme.icon.grabbed) // qmllint disable unqualified
            else if (containsMouse)
                osUtils.changeCursor(baseTheme.icon.grab) // qmllint disable unqualified
            else
                osUtils.clearCursor() // qmllint disable unqualified
        }
    }
}
