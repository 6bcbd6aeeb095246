import QtQuick
import BrisaUI
import TImageIO
import pictora

// The overview of the current image at the top of the right panel: the input
// image cut and turned like the preview, the selection mask and face dots
// over it, a rectangle marking the part the preview shows, and a crop button.
// Pressing or dragging in it moves the preview; the preview handles the
// signals.
Item {
    id: _top

    required property var previewImage
    required property var controlState
    required property var imageProcessor
    required property rect roi
    required property size size
    required property var maskTextures
    required property var faceLandmarks
    required property rect cropRect
    required property real rotation
    required property bool showMask
    required property bool showFaces
    required property string subjectModel
    required property var subjectStrokes
    required property bool cropIconHovered
    required property int editMode
    required property bool isPanelCollapsed

    readonly property alias navItem: _navItem
    readonly property alias panning: _private.panning
    readonly property bool shouldShowCropButton: editMode === RightPanel.EditMode.None
                                                 || editMode === RightPanel.EditMode.Faces

    signal pressed(var mouse)
    signal positionChanged(var mouse)
    signal released(var mouse)
    signal showRightClickMenu(var mouse)
    signal openCrop()
    signal toggleFace(int index)
    signal closeImage()

    QtObject {
        id: _private
        property bool panning: false
        readonly property real dpr: osUtils.devicePixelRatio // qmllint disable unqualified
        readonly property var controls: _top.controlState ? _top.controlState.currentControls : ({})
        readonly property string category: _top.controlState ? _top.controlState.currentCategory : ""
        readonly property bool pluginMode: tIntegrations.isPluginMode // qmllint disable unqualified
        readonly property var imageRotation: {
            const data = _top.controlState ? _top.controlState.currentImageData : undefined
            return data && PaintRules.finite(data.rotation) ? data.rotation : 0
        }
        readonly property var pan: PaintRules.panRect(_navItem.roi, _top.width, _top.height)
        // The transform list of the thumbnail and the face dots.
        readonly property real shiftX: -(_top.cropRect.x + _top.cropRect.width / 2) * _top.size.width / dpr
                                       + _navItem.width / 2
        readonly property real shiftY: -(_top.cropRect.y + _top.cropRect.height / 2) * _top.size.height / dpr
                                       + _navItem.height / 2
    }

    Item {
        id: _navItem
        objectName: "navItem"

        readonly property int maxWidth: Math.floor(_top.width)
        readonly property int maxHeight: 150
        readonly property var fitted: PaintRules.navSize(_top.size, _top.cropRect, maxWidth, maxHeight)
        readonly property real scalingFactor: fitted.width > 0
                                              ? fitted.width / (_top.size.width * _top.cropRect.width) * _private.dpr : 0
        readonly property rect fillRect: {
            const r = PaintRules.navFillRect(_top.size, _top.cropRect, maxWidth, maxHeight)
            return Qt.rect(r.x, r.y, r.width, r.height)
        }
        readonly property rect roi: {
            const r = PaintRules.navRoi(_top.roi, _top.size, fillRect)
            return Qt.rect(r.x, r.y, r.width, r.height)
        }

        anchors.centerIn: parent
        width: fitted.width
        height: fitted.height
        clip: true

        QImageView {
            id: _thumbnail
            objectName: "navigatorImage"
            name: "Navigator"
            devicePixelRatio: _private.dpr
            pixmap: _top.previewImage // qmllint disable type
            width: _top.size.width / _private.dpr
            height: _top.size.height / _private.dpr
            transform: [
                Translate { x: _private.shiftX; y: _private.shiftY },
                Rotation {
                    origin.x: _navItem.width / 2
                    origin.y: _navItem.height / 2
                    angle: _top.rotation * 180 / Math.PI
                },
                Scale {
                    origin.x: _navItem.width / 2
                    origin.y: _navItem.height / 2
                    xScale: _navItem.scalingFactor
                    yScale: _navItem.scalingFactor
                }
            ]
        }

        TSelectionPreview {
            objectName: "navigatorMask"
            anchors.fill: parent
            visible: _top.showMask
            layer.enabled: visible
            opacity: MaskOverlayPulse.opacityFor(mainSettings.maskOverlayOpacity) // qmllint disable unqualified
            maskColor: mainSettings.maskOverlayColor ?? "red" // qmllint disable unqualified
            strokes: PaintRules.listOrEmpty(_top.subjectStrokes)
            rotation: _top.editMode !== RightPanel.EditMode.None ? 0 : _private.imageRotation
            cropRect: _top.cropRect
            imageSize: _top.size // qmllint disable type
            maskTextures: PaintRules.overlayTextures(_top.maskTextures, _top.subjectModel, undefined,
                                                     imageDataUtils.blankImage()) // qmllint disable unqualified
        }

        FacesPreview {
            objectName: "navigatorFaces"
            visible: _top.showFaces
            width: _top.size.width / _private.dpr
            height: _top.size.height / _private.dpr
            small: true
            currentZoom: _navItem.scalingFactor
            roi: Qt.rect(0, 0, _top.size.width, _top.size.height)
            faceLandmarks: PaintRules.listOrEmpty(_top.faceLandmarks)
            selectedFaces: PaintRules.selectedFacesOf(_private.controls, _private.category)
            transform: [
                Translate { x: _private.shiftX; y: _private.shiftY },
                Rotation {
                    origin.x: _navItem.width / 2
                    origin.y: _navItem.height / 2
                    angle: _top.rotation * 180 / Math.PI
                },
                Scale {
                    origin.x: _navItem.width / 2
                    origin.y: _navItem.height / 2
                    xScale: _navItem.scalingFactor
                    yScale: _navItem.scalingFactor
                }
            ]
        }

        Rectangle {
            objectName: "cropOutline"
            visible: _top.cropIconHovered
            x: _navItem.fillRect.x
            y: _navItem.fillRect.y
            width: _navItem.fillRect.width
            height: _navItem.fillRect.height
            color: "transparent"
            border.width: 1
            border.color: baseTheme.color.warning10 // qmllint disable unqualified
            Rectangle {
                anchors.fill: parent
                anchors.margins: 1
                color: "transparent"
                border.width: 1
                border.color: "black"
            }
        }
    }

    Rectangle {
        objectName: "panRect"
        x: _navItem.x + _private.pan.x
        y: _navItem.y + _private.pan.y
        width: _private.pan.width
        height: _private.pan.height
        visible: !_top.isPanelCollapsed
                 && (_private.pluginMode ? !tIntegrations.loading // qmllint disable unqualified
                                         : !imageReader.loading && !_top.cropIconHovered) // qmllint disable unqualified
        color: "transparent"
        border.width: 1
        border.color: "white"
        Rectangle {
            anchors.fill: parent
            anchors.margins: 1
            color: "transparent"
            border.width: 1
            border.color: "black"
        }
    }

    MouseArea {
        id: _panArea
        objectName: "panArea"
        x: _navItem.x + _navItem.fillRect.x
        y: _navItem.y + _navItem.fillRect.y
        width: _navItem.fillRect.width
        height: _navItem.fillRect.height
        enabled: !_top.isPanelCollapsed
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: !enabled ? Qt.ArrowCursor : _private.panning ? Qt.ClosedHandCursor : Qt.CrossCursor

        onPressed: function(mouse) {
            if (mouse.button !== Qt.LeftButton)
                return
            _private.panning = true
            _top.pressed(mouse)
        }
        onPositionChanged: function(mouse) {
            if (_private.panning)
                _top.positionChanged(mouse)
        }
        onReleased: function(mouse) {
            if (mouse.button !== Qt.LeftButton || !_private.panning)
                return
            _private.panning = false
            _top.released(mouse)
        }
        onClicked: function(mouse) {
            if (mouse.button === Qt.RightButton)
                _top.showRightClickMenu(mouse)
        }
    }

    WButton {
        objectName: "cropButton"
        x: _top.width - 32 - 16
        y: _top.height - 16 - 20
        width: 32
        height: 28
        size: WButton.Size.Compact
        type: WButton.Type.Secondary
        iconSource: BrisaStyle.icon.crop
        visible: _top.shouldShowCropButton && !_top.isPanelCollapsed
                 && (!_private.pluginMode || tIntegrations.resizingSupported) // qmllint disable unqualified
        onClicked: _top.openCrop()
    }
}
