import QtQuick
import BrisaUI
import pictora

// The popup over the capture button: the saved before/after picture and a
// link that reveals the file in the file manager. It hides itself whenever
// its active focus changes, so it stays up until the focus moves on. An
// empty `savePath` means the capture could not be saved: the picture shows
// with the failure in place of the link.
Item {
    id: _top

    property string imageSource: ""
    property string savePath: ""
    readonly property alias imageCapture: _pictureArea

    width: 252
    height: 213
    x: parent ? (parent.width - width) / 2 : 0
    y: -height - 10
    visible: false

    onActiveFocusChanged: _top.visible = false

    // Takes the clicks the content does not, so none reaches the view behind.
    MouseArea {
        anchors.fill: _panel
        acceptedButtons: Qt.AllButtons
    }

    Rectangle {
        id: _panel
        objectName: "capturePanel"
        width: parent.width
        height: 205
        radius: 8
        color: baseTheme.color.base70 // qmllint disable unqualified

        Item {
            id: _pictureArea
            objectName: "capturePictureArea"
            width: parent.width
            height: 169

            Image {
                objectName: "capturePicture"
                anchors.fill: parent
                anchors.margins: 2
                source: _top.imageSource
                fillMode: Image.PreserveAspectCrop
                clip: true
                asynchronous: true
                autoTransform: true
                smooth: true
                mipmap: true
            }
        }

        Item {
            anchors.top: _pictureArea.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12

            TLabel {
                objectName: "captureLink"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                elide: Text.ElideRight
                type: TLabel.Type.EnhancementHeader
                text: BarRules.captureLinkText(appContext.isMac, _top.savePath !== "") // qmllint disable unqualified
                color: baseTheme.color.updating50 // qmllint disable unqualified
                font.weight: 500
                opacity: _linkArea.containsMouse ? 0.7 : 1
            }

            MouseArea {
                id: _linkArea
                objectName: "captureLinkArea"
                anchors.fill: parent
                hoverEnabled: true
                enabled: _top.visible && _top.savePath !== ""
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: osUtils.showFileInGraphicalShell(_top.savePath) // qmllint disable unqualified
            }
        }
    }

    Rectangle {
        anchors.fill: _panel
        color: "transparent"
        radius: 8
        border.width: 2
        border.color: baseTheme.color.updating50 // qmllint disable unqualified
    }

    WIconImage {
        objectName: "captureCaret"
        height: 20
        width: 20
        anchors.horizontalCenter: _panel.horizontalCenter
        y: _panel.height - 5
        rotation: 90
        source: baseTheme.icon.pivot // qmllint disable unqualified
        color: baseTheme.color.updating50 // qmllint disable unqualified
    }
}
