import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The bar along the bottom of the preview. Its right end: the dimensions,
// the zoom list and the show-original eye; the cells left of them are still
// to come.
Rectangle {
    id: _top

    required property var controlStateRef
    required property bool isFileViewExpanded
    required property real fitScale
    required property var flickArea
    required property bool originalRequested
    required property bool imageLoaded
    required property bool isLoadingImage
    required property bool isAutopilotRunning
    required property int progressState
    required property int editMode
    required property string fileName
    required property var currentScale
    required property size inputSize
    required property size croppedSize
    required property size outputSize
    required property var maskController
    required property string errorStatus
    required property bool viewOriginal

    property alias originalActive: _private.originalActive
    readonly property alias zoomControl: _zoomControl

    signal setFileViewExpanded(bool expanded)
    signal openImageDialog()
    signal selectAllImages()
    signal deselectAllImages()

    function setZoomLevel(zoom: real) {
        _zoomControl.setZoomLevel(zoom)
    }

    color: BrisaStyle.color.almostBlack

    onFitScaleChanged: {
        if (editMode === RightPanel.EditMode.Crop) {
            _zoomControl.setToFit()
            Qt.callLater(_zoomControl.setToFit) // qmllint disable type
        }
    }

    QtObject {
        id: _private
        property bool originalActive: false
        property bool sideBySideImageCaptured: false
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
        }

        DimensionFooter {
            objectName: "dimensionFooter"
            inputSize: _top.inputSize
            croppedSize: _top.croppedSize
            outputSize: _top.outputSize
        }

        ImageZoomControl {
            id: _zoomControl
            objectName: "zoomControl"
            Layout.minimumWidth: 72
            Layout.fillHeight: true
            currentScale: _top.currentScale
            fitScale: _top.fitScale
            enabled: _top.imageLoaded && !_top.isLoadingImage && _top.editMode !== RightPanel.EditMode.Crop
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
        }

        WButton {
            id: _eye
            objectName: "eyeButton"
            Layout.fillHeight: true
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.visibleEye
            selected: _top.originalRequested
            visible: _top.editMode !== RightPanel.EditMode.Crop
            enabled: !_top.isLoadingImage && _top.editMode !== RightPanel.EditMode.Crop
            onClicked: {
                _private.originalActive = !_private.originalActive
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }

            WHoverTip {
                objectName: "eyeTip"
                text: _eye.selected ? "Show enhanced" : "Show original"
                hugContents: true
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: BrisaStyle.color.darkerGray
        }
    }
}
