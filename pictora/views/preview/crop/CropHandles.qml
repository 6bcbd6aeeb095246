import QtQuick
import pictora

// The crop view's pointer layer: turning outside the crop, panning inside it
// and resizing at its edges and corners. It keeps no crop of its own: every
// result leaves through its signals, and every crop from the pan and resize
// layers passes the update rule on the way.
Item {
    id: _top

    enum ImageSide {
        Right = 1,
        Top = 2,
        Left = 4,
        Bottom = 8
    }

    required property rect cropRect
    required property real rotation
    required property rect croppedRegion
    required property size fullImageSize
    required property real scale
    required property real padding
    required property size aspectRatio
    required property bool shiftPressed
    required property bool altPressed
    property int cropMode: 0

    readonly property real containerAspectRatio: width / height
    readonly property real imageAspectRatio: fullImageSize.width / fullImageSize.height
    // Without a known image size the divisions are undefined: the layers
    // ignore the pointer and the commands do nothing.
    readonly property bool hasImage: CropRules.hasImage(fullImageSize)

    signal updateCrop(point center, size size)
    signal updateRatio(size aspectRatio)
    signal updateRotation(real rotation)

    function setRotation(rotation: real) {
        _rotating.setRotation(rotation)
    }

    function setCropRatio(ratio: size) {
        _resizing.setCropRatio(ratio)
    }

    function flipCropRatio() {
        _resizing.flipCropRatio()
    }

    // A position in this layer to fractions of the whole image's fitted box.
    function mapToImage(point: point): point {
        const p = CropRules.mapToImage(point, width, height, fullImageSize, padding)
        return Qt.point(p.x, p.y)
    }

    function findNearestEdge(angle: real, point: point): var {
        return CropRules.findNearestEdge(angle, point, fullImageSize)
    }

    QtObject {
        id: _private

        // The update rule, for every crop of the pan and resize layers.
        function updateCrop(left: real, top: real, width: real, height: real) {
            const r = Qt.rect(left, top, width, height)
            if (!_top.hasImage || !CropRules.isFiniteRect(r))
                return
            const result = CropRules.updateCrop(r, _top.rotation, _top.fullImageSize, _top.cropMode, _top.aspectRatio)
            _top.updateCrop(Qt.point(result.center.x, result.center.y),
                            Qt.size(result.size.width, result.size.height))
            if (result.ratio)
                _top.updateRatio(Qt.size(result.ratio.width, result.ratio.height))
        }
    }

    RotatingHandles {
        id: _rotating
        anchors.fill: parent
        enabled: _top.hasImage
        cropRect: _top.cropRect
        rotation: _top.rotation
        fullImageSize: _top.fullImageSize
        mapToImage: _top.mapToImage
        findNearestEdge: _top.findNearestEdge

        onUpdateRotation: rotation => _top.updateRotation(rotation)
        onUpdateCrop: (center, size) => {
            _top.updateCrop(center, size)
            if (_top.cropMode === 1) {
                // The turned crop in Size mode: its new pixel size is the
                // ratio, clamped and reported through the update rule.
                const r = Qt.rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height)
                const fitted = CropRules.fitCropRatio(r, Qt.size(size.width * _top.fullImageSize.width,
                                                                 size.height * _top.fullImageSize.height),
                                                      _top.fullImageSize)
                _private.updateCrop(fitted.x, fitted.y, fitted.width, fitted.height)
            }
        }
    }

    PanningHandles {
        anchors.fill: parent
        enabled: _top.hasImage
        cropRect: _top.cropRect
        rotation: _top.rotation
        croppedRegion: _top.croppedRegion
        fullImageSize: _top.fullImageSize
        mapToImage: _top.mapToImage

        onUpdateCrop: (left, top, width, height) => _private.updateCrop(left, top, width, height)
    }

    ResizingHandles {
        id: _resizing
        anchors.fill: parent
        enabled: _top.hasImage
        cropRect: _top.cropRect
        rotation: _top.rotation
        croppedRegion: _top.croppedRegion
        fullImageSize: _top.fullImageSize
        scale: _top.scale
        aspectRatio: _top.aspectRatio
        shiftPressed: _top.shiftPressed
        altPressed: _top.altPressed
        cropMode: _top.cropMode
        mapToImage: _top.mapToImage
        findNearestEdge: _top.findNearestEdge

        onUpdateCrop: (left, top, width, height) => _private.updateCrop(left, top, width, height)
    }
}
