import QtQuick
import BrisaUI

// One slide of the video strip: the thumbnail cropped to cover the slide and,
// for a slide with a video address, a play mark and a click that opens the
// video in the desktop's browser and counts it in the welcome modal.
Rectangle {
    id: _top

    required property var model
    required property int index
    required property int currentIndex
    required property int imageWidth
    required property int imageHeight

    readonly property string videoUrl: String(_top.model.videoUrl ?? "")
    readonly property bool hasVideo: videoUrl !== ""

    // Only web pages go to the browser; anything else is logged there and
    // neither opened nor counted.
    function openVideo() {
        if (!hasVideo)
            return
        if (BrisaStyle.openWebAddress(videoUrl))
            welcomeModal.videoClicked += 1 // qmllint disable unqualified
    }

    width: imageWidth
    height: imageHeight
    color: "transparent"
    clip: true

    Image {
        objectName: "thumbnail"
        anchors.left: parent.left
        anchors.top: parent.top
        width: _top.imageWidth
        height: _top.imageHeight
        source: _top.model.source ?? ""
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignTop
        asynchronous: true
    }

    WIconImage {
        objectName: "playIcon"
        anchors.centerIn: parent
        width: 36
        height: 36
        sourceSize.width: 36
        sourceSize.height: 36
        visible: _top.hasVideo
        source: BrisaStyle.icon.playSolid
        color: BrisaStyle.color.alwaysLight
    }

    MouseArea {
        objectName: "videoArea"
        anchors.fill: parent
        enabled: _top.hasVideo
        cursorShape: _top.hasVideo ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: _top.openVideo()
    }
}
