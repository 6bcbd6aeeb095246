pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import TImageIO
import pictora

// One zoomable, pannable layer of the preview: the image of `imageData`
// magnified by `currentZoom` x `currentScale`, cut to `cropRect` and turned by
// `rotation` (radians, clockwise) about the crop centre. It reports what is on
// screen (`roi`, `boundingRect`), turns the pointer into panning, zoom steps
// and brush strokes, and draws the Remove box, the face boxes and, while the
// Vozid Udizi card is open, the previewer square and the preview boxes.
Flickable {
    id: _top

    required property string name
    required property var imageData
    required property var originalImageData
    required property bool showGenerativePreviews
    required property var currentControls
    required property var imageProcessor
    required property bool isInpaintMask
    required property var maskController
    required property var faceLandmarks
    required property var selectedFaces
    property bool mouseWheelEnabled: true
    required property real currentZoom
    required property real currentScale
    required property real generativePreviewScale
    property bool animateMovement: true
    property bool showImage: true
    property bool showMask: true
    property bool altPressed: false
    property bool previewingGenerativeModel: true
    property bool toggleMaskOverlay: false
    property bool showFaces: true
    required property bool panKeyHeld
    required property bool busyGenerating
    required property rect cropRect
    // The crop's rotation in radians; the layer item itself is not turned.
    required property real cropRotation
    required property real maxX
    required property real maxY
    property size actualImageSize: imageSize
    property string zoomSettings: mainSettings.zoomSetting // qmllint disable unqualified

    readonly property real totalZoom: currentZoom * currentScale
    readonly property size imageSize: {
        const s = imageDataUtils.imageSize(imageData ? imageData.image : undefined) // qmllint disable unqualified
        return s.width > 0 && s.height > 0 ? s : Qt.size(0, 0)
    }
    // The visible part of the crop window in fractions (x, y, width, height).
    readonly property rect visibleFraction: Qt.rect(_private.area.x, _private.area.y, _private.area.width,
                                                    _private.area.height)
    readonly property rect roi: {
        const r = PreviewRules.roi(_private.area, actualImageSize.width, actualImageSize.height)
        return Qt.rect(r.x, r.y, r.width, r.height)
    }
    readonly property rect boundingRect: {
        const r = PreviewRules.boundingRect(cropRect, cropRotation, _private.area, actualImageSize.width,
                                            actualImageSize.height)
        return Qt.rect(r.x, r.y, r.width, r.height)
    }
    readonly property bool needsRecenter: _private.recenter
    readonly property bool animating: _moveX.running || _moveY.running
    property bool samProcessing: false
    readonly property bool showOriginal: moving || (_pointer.pressed && _pointer.pressedButtons & Qt.LeftButton
                                                    && !showMask)
    readonly property rect inpaintBox: {
        const box = maskController ? maskController.boundingBox : Qt.rect(0, 0, 0, 0)
        const inpaint = currentControls ? currentControls["Inpaint"] : undefined
        const params = inpaint ? inpaint.params : undefined
        const size = imageData && imageData.imageSize ? imageData.imageSize
                                                      : Qt.size(imageSize.width / currentScale,
                                                                imageSize.height / currentScale)
        const r = PreviewRules.inpaintBox(box, params ? params.padding : undefined, size.width, size.height)
        return Qt.rect(r.x, r.y, r.width, r.height)
    }
    readonly property var faceSizes: _faces.faceSizes
    readonly property bool canSuperFocusPreivew: PaintRules.canSuperFocusPreview(appContext.isMac, // qmllint disable unqualified
                                                                                 osUtils.isAppleProcessor(), // qmllint disable unqualified
                                                                                 mainSettings.deviceId, // qmllint disable unqualified
                                                                                 osUtils.getAIProcessors()) // qmllint disable unqualified
    readonly property bool canGeneratePreview: previewingGenerativeModel && !panKeyHeld && !toggleMaskOverlay
                                               && !busyGenerating && canSuperFocusPreivew
                                               && PaintRules.previewFits(actualImageSize.width, actualImageSize.height,
                                                                         _private.fs, _private.previewSize)
    readonly property var originalPixmap: _image.pixmap // qmllint disable type

    signal toggleFace(int index)
    signal mouseDown()
    signal mouseRightClick(point location)
    signal updatedChanged(bool updated)
    signal zoomIn()
    signal zoomOut()
    signal zoomToValue(var zoom)
    signal zoomToFit()

    // Moves the view's top-left to (x, y): content coordinates, or layer
    // pixels when `scaled`; kept within [0, maxX] by [0, maxY].
    function moveTo(x: real, y: real, animate = true, scaled = false, bounded = true) {
        if (scaled) {
            x = x * contentWidth / actualImageSize.width
            y = y * contentHeight / actualImageSize.height
        }
        if (!PreviewRules.finite(maxX) || !PreviewRules.finite(maxY))
            return
        const nx = Math.max(0, Math.min(maxX, x))
        const ny = Math.max(0, Math.min(maxY, y))
        if (!PreviewRules.finite(nx) || !PreviewRules.finite(ny) || (nx === contentX && ny === contentY))
            return
        _private.animate = animate && animateMovement
        contentX = nx
        contentY = ny
        _private.animate = false
        if (bounded)
            returnToBounds()
    }

    function moveToCenter() {
        if (zoomSettings === "fit")
            zoomToFit()
        else
            zoomToValue(Number(zoomSettings) / 100)
        _private.center()
    }

    // Input pixels of a point in content coordinates; (-1, -1) outside. The
    // layer's pixels are input pixels times the ratio of its image to the
    // input: 1 for the input layer, the output scale for the result.
    function mapPoint(x: real, y: real): point {
        const w = actualImageSize.width
        const h = actualImageSize.height
        const xPos = x / contentWidth * w
        const yPos = y / contentHeight * h
        if (!(xPos >= 0 && xPos < w && yPos >= 0 && yPos < h))
            return Qt.point(-1, -1)
        const input = imageDataUtils.imageSize(originalImageData ? originalImageData.image : undefined) // qmllint disable unqualified
        const ratio = input.width > 0 ? w / input.width : currentScale
        return Qt.point(xPos / ratio, yPos / ratio)
    }

    pixelAligned: true
    boundsBehavior: Flickable.StopAtBounds
    clip: false
    contentWidth: totalZoom * actualImageSize.width / _private.dpr * cropRect.width
    contentHeight: totalZoom * actualImageSize.height / _private.dpr * cropRect.height

    Behavior on contentX {
        enabled: _private.animate
        NumberAnimation { id: _moveX; duration: 250; easing.type: Easing.InOutQuad }
    }
    Behavior on contentY {
        enabled: _private.animate
        NumberAnimation { id: _moveY; duration: 250; easing.type: Easing.InOutQuad }
    }

    onTotalZoomChanged: {
        if (_private.recenter)
            return
        // The visible area as it was before this change: its zoom and image
        // size may change one after the other, the content passing through
        // another size (which can push the view against its edge).
        _private.prevRoi = PreviewRules.visibleArea(_private.settledX, _private.settledY, _private.settledWidth,
                                                    _private.settledHeight, width, height)
        _private.recenter = true
        Qt.callLater(_private.runRecenter) // qmllint disable type
    }
    onContentWidthChanged: Qt.callLater(_private.settle) // qmllint disable type
    onContentHeightChanged: Qt.callLater(_private.settle) // qmllint disable type
    onContentXChanged: _private.follow()
    onContentYChanged: _private.follow()
    onDraggingChanged: {
        if (dragging)
            mouseDown()
    }
    onMovementEnded: moveTo(contentX, contentY, false, false, false)
    Component.onCompleted: _private.settle()

    QtObject {
        id: _private

        readonly property real dpr: osUtils.devicePixelRatio // qmllint disable unqualified
        readonly property var area: PreviewRules.visibleArea(_top.contentX, _top.contentY, _top.contentWidth,
                                                             _top.contentHeight, _top.width, _top.height)
        property var prevRoi: ({ x: 0, y: 0, width: 0, height: 0 })
        property real wheelValue: 0
        property bool recenter: false
        property bool animate: false
        // The content size and position last seen at rest.
        property real settledWidth: 0
        property real settledHeight: 0
        property real settledX: 0
        property real settledY: 0
        readonly property bool painting: _top.showMask && !_top.panKeyHeld && !_top.toggleMaskOverlay
                                         && !_top.busyGenerating

        function runRecenter() {
            const prev = prevRoi
            if (!(prev.width > 0) || !(prev.height > 0)) {
                recenter = false
                settle()
                return
            }
            const x = Math.min(Math.max(prev.x + (prev.width - area.width) / 2, 0), 1 - area.width)
            const y = Math.min(Math.max(prev.y + (prev.height - area.height) / 2, 0), 1 - area.height)
            _top.moveTo(x * _top.contentWidth, y * _top.contentHeight, false)
            recenter = false
            settle()
        }

        function settle() {
            if (recenter)
                return
            settledWidth = _top.contentWidth
            settledHeight = _top.contentHeight
            settledX = _top.contentX
            settledY = _top.contentY
        }

        // A move at the settled content size is the position at rest.
        function follow() {
            if (recenter || _top.contentWidth !== settledWidth || _top.contentHeight !== settledHeight)
                return
            settledX = _top.contentX
            settledY = _top.contentY
        }

        function center() {
            _top.moveTo((1 - area.width) / 2 * _top.contentWidth, (1 - area.height) / 2 * _top.contentHeight, false)
        }

        function invert(rightButton: bool): bool {
            return rightButton !== _top.altPressed
        }

        // The processing scale of a layer showing a region ("requestRoi").
        readonly property real fs: _top.imageData && _top.imageData.requestRoi ? _top.currentScale : 1
        readonly property var currentFilter: {
            const category = controlState ? controlState.currentCategory : "" // qmllint disable unqualified
            return _top.currentControls ? _top.currentControls[category] : undefined
        }
        readonly property real previewSize: _top.maskController
                                            ? PaintRules.previewSize(_top.maskController.generativePreviewSize,
                                                                     currentFilter && currentFilter.params
                                                                     ? currentFilter.params.downscaling : undefined)
                                            : 512
        property point previewerCenter: Qt.point(-1, -1)
        property bool pointerInside: false
        property real progressSinceFilterChange: 0
        readonly property var previews: _top.maskController ? _top.maskController.generativePreviews : []
        readonly property var textures: _top.maskController && _top.maskController.generativePreviewTextures
                                        ? _top.maskController.generativePreviewTextures : ({})

        // The previewer's centre for the pointer at (x, y) in content coordinates.
        function updatePreviewer(x: real, y: real) {
            const p = _top.mapPoint(x, y)
            if (p.x < 0 || p.y < 0) {
                previewerCenter = Qt.point(-1, -1)
                return
            }
            const k = _top.imageData && _top.imageData.requestRoi ? 1 : _top.currentScale
            const c = PaintRules.previewerCenter(p.x * k, p.y * k, _top.actualImageSize.width,
                                                 _top.actualImageSize.height, _top.currentScale, previewSize)
            previewerCenter = Qt.point(c.x, c.y)
        }

        function requestPreview() {
            if (!_top.canGeneratePreview || previewerCenter.x < 0 || !_top.maskController)
                return
            const panel = rightPanel // qmllint disable unqualified
            const filterName = panel && panel.currentFilterName ? panel.currentFilterName
                                                                : controlState.currentCategory // qmllint disable unqualified
            controlState.setParam(filterName, "category", "Vozid Udizi") // qmllint disable unqualified
            const input = _top.imageProcessor ? _top.imageProcessor.inputImage : undefined
            _top.maskController.addGeneratedPreview(input ? input.uid : "", previewerCenter, _top.currentScale)
        }
    }

    Connections {
        id: imageProcessorConnection
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onSamProcessing() { _top.samProcessing = true }
        function onSamDoneProcessing() { _top.samProcessing = false }
        function onFinishedFilterChanged() { _private.progressSinceFilterChange = 0 }
        function onProgressChanged() {
            _private.progressSinceFilterChange = _top.imageProcessor ? _top.imageProcessor.progress : 0
        }
    }

    // Takes the pointer over the whole content; leaves touchpad scrolling to
    // the flickable, which pans with it.
    MouseArea {
        id: _pointer
        objectName: "pointerArea"
        width: _top.contentWidth
        height: _top.contentHeight
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        preventStealing: !_top.interactive
        cursorShape: {
            if (!_top.interactive && !_top.panKeyHeld) {
                if (_top.toggleMaskOverlay)
                    return Qt.ArrowCursor
                if (_top.busyGenerating)
                    return Qt.BusyCursor
                if (_top.samProcessing)
                    return Qt.WaitCursor
                if (_top.canGeneratePreview)
                    return Qt.CrossCursor
                return Qt.BlankCursor
            }
            return _top.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
        }

        onPressed: function(mouse) {
            globalFocus.forceActiveFocus() // qmllint disable unqualified
            if (_private.painting && _top.maskController)
                _top.maskController.startStroke(_top.mapPoint(mouse.x, mouse.y),
                                                _private.invert(mouse.button === Qt.RightButton))
        }
        onPositionChanged: function(mouse) {
            if (_top.previewingGenerativeModel)
                _private.updatePreviewer(mouse.x, mouse.y)
            if (!_top.showMask || !_top.maskController)
                return
            const held = mouse.buttons & (Qt.LeftButton | Qt.RightButton)
            if (!_top.maskController.isBrushing && held && _private.painting)
                _top.maskController.startStroke(_top.mapPoint(mouse.x, mouse.y),
                                                _private.invert((mouse.buttons & Qt.RightButton) !== 0))
            _top.maskController.mouseMoved(_top.mapPoint(mouse.x, mouse.y))
        }
        onReleased: function(mouse) {
            if (_top.showMask && _top.maskController)
                _top.maskController.endStroke()
            if (mouse.button === Qt.LeftButton && _top.previewingGenerativeModel) {
                _private.updatePreviewer(mouse.x, mouse.y)
                _private.requestPreview()
            }
        }
        onEntered: _private.pointerInside = true
        onExited: {
            _private.pointerInside = false
            if (_top.showMask && _top.maskController && !_top.maskController.isBrushing)
                _top.maskController.mouseMoved(Qt.point(-1, -1))
        }
        onClicked: function(mouse) {
            if (mouse.button === Qt.RightButton) {
                const p = mapToItem(null, mouse.x, mouse.y - 20)
                _top.mouseRightClick(Qt.point(p.x, p.y))
            }
        }
        onWheel: function(wheel) {
            if (!PreviewRules.isMouseWheel(wheel.pixelDelta.x, wheel.pixelDelta.y, wheel.phase)) {
                wheel.accepted = false
                return
            }
            wheel.accepted = true
            if (!_top.mouseWheelEnabled)
                return
            const r = PreviewRules.wheelStep(_private.wheelValue, wheel.angleDelta.y)
            _private.wheelValue = r.value
            if (r.step > 0)
                _top.zoomIn()
            else if (r.step < 0)
                _top.zoomOut()
            if (_top.showMask && _top.maskController) {
                const x = wheel.x
                const y = wheel.y
                Qt.callLater(() => _top.maskController.mouseMoved(_top.mapPoint(x, y)))
            }
        }
    }

    // The crop window, magnified by the total zoom about its centre.
    Item {
        id: _imageContainer
        objectName: "imageContainer"
        readonly property real baseWidth: Math.max(_top.width / _top.totalZoom, _top.actualImageSize.width / _private.dpr)
                                          * _top.cropRect.width
        readonly property real baseHeight: Math.max(_top.height / _top.totalZoom,
                                                    _top.actualImageSize.height / _private.dpr) * _top.cropRect.height
        x: (_top.contentWidth - width) / 2
        y: (_top.contentHeight - height) / 2
        width: PreviewRules.finite(baseWidth) ? baseWidth : 0
        height: PreviewRules.finite(baseHeight) ? baseHeight : 0
        clip: true
        transform: Scale {
            origin.x: _imageContainer.width / 2
            origin.y: _imageContainer.height / 2
            xScale: PreviewRules.finite(_top.totalZoom) ? _top.totalZoom : 0
            yScale: PreviewRules.finite(_top.totalZoom) ? _top.totalZoom : 0
        }

        QImageView {
            id: _image
            objectName: "imageView"
            readonly property var tile: _top.imageData ? _top.imageData.requestRoi : undefined
            name: _top.name + " Original"
            devicePixelRatio: _private.dpr
            imageData: _top.imageData ?? {}
            dontHideWhileGenerating: true
            width: _top.imageSize.width
            height: _top.imageSize.height
            visible: _top.showImage
            transform: [
                Translate {
                    x: -_top.cropRect.x * _top.actualImageSize.width / _private.dpr
                       + (_image.tile ? _image.tile.x * _top.currentScale / _private.dpr : 0)
                    y: -_top.cropRect.y * _top.actualImageSize.height / _private.dpr
                       + (_image.tile ? _image.tile.y * _top.currentScale / _private.dpr : 0)
                },
                Rotation {
                    origin.x: _imageContainer.width / 2
                    origin.y: _imageContainer.height / 2
                    angle: _top.cropRotation * 180 / Math.PI
                }
            ]
            onUpdatedChanged: _top.updatedChanged(updated)
        }

        // The detected faces, in input pixels, on the image in both layers.
        FacesPreview {
            id: _faces
            objectName: "faceBoxes"
            visible: _top.showFaces
            width: _top.actualImageSize.width
            height: _top.actualImageSize.height
            currentZoom: _top.totalZoom
            currentScale: _private.fs
            roi: _top.roi
            faceLandmarks: PaintRules.listOrEmpty(_top.faceLandmarks)
            selectedFaces: PaintRules.listOrEmpty(_top.selectedFaces)
            transform: [
                Translate {
                    x: -_top.cropRect.x * _top.actualImageSize.width / _private.dpr / _private.fs
                    y: -_top.cropRect.y * _top.actualImageSize.height / _private.dpr / _private.fs
                },
                Rotation {
                    origin.x: _imageContainer.width / 2 / _private.fs
                    origin.y: _imageContainer.height / 2 / _private.fs
                    angle: _top.cropRotation * 180 / Math.PI
                },
                Scale {
                    xScale: _private.fs
                    yScale: _private.fs
                }
            ]
            onToggleFace: function(index) { _top.toggleFace(index) }
        }

        // The Remove box around the strokes, in input pixels.
        Rectangle {
            objectName: "inpaintBox"
            readonly property var strokes: {
                const inpaint = _top.currentControls ? _top.currentControls["Inpaint"] : undefined
                return inpaint && inpaint.params && inpaint.params.strokes ? inpaint.params.strokes : []
            }
            readonly property bool automate: typeof tIntegrations !== "undefined" // qmllint disable unqualified
                                             && tIntegrations.pluginTrackingID === "Adobe Photoshop Automate" // qmllint disable unqualified
            visible: _top.isInpaintMask && strokes.length > 0 && !!_top.maskController && !_top.maskController.empty
                     && !automate
            x: _top.inpaintBox.x / _private.dpr
            y: _top.inpaintBox.y / _private.dpr
            width: _top.inpaintBox.width / _private.dpr
            height: _top.inpaintBox.height / _private.dpr
            color: "transparent"
            border.width: Math.max(4, 4 * Math.sqrt(_top.totalZoom))
            border.color: _top.inpaintBox.width > 2000 || _top.inpaintBox.height > 2000
                          ? baseTheme.color.alert50 : baseTheme.color.auto50 // qmllint disable unqualified
        }
    }

    // One box per generative preview: a blurred cut-out of the input image
    // until its render is done, the render afterwards; the render in
    // progress has a bar and a status row with Cancel.
    Repeater {
        model: _top.showGenerativePreviews && _top.previewingGenerativeModel ? _private.previews : []

        delegate: Item {
            id: _box
            required property var modelData
            required property int index
            readonly property bool last: index === _private.previews.length - 1
            readonly property bool inProgress: last && _top.busyGenerating
            readonly property real side: modelData.size * _top.generativePreviewScale / _private.dpr + 4
            readonly property bool finished: _private.textures[modelData.uid] !== undefined
            readonly property bool barsAbove: PaintRules.barsAbove(y, height, _top.contentHeight)
            objectName: "generativePreviewBox" + index
            x: modelData.center.x * _top.generativePreviewScale / _private.dpr - side / 2
            y: modelData.center.y * _top.generativePreviewScale / _private.dpr - side / 2
            width: side
            height: side

            Item {
                objectName: "placeholder"
                anchors.centerIn: parent
                width: _box.modelData.size / _private.dpr * _top.generativePreviewScale
                height: width
                clip: true
                visible: _box.inProgress || !_box.finished

                QImageView {
                    id: _cutOut
                    name: "Generative Blurred Preview " + _box.index
                    devicePixelRatio: _private.dpr
                    imageData: _top.originalImageData ?? {}
                    cropRect: Qt.rect(_box.modelData.center.x - _box.modelData.size / 2,
                                      _box.modelData.center.y - _box.modelData.size / 2,
                                      _box.modelData.size, _box.modelData.size)
                    dontHideWhileGenerating: false
                    width: _box.modelData.size / _private.dpr
                    height: width
                    visible: false
                    transform: Scale {
                        xScale: _top.generativePreviewScale
                        yScale: _top.generativePreviewScale
                    }
                }

                TBlurredBackdrop {
                    anchors.fill: parent
                    sourceItem: _cutOut
                    maximumBlur: 24
                    blur: 0.9
                }
            }

            Item {
                objectName: "result"
                anchors.centerIn: parent
                width: _box.modelData.size / _private.dpr * _top.generativePreviewScale
                height: width
                clip: true
                visible: !(_box.inProgress || !_box.finished)

                QImageView {
                    name: "Generative Preview " + _box.index
                    devicePixelRatio: _private.dpr
                    imageData: ({ "image": _private.textures[_box.modelData.uid] })
                    dontHideWhileGenerating: false
                    width: _box.modelData.size / _private.dpr
                    height: width
                    transform: Scale {
                        xScale: _top.generativePreviewScale
                        yScale: _top.generativePreviewScale
                    }
                }
            }

            Rectangle {
                objectName: "frame"
                anchors.fill: parent
                color: "transparent"
                border.width: 2
                border.color: _box.inProgress ? "black" : "white"
            }

            Rectangle {
                id: _bar
                objectName: "progressBar"
                readonly property real value: PaintRules.generativeProgress(
                                                  _top.imageProcessor ? _top.imageProcessor.finishedFilter : "",
                                                  _private.progressSinceFilterChange, controlState.filterOrder) // qmllint disable unqualified
                visible: _box.inProgress
                width: _box.width
                height: 4
                y: _box.barsAbove ? -height : _box.height
                color: BrisaStyle.color.darkerGray

                Rectangle {
                    objectName: "progressFill"
                    readonly property int visual: Math.round(_bar.value * _bar.width)
                    height: parent.height
                    width: visual === 0 ? 0 : Math.min(visual, _bar.width)
                    color: BrisaStyle.color.primeBlue
                    Behavior on width {
                        enabled: _box.inProgress
                        NumberAnimation { duration: 200 }
                    }
                }
            }

            Rectangle {
                id: _row
                objectName: "statusRow"
                readonly property var layout: PaintRules.statusRow(width, _status.implicitWidth)
                visible: _bar.visible && layout.shown
                width: _box.width
                height: 44
                y: _box.barsAbove ? _bar.y - height : _bar.y + _bar.height
                color: BrisaStyle.color.almostBlack
                clip: true

                WLabel {
                    id: _status
                    objectName: "statusLabel"
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    type: WLabel.Type.Title
                    wrapMode: Text.NoWrap
                    text: "Rendering preview..."
                }

                WButton {
                    objectName: "cancelButton"
                    anchors.right: parent.right
                    height: parent.height
                    width: _row.layout.buttonWidth
                    type: WButton.Type.Destructive
                    text: "Cancel"
                    iconSource: BrisaStyle.icon.close
                    Behavior on width { NumberAnimation { duration: 200 } }
                    onClicked: if (_top.imageProcessor) _top.imageProcessor.cancelProc()
                }
            }
        }
    }

    // The square a click would render, under the pointer.
    Rectangle {
        objectName: "generativePreviewer"
        readonly property real side: _private.previewSize * _top.generativePreviewScale / _private.dpr
        visible: _top.canGeneratePreview && _private.pointerInside && _private.previewerCenter.x >= 0
        x: _private.previewerCenter.x * _top.generativePreviewScale / _private.dpr - side / 2
        y: _private.previewerCenter.y * _top.generativePreviewScale / _private.dpr - side / 2
        width: side
        height: side
        color: "transparent"
        border.width: 2
        border.color: "white"
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            color: "transparent"
            border.width: 2
            border.color: "black"
        }
    }
}
