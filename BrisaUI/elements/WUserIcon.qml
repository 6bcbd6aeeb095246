import QtQuick
import BrisaUI

// Account button: a round-cropped avatar in a small dark circle.
Rectangle {
    id: _top

    required property url iconSource
    // Whether the picture is already cut to the circle (24 px, transparent
    // outside it): it is then drawn as it is, with no crop effect, which
    // spares the window a shader on its first frame.
    property bool preCropped: false
    readonly property alias imageSize: _avatar.width

    signal clicked()

    height: 32
    implicitHeight: 32
    width: _avatar.width + 32
    implicitWidth: width
    color: _mouseArea.containsMouse ? BrisaStyle.color.darkGray : "transparent"

    Image {
        id: _avatar
        anchors.centerIn: parent
        width: 24
        height: 24
        source: _top.preCropped ? "" : _top.iconSource
        visible: !_top.preCropped
        fillMode: Image.PreserveAspectCrop
    }

    Rectangle {
        id: _circle
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 100
        color: BrisaStyle.color.darkerGray

        Image {
            objectName: "preCroppedAvatar"
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            visible: _top.preCropped
            source: _top.preCropped ? _top.iconSource : ""
        }

        Loader {
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            active: !_top.preCropped
            sourceComponent: _crop
        }

        // Made only for a square picture. It reaches this file's items by
        // id, which qmllint does not follow into a component.
        Component {
            id: _crop

            WCircularCropShader {
                source: ShaderEffectSource {
                    sourceItem: _avatar // qmllint disable unqualified
                    hideSource: true
                    mipmap: false
                    recursive: false
                }
                imageWidth: _avatar.width // qmllint disable unqualified
                imageHeight: _avatar.height // qmllint disable unqualified
            }
        }
    }

    MouseArea {
        id: _mouseArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: _top.clicked()
    }
}
