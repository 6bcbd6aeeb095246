import QtQuick
import QtQuick.Layouts
import BrisaUI
import PropertyLinker
import PropertyTracker
import TImageIO
import TImageSettings
import TMaskController
import pictora

// The central view: the current image as input and as processed result in
// two zoomable layers, placed into the single, side-by-side, split or crop
// view. It keeps both layers on the same region, owns zoom, pan and pinch,
// and asks for processing of exactly the region on screen while nothing
// moves (`requestProc`). It is the painting surface of the mask tools: it
// owns the mask controller, routes finished strokes, turns preview boxes into
// engine requests, and draws the mask overlays and the brush cursor; it
// places the status pill, the "Original" badge and the loading overlay, and
// creates the navigator that the window shows in the right panel.
Item {
    id: _top

    enum ViewMode {
        SingleView,
        SideBySideView,
        SplitView
    }

    property var controlState: null
    property var imageProcessor: null
    property var currentControls: ({})
    property string currentImage: ""
    // The current image's filter order: which upscaling filter sets the scale.
    property var filterOrder: controlState ? controlState.filterOrder : []
    property bool panKeyHeld: false
    property bool isLoadingImage: false
    property bool isAutopilotRunning: false
    property bool viewOriginal: false
    property var beforeImageData: ({})
    property var procResult: ({})
    property var maskTextures: ({})
    property var selectionMask: null
    property var superpixels: null
    property var faceLandmarks: []
    property rect boundingBox: Qt.rect(0, 0, 0, 0)
    property bool showInpaintMask: false
    property bool showDustMask: false
    property bool showHealMask: false
    property bool isPanelCollapsed: false
    property bool showMask: false
    property string subjectModel: ""
    property var subjectStrokes: []
    property bool toggleMaskOverlay: false
    property var showFaces: null
    property bool cropping: false
    property bool previewingGenerativeModel: false
    property int editMode: RightPanel.EditMode.None
    property int cropMode: 0
    property size cropAspect: Qt.size(-1, -1)
    property int faceCount: -1
    property bool controlsAreLocked: false
    property rect currentCropRect: Qt.rect(0, 0, 1, 1)
    property real currentRotation: 0
    property size currentCropRatio: Qt.size(-1, -1)
    property bool isFileViewExpanded: false
    property bool busyGenerating: false
    property bool previewBrushSize: false
    property bool shiftPressed: false
    property bool altPressed: false
    property size inputSize: Qt.size(0, 0)
    property size outputSize: Qt.size(0, 0)
    property size croppedSize: Qt.size(0, 0)

    readonly property rect procRoi: previewState.boundingRect
    readonly property bool moving: _state.moving
    readonly property bool originalRequested: viewOriginal || previewControls.originalActive
    readonly property bool imageLoaded: activeImageView.visible
    readonly property int viewMode: _private.shownMode === 0 ? ImagePreview.ViewMode.SingleView
                                    : _private.shownMode === 2 ? ImagePreview.ViewMode.SplitView
                                    : ImagePreview.ViewMode.SideBySideView
    readonly property var flickArea: activeImageView.item
    readonly property var beforeImage: beforeImageData ? beforeImageData.image : undefined
    readonly property int progressState: statusBar.progressState
    readonly property alias navigator: imageNavigator
    readonly property alias maskController: _maskController
    readonly property rect inpaintBox: previewImageFlickable.opacity === 1 ? previewImageFlickable.inpaintBox
                                                                           : originalImageFlickable.inpaintBox
    readonly property var faceSizes: previewImageFlickable.faceSizes
    property int numOfPreviewRequested: 0
    readonly property alias previewState: previewState
    readonly property alias previewControls: previewControls
    readonly property alias originalImageFlickable: originalImageFlickable
    readonly property alias previewImageFlickable: previewImageFlickable
    readonly property alias activeImageView: activeImageView

    signal requestProc(rect roi)
    signal toggleFace(int index)
    signal setFileViewExpanded(bool expanded)
    signal showRightClickMenuAtPoint(point point)
    signal cropRectUpdated(rect cropRect)
    signal rotationUpdated(real rotation)
    signal openImageDialog()
    signal selectAllImages()
    signal deselectAllImages()
    signal selectionMaskPositionChanged(point pos)
    signal openCrop()

    function zoomIn() {
        flickableLinker.setActive("Original")
        previewControls.zoomControl.incrementZoom()
    }

    function zoomOut() {
        flickableLinker.setActive("Original")
        previewControls.zoomControl.decrementZoom()
    }

    function zoomToFit() {
        flickableLinker.setActive("Original")
        previewControls.zoomControl.setToFit()
    }

    function zoomToValue(val: real) {
        flickableLinker.setActive("Original")
        previewControls.zoomControl.setZoomLevel(val)
    }

    function resetZoom() {
        flickableLinker.setActive("Original")
        previewControls.zoomControl.setZoomLevel(1)
    }

    function setViewMode(mode: var) {
        if (mode !== 0 && mode !== 1 && mode !== 2) {
            console.warn("Invalid view mode passed:", mode)
            return
        }
        activeImageView.setViewMode(mode)
    }

    function manuellySetViewMode(value: var) {
        activeImageView.setViewMode(value)
    }

    function resetCrop() { _private.forward("resetCrop", []) }
    function setRotation(rotation: real) { _private.forward("setRotation", [rotation]) }
    function setCropRatio(ratio: var) { _private.forward("setCropRatio", [ratio]) }
    function flipCropRatio() { _private.forward("flipCropRatio", []) }

    // Moves the input layer's top-left to (x, y) in image pixels (with
    // `offset`, (x, y) is the centre), then has the engine process the region.
    function setPreviewCenter(x: real, y: real, offset = false) {
        flickableLinker.setActive("Original")
        const layer = originalImageFlickable
        if (!(layer.contentWidth > 0) || !(layer.contentHeight > 0)) {
            Qt.callLater(_top.setPreviewCenter, x, y, offset) // qmllint disable type
            return
        }
        let px = x
        let py = y
        if (offset) {
            px -= layer.width / 2 * layer.actualImageSize.width / layer.contentWidth
            py -= layer.height / 2 * layer.actualImageSize.height / layer.contentHeight
        }
        layer.moveTo(px, py, false, true)
        Qt.callLater(_private.procCurrentRoi) // qmllint disable type
    }

    clip: true

    onWidthChanged: if (cropping) zoomToFit()
    onHeightChanged: if (cropping) zoomToFit()
    onBeforeImageDataChanged: {
        originalImageFlickable.moveToCenter()
        Qt.callLater(originalImageFlickable.moveToCenter) // qmllint disable type
    }
    onBeforeImageChanged: flickableLinker.setActive("Original")
    onControlsAreLockedChanged: {
        if (controlsAreLocked) {
            _private.lastViewMode = mainSettings.lastViewMode // qmllint disable unqualified
            if (!cropping)
                activeImageView.setViewMode(0)
        } else if (!cropping && _private.lastViewMode !== 0) {
            activeImageView.setViewMode(_private.lastViewMode)
        }
    }
    onCroppingChanged: {
        if (cropping) {
            activeImageView.setViewMode(3)
            zoomToFit()
        } else {
            activeImageView.setViewMode(mainSettings.lastViewMode) // qmllint disable unqualified
        }
    }

    QtObject {
        id: _state

        readonly property real wheelZoomMultiplier: 0.05
        readonly property real zoomMin: previewState.fitZoom
        readonly property real zoomMax: 8
        readonly property real zoom: previewControls.zoomControl.currentZoom
        readonly property real scale: previewState.scale
        readonly property var result: _top.procResult ?? {}
        readonly property bool panningOffProccedArea: !!result.requestRoi && _top.procRoi.width > 0
                                                      && !imageUtils.doesRectCoverRect(result.requestRoi, _top.procRoi) // qmllint disable unqualified
        readonly property bool showOriginal: _top.originalRequested || _top.cropping || result.scale !== scale
                                             || result.filepath !== _top.currentImage
                                             || panningOffProccedArea
        readonly property bool doesProcMatchPreviewSize: !!result.requestRoi && _top.procRoi.width > 0
                                                         && imageUtils.doesRectCoverRect(result.requestRoi, _top.procRoi) // qmllint disable unqualified
        readonly property bool isUpdated: result.image !== undefined && !imageDataUtils.isEmpty(result.image) // qmllint disable unqualified
                                          && doesProcMatchPreviewSize && !_private.imageChanged
        readonly property bool shouldBeVisible: isUpdated && !showOriginal
        readonly property bool sideBySide: _private.shownMode === 1
        readonly property bool moving: previewImageFlickable.showOriginal || originalImageFlickable.animating
                                       || _private.viewMoving || _private.pinchActive
                                       || previewControls.zoomControl.pressed
        readonly property real dotSpacing: 50 * Math.max(zoom / Math.min(previewState.fitZoom, 1), 1)
        readonly property bool faceMode: _top.editMode === RightPanel.EditMode.Faces
        readonly property var selectedFaces: {
            const cs = _top.controlState
            return PaintRules.selectedFaces(faceMode, _top.showFaces, _top.currentControls,
                                            cs ? cs.currentCategory : "", _top.filterOrder)
        }
        readonly property bool maskOverlayShown: PaintRules.overlayVisible(_top.toggleMaskOverlay, _top.showMask)
        readonly property bool brushing: _maskController.isBrushing
        readonly property string overlayMode: PaintRules.overlayMode(_maskController.mode, _top.altPressed, brushing)
        readonly property var currentFilter: {
            const cs = _top.controlState
            return _top.currentControls && cs ? _top.currentControls[cs.currentCategory] : undefined
        }
        readonly property bool textRecovery: !!currentFilter && currentFilter.category === "Text Recovery"
        readonly property real brushRadius: {
            const size = originalImageFlickable.actualImageSize
            return TMathUtils.mapBrushSize(_maskController.basicBrushSize, size) // qmllint disable unqualified
        }
    }

    QtObject {
        id: _private

        property int lastViewMode: 1
        property int shownMode: -1
        property bool imageChanged: false
        property bool pinchActive: false
        property real pinchStartZoom: 1
        readonly property var view: activeImageView.item
        readonly property bool viewMoving: !!view && view.moving === true
        readonly property size realSize: {
            if (!view)
                return Qt.size(0, 0)
            if (view.realSize !== undefined)
                return view.realSize
            return Qt.size(view.width, view.height)
        }
        readonly property real dpr: osUtils.devicePixelRatio // qmllint disable unqualified

        function forward(name: string, args: var) {
            if (view && typeof view[name] === "function")
                view[name](...args)
        }

        function procCurrentRoi() {
            if (_top.imageProcessor && typeof _top.imageProcessor.procCurrentRoi === "function")
                _top.imageProcessor.procCurrentRoi()
        }

        // One region request per event-loop turn, with the last region.
        function requestStep() {
            if (imageNavigator.panning || _private.pinchActive || _state.moving)
                return
            previewControls.originalActive = false
            Qt.callLater(_private.emitRequest) // qmllint disable type
        }

        function emitRequest() {
            _top.requestProc(_top.procRoi)
        }

        // A right click on a layer asks for the menu only while no mask and
        // no faces are shown.
        function rightClick(location: point) {
            if (PaintRules.rightClickOpensMenu(_top.showMask, _top.showFaces))
                _top.showRightClickMenuAtPoint(location)
        }

        // A finished stroke goes to the open mode's list, or to the current
        // filter's subject strokes.
        function routeStroke(stroke: var) {
            const cs = _top.controlState
            if (!cs)
                return
            switch (PaintRules.strokeTarget(_top.showInpaintMask, _top.showDustMask, _top.showHealMask)) {
            case "inpaint":
                cs.setCurrentInpaintStrokes(PaintRules.appended(cs.currentInpaintStrokes, stroke))
                cs.currentInpaintStrokesChanged()
                break
            case "dust":
                cs.setCurrentDustStrokes(PaintRules.appended(cs.currentDustStrokes, stroke))
                cs.currentDustStrokesChanged()
                break
            case "heal":
                cs.setCurrentHealStrokes(PaintRules.appended(cs.currentHealStrokes, stroke))
                cs.currentHealStrokesChanged()
                break
            default: {
                const settings = cs.subjectSettings ?? {}
                cs.setSubjectSettings(cs.currentCategory, { "strokes": PaintRules.appended(settings.strokes, stroke) })
            }
            }
        }

        // A box was added: render it. Every change drops the finished
        // images of boxes no longer listed.
        property int previewCount: 0
        function generativePreviewsChanged() {
            const previews = _maskController.generativePreviews
            const grew = previews.length > previewCount
            previewCount = previews.length
            if (grew && _top.imageProcessor) {
                const box = previews[previews.length - 1]
                const cs = _top.controlState
                const order = cs ? cs.filterOrder : []
                _top.numOfPreviewRequested += 1
                _maskController.generatingGenerativePreview = true
                _top.imageProcessor.generativePreview(_top.imageProcessor.inputImage, box.size, box.center,
                                                      cs ? cs.currentControls : {}, order,
                                                      order.indexOf(cs ? cs.currentCategory : ""))
            }
            _maskController.generativePreviewTextures = PaintRules.keptTextures(
                        _maskController.generativePreviewTextures, previews)
        }

        // Moves the view so that the navigator's pan rectangle is centred
        // under the pointer.
        function panFromNavigator(mouse: var) {
            const nav = imageNavigator.navItem
            const t = PaintRules.navPanTarget(mouse.x, mouse.y, nav.roi, nav.fillRect,
                                              originalImageFlickable.contentWidth, originalImageFlickable.contentHeight)
            originalImageFlickable.moveTo(t.x, t.y, false)
        }

        function wheelZoom(step: int) {
            previewControls.setZoomLevel(PreviewRules.wheelZoom(_state.zoom, step, _state.wheelZoomMultiplier))
        }

        function pinchTo(scale: real) {
            previewControls.setZoomLevel(PreviewRules.pinchZoom(pinchStartZoom, scale, _state.zoomMin, _state.zoomMax))
        }
    }

    ImagePreviewState {
        id: previewState
        procResult: _top.procResult ?? {}
        currentControls: _top.currentControls ?? {}
        filterOrder: _top.filterOrder
        imageProcessor: _top.imageProcessor
        currentImage: _top.currentImage
        currentCropRect: {
            if (_top.editMode !== RightPanel.EditMode.None)
                return Qt.rect(0, 0, 1, 1)
            const roi = _top.beforeImageData ? _top.beforeImageData.cropRoi : undefined
            return roi && roi.width > 0 && roi.height > 0 ? roi : Qt.rect(0, 0, 1, 1)
        }
        currentRotation: {
            if (_top.editMode !== RightPanel.EditMode.None)
                return 0
            const r = _top.beforeImageData ? _top.beforeImageData.rotation : undefined
            return PreviewRules.finite(r) ? r : 0
        }
        isCropping: _top.cropping
        imageSize: originalImageFlickable.imageSize
        realSize: _private.realSize
        flickArea: originalImageFlickable
        zoom: previewControls.zoomControl ? previewControls.zoomControl.currentZoom : 1
        centerOffsetX: originalImageFlickable.width * _private.dpr / (2 * scale * zoom)
        centerOffsetY: originalImageFlickable.height * _private.dpr / (2 * scale * zoom)
        maskTextures: _top.maskTextures ?? {}

        onSetPreviewCenter: function(x, y) { _top.setPreviewCenter(x, y) }
        onRoiChanged: if (!_state.moving) _private.requestStep()
        onBoundingRectChanged: if (!_state.moving) _private.requestStep()
    }

    Connections {
        target: _state
        function onMovingChanged() {
            if (!_state.moving)
                _private.requestStep()
        }
    }

    TMaskController {
        id: _maskController
        objectName: "maskController"
        property bool generatingGenerativePreview: false
        property var generativePreviewTextures: ({})
        boundingBox: _top.boundingBox
        superpixels: _top.superpixels
        imageSize: originalImageFlickable.actualImageSize // qmllint disable type
        totalInpaintCount: _top.imageProcessor ? _top.imageProcessor.totalInpaintCount : 0
        maskTextures: _top.maskTextures ?? {}
        downscaling: {
            if (!_top.previewingGenerativeModel)
                return 0
            const f = _state.currentFilter
            const d = f && f.params ? f.params.downscaling : undefined
            return PaintRules.finite(d) ? d : 1
        }

        onAddStroke: function(stroke) { _private.routeStroke(stroke) }
        onGenerativePreviewsChanged: _private.generativePreviewsChanged()
        onSelectionMaskPositionChanged: function(pos) { _top.selectionMaskPositionChanged(pos) }
    }

    PinchHandler {
        id: pinchArea
        objectName: "pinchArea"
        target: null
        enabled: _private.shownMode !== 3
        onActiveChanged: {
            if (active) {
                _private.pinchStartZoom = _state.zoom
                _private.pinchActive = true
                _private.pinchTo(activeScale)
            } else {
                _private.pinchActive = false
                _private.pinchTo(activeScale)
            }
        }
        onActiveScaleChanged: if (active) _private.pinchTo(activeScale)
    }

    ShaderEffect {
        id: backgroundDots
        objectName: "backgroundDots"
        anchors.fill: parent
        property size canvasSize: Qt.size(width, height)
        property real dotSize: 2.1
        property real dotColorR: 1
        property real dotColorG: 1
        property real dotColorB: 1
        property real dotColorA: 0x24 / 255
        property real spacing: PreviewRules.finite(_state.dotSpacing) ? _state.dotSpacing : 50
        fragmentShader: "qrc:/shaders/image-bg.frag.qsb"
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: _viewArea
            objectName: "viewArea"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                id: activeImageView
                objectName: "activeImageView"
                anchors.fill: parent
                clip: true
                property int lastViewMode: mainSettings.lastViewMode // qmllint disable unqualified

                function setViewMode(value: var) {
                    let component = null
                    if (value === 0)
                        component = singleImageViewComponent
                    else if (value === 1)
                        component = sideBySideImageViewComponent
                    else if (value === 2)
                        component = splitImageViewComponent
                    else if (value === 3)
                        component = cropImageViewComponent
                    if (!component)
                        return
                    flickableLinker.setActive("Original")
                    if (value === 3)
                        previewImageFlickable.parent = null
                    _private.shownMode = value
                    sourceComponent = component
                }

                onLastViewModeChanged: setViewMode(lastViewMode)
                Component.onCompleted: setViewMode(_top.cropping ? 3 : _top.controlsAreLocked ? 0 : lastViewMode)
            }

            // The selection over the view; in the side-by-side view over each
            // half.
            TSelectionPreview {
                id: maskPreview
                objectName: "maskPreview"
                readonly property var layerParent: originalImageFlickable.parent
                anchors.fill: parent
                anchors.rightMargin: _state.sideBySide ? parent.width / 2 : 0
                visible: _state.maskOverlayShown
                layer.enabled: visible
                opacity: MaskOverlayPulse.opacityFor(mainSettings.maskOverlayOpacity) // qmllint disable unqualified
                maskColor: mainSettings.maskOverlayColor ?? "red" // qmllint disable unqualified
                currentStroke: _maskController.mode === "basic-add" || _maskController.mode === "basic-sub"
                               ? _maskController.currentBasicStroke : _maskController.currentStroke
                mode: _state.overlayMode
                strokes: PaintRules.listOrEmpty(_top.subjectStrokes)
                previewCenter: Qt.point(-1, -1)
                roi: originalImageFlickable.visibleFraction
                cropRect: _top.cropping ? Qt.rect(0, 0, 1, 1) : previewState.currentCropRect
                imageSize: originalImageFlickable.actualImageSize // qmllint disable type
                rotation: _top.cropping ? 0 : previewState.currentRotation
                padding: layerParent && layerParent.parent && layerParent.parent.width > 0 && layerParent.parent.height > 0
                         ? Qt.point(layerParent.x / layerParent.parent.width, layerParent.y / layerParent.parent.height)
                         : Qt.point(0, 0)
                brushSize: PaintRules.overlayBrushSize(_maskController.mode, _maskController.basicBrushSize,
                                                       _maskController.brushSize, _top.toggleMaskOverlay, _top.panKeyHeld)
                feathering: {
                    if (_top.editMode === RightPanel.EditMode.Inpaint || !_top.controlState)
                        return 0
                    const f = _top.controlState.subjectSettings ? _top.controlState.subjectSettings.feathering : undefined
                    return PaintRules.finite(f) ? f : 0
                }
                hoveredPosition: {
                    const p = PaintRules.overlayHovered(_maskController.hoveredPosition, _top.showMask,
                                                        _maskController.mode, _top.busyGenerating)
                    return Qt.point(p.x, p.y)
                }
                hoveredIndex: PaintRules.overlayHoveredIndex(_maskController.hoveredIndex, _maskController.hoveredPosition,
                                                             _top.showMask, _maskController.mode, _top.busyGenerating)
                superpixels: _top.superpixels
                maskTextures: PaintRules.overlayTextures(_top.maskTextures, _top.subjectModel,
                                                         _top.imageProcessor && _top.imageProcessor.inputImage
                                                         ? _top.imageProcessor.inputImage.uid : "",
                                                         imageDataUtils.blankImage()) // qmllint disable unqualified
                hoverMask: _top.selectionMask
            }

            TSelectionPreview {
                id: maskPreviewRight
                objectName: "maskPreviewRight"
                x: parent.width / 2
                width: parent.width / 2
                height: parent.height
                visible: maskPreview.visible && _state.sideBySide
                layer.enabled: visible
                opacity: maskPreview.opacity
                maskColor: maskPreview.maskColor
                currentStroke: maskPreview.currentStroke
                mode: maskPreview.mode
                strokes: maskPreview.strokes
                previewCenter: maskPreview.previewCenter
                roi: maskPreview.roi
                cropRect: maskPreview.cropRect
                imageSize: maskPreview.imageSize
                rotation: maskPreview.rotation
                padding: maskPreview.padding
                brushSize: maskPreview.brushSize
                feathering: maskPreview.feathering
                hoveredPosition: maskPreview.hoveredPosition
                hoveredIndex: maskPreview.hoveredIndex
                superpixels: maskPreview.superpixels
                maskTextures: maskPreview.maskTextures
                hoverMask: maskPreview.hoverMask
            }

            // The "Original" badge over the input side.
            Item {
                id: originalStatusMessage
                objectName: "originalStatusMessage"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 10
                width: _originalLabel.implicitWidth + 16
                height: 28
                visible: PaintRules.badgeShown(_top.cropping, _private.shownMode)

                TBlurredBackdrop {
                    anchors.fill: parent
                    sourceItem: activeImageView
                    sourceRect: Qt.rect(originalStatusMessage.x, originalStatusMessage.y, originalStatusMessage.width,
                                        originalStatusMessage.height)
                    maximumBlur: 10
                    blur: 1
                }

                Rectangle {
                    anchors.fill: parent
                    color: BrisaStyle.color.alwaysDark
                    opacity: 0.30
                    radius: baseTheme.smallRadius // qmllint disable unqualified
                }

                TLabel {
                    id: _originalLabel
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Original"
                    font.weight: 500
                    font.pointSize: baseTheme.pointSize(12) // qmllint disable unqualified
                    color: statusBar.idle ? BrisaStyle.color.alwaysLight : baseTheme.color.base10 // qmllint disable unqualified
                    opacity: statusBar.idle ? 0.7 : 1
                }
            }

            StatusBar {
                id: statusBar
                objectName: "statusBar"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                x: PaintRules.pillX(_top.cropping, _private.shownMode, parent.width, width)
                height: 28
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                imageLoaded: _top.imageLoaded
                originalRequested: _top.originalRequested
                noFiltersAreEnabled: !!_top.controlState && _top.controlState.currentIndex >= 0
                                     && !_top.controlState.areFiltersEnabled
                isLoadingImage: _top.isLoadingImage
                isRunningAutopilot: {
                    const c = _top.currentControls ? _top.currentControls.autoPilot : undefined
                    return c === TImageSettings.Processing
                }
                status: _top.imageProcessor ? _top.imageProcessor.status : ""
                editMode: _top.editMode
                hoverMode: _top.editMode
                faceCount: _top.faceCount
                previewUpdated: !!_top.procResult && _top.procResult.image !== undefined
                                && !imageDataUtils.isEmpty(_top.procResult.image) // qmllint disable unqualified
                panningOffProccedArea: _state.panningOffProccedArea
                imageView: activeImageView
            }

            TBlockingOverlay {
                objectName: "loadingOverlay"
                visible: _top.isLoadingImage
            }
        }

        PreviewControls {
            id: previewControls
            objectName: "previewControls"
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            controlStateRef: _top.controlState
            fitScale: previewState.fitZoom
            flickArea: _top.flickArea
            originalRequested: _top.originalRequested
            imageLoaded: activeImageView.visible
            isLoadingImage: _top.isLoadingImage
            isAutopilotRunning: _top.isAutopilotRunning
            editMode: _top.editMode
            isFileViewExpanded: _top.isFileViewExpanded
            progressState: _top.progressState
            fileName: _top.currentImage !== "" ? imageUtils.getFilename(_top.currentImage) : "" // qmllint disable unqualified
            currentScale: previewState.scale
            inputSize: _top.inputSize
            outputSize: _top.outputSize
            croppedSize: _top.croppedSize
            maskController: _maskController
            errorStatus: _top.imageProcessor ? _top.imageProcessor.error : ""
            viewOriginal: _top.viewOriginal
            onSetFileViewExpanded: function(expanded) { _top.setFileViewExpanded(expanded) }
            onOpenImageDialog: _top.openImageDialog()
            onSelectAllImages: _top.selectAllImages()
            onDeselectAllImages: _top.deselectAllImages()
        }
    }

    FlickableImage {
        id: originalImageFlickable
        objectName: "originalImageFlickable"
        anchors.fill: parent
        name: "Original Image"
        imageData: _top.beforeImageData ?? {}
        originalImageData: _top.beforeImageData ?? {}
        showGenerativePreviews: !_top.originalRequested
        currentControls: _top.currentControls ?? {}
        imageProcessor: _top.imageProcessor
        isInpaintMask: false
        maskController: _maskController
        faceLandmarks: PaintRules.listOrEmpty(_top.faceLandmarks)
        selectedFaces: _state.selectedFaces
        mouseWheelEnabled: !_top.cropping && !_top.isLoadingImage
        currentZoom: _state.zoom
        currentScale: _top.cropping ? 1 : _state.scale
        generativePreviewScale: _state.zoom * _state.scale
        showImage: previewImageFlickable.opacity !== 1 || _private.shownMode !== 0
        showMask: _top.showMask
        altPressed: _top.altPressed
        previewingGenerativeModel: _top.previewingGenerativeModel
        toggleMaskOverlay: _top.toggleMaskOverlay
        showFaces: _top.showFaces !== null
        panKeyHeld: _top.panKeyHeld
        busyGenerating: _top.busyGenerating
        interactive: _top.panKeyHeld || !_top.showMask
        cropRect: previewState.currentCropRect
        cropRotation: previewState.currentRotation
        maxX: Math.max(contentWidth - width, 0)
        maxY: Math.max(contentHeight - height, 0)

        onZoomIn: _private.wheelZoom(1)
        onZoomOut: _private.wheelZoom(-1)
        onZoomToFit: _top.zoomToFit()
        onZoomToValue: function(zoom) { _top.zoomToValue(zoom) }
        onToggleFace: function(index) { _top.toggleFace(index) }
        onMouseRightClick: function(location) { _private.rightClick(location) }
    }

    FlickableImage {
        id: previewImageFlickable
        objectName: "previewImageFlickable"
        readonly property bool hiddenBeside: _state.sideBySide && !_state.shouldBeVisible
        anchors.fill: parent
        name: "Preview Image"
        imageData: _top.procResult ?? {}
        originalImageData: _top.beforeImageData ?? {}
        showGenerativePreviews: !_top.originalRequested
        currentControls: _top.currentControls ?? {}
        imageProcessor: _top.imageProcessor
        isInpaintMask: false
        maskController: _maskController
        faceLandmarks: PaintRules.listOrEmpty(_top.faceLandmarks)
        selectedFaces: originalImageFlickable.selectedFaces
        mouseWheelEnabled: !_top.cropping && !_top.isLoadingImage
        currentZoom: hiddenBeside ? originalImageFlickable.currentZoom : _state.zoom / _state.scale
        currentScale: _state.scale
        actualImageSize: hiddenBeside ? originalImageFlickable.actualImageSize
                                      : Qt.size(originalImageFlickable.imageSize.width * _state.scale,
                                                originalImageFlickable.imageSize.height * _state.scale)
        generativePreviewScale: _state.zoom * _state.scale
        animateMovement: false
        showMask: _top.showMask
        altPressed: _top.altPressed
        previewingGenerativeModel: _top.previewingGenerativeModel
        toggleMaskOverlay: _top.toggleMaskOverlay
        showFaces: _top.showFaces !== null
        panKeyHeld: _top.panKeyHeld
        busyGenerating: _top.busyGenerating
        interactive: _top.panKeyHeld || !_top.showMask
        cropRect: originalImageFlickable.cropRect
        cropRotation: originalImageFlickable.cropRotation
        maxX: originalImageFlickable.maxX
        maxY: originalImageFlickable.maxY
        opacity: _state.shouldBeVisible ? 1 : 0
        enabled: !!_top.procResult && _top.procResult.image !== undefined

        onImageDataChanged: {
            if (_top.editMode !== RightPanel.EditMode.DustRemoval && _top.editMode !== RightPanel.EditMode.GanRemoval)
                _private.imageChanged = true
        }
        onUpdatedChanged: _private.imageChanged = false
        onZoomIn: _private.wheelZoom(1)
        onZoomOut: _private.wheelZoom(-1)
        onToggleFace: function(index) { _top.toggleFace(index) }
        onMouseRightClick: function(location) { _private.rightClick(location) }
    }

    PropertyLinker {
        id: flickableLinker
        objectName: "flickableLinker"

        PropertyTracker { // qmllint disable property
            name: "Original"
            target: originalImageFlickable
            value: Qt.point(originalImageFlickable.contentX, originalImageFlickable.contentY)
            activateOn: originalImageFlickable.dragging
            onUpdate: function(value) {
                if (previewImageFlickable.needsRecenter)
                    return
                originalImageFlickable.moveTo(value.x, value.y, false, false, false)
            }
        }

        PropertyTracker { // qmllint disable property
            name: "Preview"
            target: previewImageFlickable
            value: Qt.point(previewImageFlickable.contentX, previewImageFlickable.contentY)
            activateOn: previewImageFlickable.dragging
            onUpdate: function(value) {
                previewImageFlickable.moveTo(value.x, value.y, false, false, false)
            }
        }
    }

    // The navigator: the window makes the right panel's slot its parent; it
    // never shows inside the preview.
    ImageNavigator {
        id: imageNavigator
        objectName: "imageNavigator"
        anchors.fill: parent
        enabled: originalImageFlickable.imageSize.width > 0
        visible: parent !== _top && !!_top.beforeImageData && _top.beforeImageData.image !== undefined
                 && !imageDataUtils.isEmpty(_top.beforeImageData.image) // qmllint disable unqualified
        previewImage: originalImageFlickable.originalPixmap
        controlState: _top.controlState
        imageProcessor: _top.imageProcessor
        roi: originalImageFlickable.roi
        size: originalImageFlickable.imageSize
        maskTextures: _top.maskTextures ?? {}
        faceLandmarks: PaintRules.listOrEmpty(_top.faceLandmarks)
        showMask: _top.showMask
        showFaces: originalImageFlickable.selectedFaces.length > 0
        subjectModel: _top.subjectModel
        subjectStrokes: PaintRules.listOrEmpty(_top.subjectStrokes)
        cropIconHovered: false
        editMode: _top.editMode
        cropRect: previewState.currentCropRect
        rotation: previewState.currentRotation
        isPanelCollapsed: _top.isPanelCollapsed

        onPressed: function(mouse) {
            flickableLinker.setActive("Original")
            _private.panFromNavigator(mouse)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
        onPositionChanged: function(mouse) { _private.panFromNavigator(mouse) }
        onReleased: _private.requestStep()
        onShowRightClickMenu: function(mouse) {
            const p = mapToItem(appWindow.contentItem ?? null, mouse.x, mouse.y - 20) // qmllint disable unqualified
            _top.showRightClickMenuAtPoint(Qt.point(p.x, p.y))
        }
        onOpenCrop: _top.openCrop()
    }

    // The brush cursor, above the view area and the bar.
    Rectangle {
        id: brushCursor
        objectName: "brushCursor"
        readonly property bool hovering: PaintRules.validPoint(_maskController.hoveredPosition)
        readonly property bool adding: PaintRules.cursorAdding(_maskController.mode, _top.altPressed, _state.brushing)
        readonly property bool regular: PaintRules.isRegular(_maskController.mode)
        readonly property real size: PaintRules.cursorSize(_maskController.mode, _state.brushRadius, _state.zoom,
                                                           _state.scale, _private.dpr)
        property point pointer: Qt.point(0, 0)
        readonly property point centre: hovering ? pointer
                                                 : Qt.point(_top.width / 2, (_top.height - previewControls.height) / 2)
        z: 100
        visible: PaintRules.cursorVisible({
            "editMode": _top.editMode, "textRecovery": _state.textRecovery,
            "interactive": originalImageFlickable.interactive, "panKeyHeld": _top.panKeyHeld,
            "toggleMaskOverlay": _top.toggleMaskOverlay, "busyGenerating": _top.busyGenerating,
            "samProcessing": originalImageFlickable.samProcessing, "hovered": _maskController.hoveredPosition,
            "previewBrushSize": _top.previewBrushSize })
        x: centre.x - width / 2
        y: centre.y - height / 2
        width: size
        height: size
        radius: width / 2
        color: "transparent"
        border.width: adding ? 2 : 1
        border.color: regular ? "white" : "transparent"

        function follow() {
            const p = osUtils.mousePosition() // qmllint disable unqualified
            const local = _top.mapFromGlobal(p.x, p.y)
            pointer = Qt.point(local.x, local.y)
        }

        Connections {
            target: _maskController
            function onHoveredPositionChanged() { brushCursor.follow() }
        }

        Rectangle {
            objectName: "innerRing"
            visible: brushCursor.regular && !brushCursor.adding
            anchors.centerIn: parent
            width: parent.width - 4
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: "black"
        }

        Rectangle {
            objectName: "bar"
            visible: brushCursor.width >= 16
            anchors.centerIn: parent
            width: brushCursor.width / 2
            height: brushCursor.adding ? 2 : 3
            radius: 2
            color: "white"

            Rectangle {
                objectName: "minus"
                visible: !brushCursor.adding
                anchors.centerIn: parent
                width: brushCursor.width / 2 - 2
                height: 1
                color: "black"
            }
        }

        Rectangle {
            objectName: "plus"
            visible: brushCursor.width >= 16 && brushCursor.adding
            anchors.centerIn: parent
            width: 2
            height: brushCursor.height / 2
            color: "white"
        }
    }

    Component {
        id: singleImageViewComponent
        SingleImageView {
            originalImage: originalImageFlickable // qmllint disable unqualified
            previewImage: previewImageFlickable // qmllint disable unqualified
        }
    }

    Component {
        id: sideBySideImageViewComponent
        SideBySideImageView {
            originalImage: originalImageFlickable // qmllint disable unqualified
            previewImage: previewImageFlickable // qmllint disable unqualified
        }
    }

    Component {
        id: splitImageViewComponent
        SplitImageView {
            originalImage: originalImageFlickable // qmllint disable unqualified
            previewImage: previewImageFlickable // qmllint disable unqualified
        }
    }

    Component {
        id: cropImageViewComponent
        CropView {
            flickArea: originalImageFlickable // qmllint disable unqualified
            controlState: _top.controlState // qmllint disable unqualified
            cropMode: _top.cropMode // qmllint disable unqualified
            cropAspect: _top.cropAspect // qmllint disable unqualified
            currentCropRect: _top.currentCropRect // qmllint disable unqualified
            currentRotation: _top.currentRotation // qmllint disable unqualified
            currentCropRatio: _top.currentCropRatio // qmllint disable unqualified
            fullImageSize: _top.beforeImageData && _top.beforeImageData.fullSize ? _top.beforeImageData.fullSize // qmllint disable unqualified
                                                                                  : Qt.size(0, 0)
            shiftPressed: _top.shiftPressed // qmllint disable unqualified
            altPressed: _top.altPressed // qmllint disable unqualified
            onCropRectChanged: _top.cropRectUpdated(cropRect) // qmllint disable unqualified
            onCropRotationChanged: _top.rotationUpdated(cropRotation) // qmllint disable unqualified
        }
    }
}
