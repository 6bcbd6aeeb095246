import QtQuick
import CropOverlay
import pictora

// The crop editor over the preview: the input layer, turned by the crop
// rotation, under a crop box that stays centred in the view, darkened outside
// the box, with the grid and the handles on top. It owns the crop being
// edited (a centre, a size and a rotation), announces every change of it, and
// stores each ratio the handles report in the image's crop record. Nothing is
// processed again: the input layer is drawn through a live texture.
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

    // The pending crop: a normalised rectangle and its rotation in radians
    // (positive turns the image clockwise on screen).
    readonly property rect cropRect: _private.completed ? _private.rect : Qt.rect(0, 0, 0, 0)
    readonly property real cropRotation: _private.completed ? _private.rotation : 0
    readonly property bool moving: false

    readonly property real padding: 0.05
    readonly property real containerAspectRatio: width / height
    readonly property real imageAspectRatio: fullImageSize.width / fullImageSize.height
    // The view's zoom relative to the zoom at which the whole image fits;
    // without a layer, the fit itself.
    readonly property real cropScale: _private.hasGeometry && flickArea
                                      ? CropRules.cropScale(flickArea.currentZoom, width, height, fullImageSize,
                                                            osUtils.devicePixelRatio) // qmllint disable unqualified
                                      : 1
    readonly property rect croppedRegion: {
        if (!_private.hasGeometry)
            return Qt.rect(0, 0, 0, 0)
        const r = CropRules.croppedRegion(width, height, fullImageSize, _private.size, cropScale, padding)
        return Qt.rect(r.x, r.y, r.width, r.height)
    }
    readonly property point imageOffset: {
        if (!_private.hasGeometry)
            return Qt.point(0, 0)
        const o = CropRules.imageOffset(width, height, fullImageSize, _private.center, cropScale, padding)
        return Qt.point(o.x, o.y)
    }

    function resetCrop() {
        _private.center = Qt.point(0.5, 0.5)
        _private.size = Qt.size(1, 1)
        _private.rotation = 0
    }

    function setCropRect(rect: rect) {
        _private.center = Qt.point(rect.x + rect.width / 2, rect.y + rect.height / 2)
        _private.size = Qt.size(rect.width, rect.height)
    }

    function setRotation(rotation: real) {
        _private.rotation = rotation
        _handles.setRotation(rotation)
    }

    function setCropRatio(ratio: size) {
        _handles.setCropRatio(ratio)
    }

    function flipCropRatio() {
        _handles.flipCropRatio()
    }

    onFlickAreaChanged: if (flickArea) flickArea.parent = _container
    onCurrentCropRectChanged: setCropRect(currentCropRect)
    onCurrentRotationChanged: setRotation(currentRotation)
    // A ratio the handles reported themselves is the crop's own already.
    onCurrentCropRatioChanged: {
        if (currentCropRatio.width !== _private.reportedRatio.width
                || currentCropRatio.height !== _private.reportedRatio.height)
            setCropRatio(currentCropRatio)
    }
    onCropModeChanged: {
        // Queued before the card's unlock that the same click queues: the
        // pixel size is reported first, and the unlock then negates it.
        if (cropMode === 1)
            _private.queueSizeModeFit()
    }

    Component.onCompleted: {
        if (flickArea)
            flickArea.parent = _container
        setCropRect(currentCropRect)
        setRotation(currentRotation)
        // Both are announced once, so that the pending crop starts equal to
        // the applied one.
        const rectBefore = Qt.rect(cropRect.x, cropRect.y, cropRect.width, cropRect.height)
        const rotationBefore = cropRotation
        _private.completed = true
        if (CropRules.sameRect(rectBefore, cropRect))
            cropRectChanged()
        if (rotationBefore === cropRotation)
            cropRotationChanged()
    }
    Component.onDestruction: osUtils.clearCursor() // qmllint disable unqualified

    QtObject {
        id: _private

        property point center: Qt.point(0.5, 0.5)
        property size size: Qt.size(1, 1)
        property real rotation: 0
        readonly property rect rect: Qt.rect(center.x - size.width / 2, center.y - size.height / 2,
                                             size.width, size.height)
        readonly property bool hasGeometry: CropRules.hasImage(_top.fullImageSize) && _top.width > 0
                                            && _top.height > 0
        // The outputs follow the crop once completion has taken the
        // applied one, so that it is announced only once.
        property bool completed: false
        // The last ratio the handles reported and the record was given.
        // (Never 0 by 0: a report is at least one pixel each way.)
        property size reportedRatio: Qt.size(0, 0)

        function queueSizeModeFit() {
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const later = Qt.callLater
            later(_private.sizeModeFit)
        }

        function sizeModeFit() {
            _top.setCropRatio(Qt.size(size.width * _top.fullImageSize.width, size.height * _top.fullImageSize.height))
        }
    }

    // The input layer's own place; it is drawn only through the texture below.
    // The layer takes no input here: the handles do. Being disabled also
    // keeps its hover areas from asking the window where the pointer is
    // while the window is torn down: the texture holds on to this item
    // past the window's own teardown.
    Item {
        id: _container
        objectName: "cropContainer"
        anchors.centerIn: parent
        enabled: false
        width: _top.flickArea ? Math.min(_top.flickArea.contentWidth, _top.width) : 0
        height: _top.flickArea ? Math.min(_top.flickArea.contentHeight, _top.height) : 0
    }

    // The image, turned about the crop centre, which lies on the view centre.
    Item {
        id: _image
        objectName: "cropImage"
        x: _top.imageOffset.x * _top.width
        y: _top.imageOffset.y * _top.height
        width: (1 - 2 * _top.padding) * (_top.flickArea ? _top.flickArea.contentWidth : 0)
        height: (1 - 2 * _top.padding) * (_top.flickArea ? _top.flickArea.contentHeight : 0)
        transform: Rotation {
            origin.x: _private.center.x * _image.width
            origin.y: _private.center.y * _image.height
            angle: _private.rotation * 180 / Math.PI
        }

        TCloneShader {
            anchors.fill: parent
            source: ShaderEffectSource {
                // The layer's own place rather than the layer, which the
                // preview owns and outlives this view with.
                sourceItem: _container
                hideSource: true
                mipmap: false
                recursive: false
                live: true
            }
        }
    }

    TDarkenShader {
        objectName: "cropDarkening"
        amount: 0.5
        exclude: _top.croppedRegion
    }

    CropHandles {
        id: _handles
        objectName: "cropHandles"
        anchors.fill: parent
        cropRect: _private.rect
        rotation: _private.rotation
        cropMode: _top.cropMode
        croppedRegion: _top.croppedRegion
        fullImageSize: _top.fullImageSize
        scale: _top.cropScale
        padding: _top.padding
        aspectRatio: _top.cropAspect
        shiftPressed: _top.shiftPressed
        altPressed: _top.altPressed

        onUpdateCrop: (center, size) => {
            _private.center = center
            _private.size = size
        }
        // An equal ratio is not stored again: the record's change would come
        // back through `currentCropRatio` while it is being handled.
        onUpdateRatio: aspectRatio => {
            if (aspectRatio.width === _top.currentCropRatio.width && aspectRatio.height === _top.currentCropRatio.height)
                return
            _private.reportedRatio = aspectRatio
            _top.controlState.setCropRatio(aspectRatio)
        }
        onUpdateRotation: rotation => _private.rotation = rotation
    }

    CropOverlay {
        objectName: "cropOverlay"
        anchors.centerIn: parent
        penSize: 2
        rows: 3
        cols: 3
        width: _top.croppedRegion.width * _top.width + 5 * penSize
        height: _top.croppedRegion.height * _top.height + 5 * penSize
    }

    Rectangle {
        x: 20
        y: 20
        visible: appContext.isDev === true // qmllint disable unqualified
        color: "#80000000"
        width: _devLabel.implicitWidth
        height: _devLabel.implicitHeight

        TLabel {
            id: _devLabel
            text: "Center: " + _private.center + "<br>Size: " + _private.size + "<br>Rotation: "
                  + Math.round(_private.rotation * 180 / Math.PI)
        }
    }
}
