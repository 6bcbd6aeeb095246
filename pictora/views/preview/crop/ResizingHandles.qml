pragma ComponentBehavior: Bound
import QtQuick
import pictora

// Resizes the crop by its edge strips and corner squares, with the ratio
// locked or free (Shift inverts the lock while dragging, Alt keeps the
// centre), and fits, sizes and flips the crop on command. Every crop leaves
// through `updateCrop` for the handle layer's update rule.
Item {
    id: _top

    required property rect cropRect
    required property real rotation
    required property rect croppedRegion
    required property size fullImageSize
    required property real scale
    required property size aspectRatio
    required property bool shiftPressed
    required property bool altPressed
    required property int cropMode
    required property var mapToImage
    required property var findNearestEdge

    readonly property real imageAspectRatio: fullImageSize.width / fullImageSize.height
    readonly property bool lockedAspectRatio: (aspectRatio.width >= 0 && aspectRatio.height >= 0) !== shiftPressed
    readonly property bool resizing: _leftEdgeMA.pressed || _rightEdgeMA.pressed || _bottomEdgeMA.pressed
                                     || _topEdgeMA.pressed || _topLeftMA.pressed || _topRightMA.pressed
                                     || _bottomLeftMA.pressed || _bottomRightMA.pressed

    signal updateCrop(real left, real top, real width, real height)

    // Fits the crop to the pixel ratio ratio.width : ratio.height about its
    // centre, shrinking one side and growing none.
    function setCropRatio(ratio: size) {
        if (!CropRules.hasImage(fullImageSize))
            return
        const r = CropRules.fitCropRatio(cropRect, ratio, fullImageSize)
        updateCrop(r.x, r.y, r.width, r.height)
    }

    // Size mode: a crop of |ratio.width| by |ratio.height| pixels about its
    // centre; an unset size is ignored.
    function setSize(ratio: size) {
        if (!CropRules.hasImage(fullImageSize) || (ratio.width === 0 && ratio.height === 0)
                || !isFinite(ratio.width) || !isFinite(ratio.height))
            return
        const r = CropRules.sizeCrop(cropRect, ratio, fullImageSize)
        updateCrop(r.x, r.y, r.width, r.height)
    }

    // The crop in the other orientation about its centre, within the turned image.
    function flipCropRatio() {
        if (!CropRules.hasImage(fullImageSize))
            return
        _private.setPrevCrop(cropRect)
        const r = CropRules.flipCrop(_private.prevCrop, rotation, fullImageSize)
        updateCrop(r.x, r.y, r.width, r.height)
    }

    onAspectRatioChanged: {
        if (resizing)
            return
        if (cropMode === 1)
            setSize(aspectRatio)
        else
            setCropRatio(aspectRatio)
    }
    onShiftPressedChanged: {
        if (resizing)
            _private.ratio = CropRules.pixelRatio(cropRect, fullImageSize)
    }
    onAltPressedChanged: {
        if (resizing)
            _private.setPrevCrop(cropRect)
    }

    QtObject {
        id: _private

        // The reference crop of a drag and its pixel ratio.
        property rect prevCrop
        property real ratio: 1
        // The crop box's edges in this layer.
        readonly property real left: _top.croppedRegion.x * _top.width
        readonly property real right: (_top.croppedRegion.x + _top.croppedRegion.width) * _top.width
        readonly property real top: _top.croppedRegion.y * _top.height
        readonly property real bottom: (_top.croppedRegion.y + _top.croppedRegion.height) * _top.height

        function setPrevCrop(r: rect) {
            if (CropRules.sameRect(r, prevCrop))
                return
            prevCrop = r
            ratio = CropRules.pixelRatio(r, _top.fullImageSize)
        }

        function handleResizing(mousePoint: point, side: int) {
            const error = CropRules.sideError(side)
            if (error) {
                console.error(error, side)
                return
            }
            const r = CropRules.handleResizing({
                prevCrop: prevCrop, ratio: ratio, rotation: _top.rotation, imageSize: _top.fullImageSize,
                scale: _top.scale, alt: _top.altPressed, locked: _top.lockedAspectRatio
            }, mousePoint, side)
            _top.updateCrop(r.x, r.y, r.width, r.height)
        }

        // After the current event, so that a clear from the handle being
        // left in the same turn comes first.
        function setCursorLater(url: string) {
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const later = Qt.callLater
            later(_private.setCursor, url)
        }

        function setCursor(url: string) {
            osUtils.setCursor(url) // qmllint disable unqualified
        }
    }

    component Handle: MouseArea {
        id: _handle

        required property int side
        required property string cursor

        hoverEnabled: true
        acceptedButtons: Qt.LeftButton

        onEntered: {
            if (!pressed)
                _private.setCursorLater(cursor)
        }
        onExited: {
            if (!pressed)
                osUtils.clearCursor() // qmllint disable unqualified
        }
        onPressed: _private.setPrevCrop(_top.cropRect)
        onPositionChanged: mouse => {
            if (pressed)
                _private.handleResizing(_top.mapToImage(Qt.point(mouse.x + x, mouse.y + y)), side)
        }
        onReleased: {
            if (!containsMouse)
                osUtils.clearCursor() // qmllint disable unqualified
        }
    }

    Handle {
        id: _leftEdgeMA
        objectName: "leftEdgeMA"
        side: CropHandles.ImageSide.Left
        cursor: baseTheme.icon.eastWest // qmllint disable unqualified
        x: _private.left - 10
        y: _private.top
        width: 20
        height: _private.bottom - _private.top
    }
    Handle {
        id: _rightEdgeMA
        objectName: "rightEdgeMA"
        side: CropHandles.ImageSide.Right
        cursor: baseTheme.icon.eastWest // qmllint disable unqualified
        x: _private.right - 10
        y: _private.top
        width: 20
        height: _private.bottom - _private.top
    }
    Handle {
        id: _bottomEdgeMA
        objectName: "bottomEdgeMA"
        side: CropHandles.ImageSide.Bottom
        cursor: baseTheme.icon.northSouth // qmllint disable unqualified
        x: _private.left
        y: _private.bottom - 10
        width: _private.right - _private.left
        height: 20
    }
    Handle {
        id: _topEdgeMA
        objectName: "topEdgeMA"
        side: CropHandles.ImageSide.Top
        cursor: baseTheme.icon.northSouth // qmllint disable unqualified
        x: _private.left
        y: _private.top - 10
        width: _private.right - _private.left
        height: 20
    }
    Handle {
        id: _topLeftMA
        objectName: "topLeftMA"
        side: CropHandles.ImageSide.Top | CropHandles.ImageSide.Left
        cursor: baseTheme.icon.northWestSouthEast // qmllint disable unqualified
        x: _private.left - 10
        y: _private.top - 10
        width: 20
        height: 20
    }
    Handle {
        id: _topRightMA
        objectName: "topRightMA"
        side: CropHandles.ImageSide.Top | CropHandles.ImageSide.Right
        cursor: baseTheme.icon.northEastSouthWest // qmllint disable unqualified
        x: _private.right - 10
        y: _private.top - 10
        width: 20
        height: 20
    }
    Handle {
        id: _bottomLeftMA
        objectName: "bottomLeftMA"
        side: CropHandles.ImageSide.Bottom | CropHandles.ImageSide.Left
        cursor: baseTheme.icon.northEastSouthWest // qmllint disable unqualified
        x: _private.left - 10
        y: _private.bottom - 10
        width: 20
        height: 20
    }
    Handle {
        id: _bottomRightMA
        objectName: "bottomRightMA"
        side: CropHandles.ImageSide.Bottom | CropHandles.ImageSide.Right
        cursor: baseTheme.icon.northWestSouthEast // qmllint disable unqualified
        x: _private.right - 10
        y: _private.bottom - 10
        width: 20
        height: 20
    }
}
