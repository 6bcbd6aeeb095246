import QtQuick
import BrisaUI

// Account button: a round-cropped avatar in a small dark circle.
Rectangle {
    id: _top

    required property url iconSource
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
        source: _top.iconSource
        fillMode: Image.PreserveAspectCrop
    }

    Rectangle {
        id: _circle
        anchors.centerIn: parent
        width: 28
        height: 28
        radius: 100
        color: BrisaStyle.color.darkerGray

        WCircularCropShader {
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            source: ShaderEffectSource {
                sourceItem: _avatar
                hideSource: true
                mipmap: false
                recursive: false
            }
            imageWidth: _avatar.width
            imageHeight: _avatar.height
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
