import QtQuick
import BrisaUI
import pictora

// A tutorial card's picture page: the dark or the light theme's picture,
// covering the page from its top edge; a click opens the slide's video.
Rectangle {
    id: _top

    required property int index
    required property int currentIndex
    required property int imageWidth
    required property int imageHeight
    required property string videoLink
    property string imgSource: ""
    property string lightImgSource: ""
    property color backgroundColor: BrisaStyle.color.almostBlack
    property int slidePadding: 0
    readonly property bool isCurrentIndex: index === currentIndex
    // The address the picture is read from: only the program's resources and
    // web addresses; anything else is dropped.
    readonly property string shownSource: _private.checkedPicture(BrisaStyle.darkMode ? imgSource : lightImgSource)

    width: imageWidth + slidePadding
    height: imageHeight
    color: backgroundColor
    clip: true

    QtObject {
        id: _private

        function checkedPicture(url: string): string {
            const safe = PanelCards.safePicture(url)
            if (url !== "" && safe === "")
                console.warn("Tutorial picture dropped, not a web or resource address:", url)
            return safe
        }
    }

    Image {
        id: _picture
        objectName: "picture"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: _top.imageHeight
        source: _top.shownSource
        sourceSize.width: _top.imageWidth
        sourceSize.height: _top.imageHeight
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: Image.AlignTop
        horizontalAlignment: Image.AlignHCenter
        clip: true
        asynchronous: true
        opacity: _top.isCurrentIndex ? 1 : 0

        Behavior on opacity {
            OpacityAnimator { duration: 200 }
        }
    }

    MouseArea {
        objectName: "videoArea"
        anchors.fill: parent
        enabled: PanelCards.safeLink(_top.videoLink) !== ""
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: BrisaStyle.openWebAddress(_top.videoLink)
    }
}
