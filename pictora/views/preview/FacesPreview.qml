pragma ComponentBehavior: Bound
import QtQuick
import pictora

// The faces the engine detected, drawn on a surface of the image's pixel
// size: outlined boxes on the preview's layers, dots for small faces in the
// navigator. Selected faces are yellow; a click reports the face's index.
Item {
    id: _top

    required property real currentZoom
    property real currentScale: 1
    required property rect roi
    required property var faceLandmarks
    required property var selectedFaces
    property bool small: false
    // One entry per face: width x height of its box as created.
    readonly property var faceSizes: _private.sizes

    signal toggleFace(int index)

    onFaceLandmarksChanged: _private.sizes = PaintRules.faceSizes(_top.faceLandmarks, _private.dpr)
    Component.onCompleted: _private.sizes = PaintRules.faceSizes(_top.faceLandmarks, _private.dpr)

    QtObject {
        id: _private
        property var sizes: []
        readonly property real dpr: osUtils.devicePixelRatio // qmllint disable unqualified
        readonly property real zoom: _top.currentZoom * _top.currentScale
        readonly property real threshold: imageUtils.highConfidenceThreshold // qmllint disable unqualified
    }

    Repeater {
        model: PaintRules.listOrEmpty(_top.faceLandmarks)

        delegate: Rectangle {
            id: _face
            required property var modelData
            required property int index
            readonly property bool selected: PaintRules.listOrEmpty(_top.selectedFaces).indexOf(index) >= 0
            readonly property bool dot: PaintRules.faceIsDot(modelData, _top.small, _top.roi)
            readonly property var geometry: dot ? PaintRules.faceDot(modelData, _private.dpr, _top.currentZoom,
                                                                     _top.currentScale)
                                                : PaintRules.faceBox(modelData, _private.dpr, _private.zoom)
            objectName: "face" + index
            x: geometry.x
            y: geometry.y
            width: geometry.width
            height: geometry.height
            radius: dot ? width / 2 : geometry.radius
            color: dot ? (selected ? "yellow" : "grey") : "transparent"
            border.width: dot ? 0 : geometry.border
            border.color: selected ? "yellow" : "grey"
            opacity: PaintRules.faceOpacity(modelData[4], _private.threshold, selected, _faceMouse.containsMouse)

            Rectangle {
                objectName: "innerOutline"
                visible: !_face.dot
                anchors.fill: parent
                anchors.margins: _face.border.width
                color: "transparent"
                radius: _face.radius
                border.width: _face.border.width
                border.color: "black"
            }

            MouseArea {
                id: _faceMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: _top.toggleFace(_face.index)
            }
        }
    }
}
