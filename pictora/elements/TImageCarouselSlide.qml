import QtQuick

// A picture page of the feature carousel: an animated picture over the page's
// background that plays only while the page is current and fades in and out
// when the page becomes or stops being current.
Rectangle {
    id: _top

    required property url gifSource
    required property int imageWidth
    required property int index
    required property int currentIndex
    property color backgroundColor: baseTheme.color.base100 // qmllint disable unqualified
    property int slidePadding: 0
    property bool isCurrentIndex: index === currentIndex

    // Fades the picture in on a page that became current, out on one that was left.
    function changeOpacity() {
        if (isCurrentIndex) {
            _fadeOut.stop()
            _fadeIn.start()
        } else {
            _fadeIn.stop()
            _fadeOut.start()
        }
    }

    onIsCurrentIndexChanged: changeOpacity()

    width: imageWidth + slidePadding
    color: backgroundColor

    AnimatedImage {
        id: _picture
        objectName: "picture"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: parent.height
        source: _top.gifSource
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: Image.AlignHCenter
        verticalAlignment: Image.AlignTop
        clip: true
        // A stopped picture starts again from its first frame.
        playing: _top.isCurrentIndex
        opacity: 0
        Component.onCompleted: opacity = _top.isCurrentIndex ? 1 : 0
    }

    OpacityAnimator {
        id: _fadeIn
        objectName: "fadeIn"
        target: _picture
        from: 0
        to: 1
        duration: 200
    }

    OpacityAnimator {
        id: _fadeOut
        objectName: "fadeOut"
        target: _picture
        from: 1
        to: 0
        duration: 200
    }
}
