import QtQuick
import BrisaUI

// A picture page of the image carousel: an animated image that plays only
// while the page is current, or an item loaded from a QML document.
Rectangle {
    id: _top

    enum CarouselType {
        Gif,
        Custom
    }

    // The slide's row: `type` and `source`.
    required property var model
    required property int imageWidth
    required property int index
    required property int currentIndex
    property int slidePadding: 0

    readonly property bool isCurrent: index === currentIndex
    readonly property bool isCustom: _state.type === WCarouselImageSlide.CarouselType.Custom
    readonly property alias contentItem: _content
    readonly property alias image: _image
    readonly property alias fade: _fade

    QtObject {
        id: _state
        readonly property int type: {
            const value = _top.model ? Number(_top.model.type) : 0
            return isNaN(value) ? 0 : value
        }
        readonly property url source: _top.model && _top.model.source ? _top.model.source : ""
    }

    width: imageWidth + slidePadding
    color: BrisaStyle.color.darkestGray

    onIsCurrentChanged: {
        _fade.stop()
        _fade.from = isCurrent ? 0 : 1
        _fade.to = isCurrent ? 1 : 0
        _fade.start()
    }

    Item {
        id: _content
        objectName: "slideContent"
        anchors.fill: parent
        opacity: _top.isCurrent ? 1 : 0
        // The first value only; fades take over from there.
        Component.onCompleted: opacity = opacity

        AnimatedImage {
            id: _image
            objectName: "slideImage"
            anchors.fill: parent
            visible: !_top.isCustom
            source: _top.isCustom ? "" : _state.source
            fillMode: Image.PreserveAspectCrop
            horizontalAlignment: Image.AlignHCenter
            verticalAlignment: Image.AlignTop
            // A stopped image starts again from its first frame.
            playing: _top.isCurrent
        }

        Loader {
            id: _custom
            objectName: "slideCustom"
            anchors.fill: parent
            active: _top.isCustom
            onLoaded: {
                item.index = _top.index
                item.currentIndex = _top.currentIndex
            }
            Component.onCompleted: {
                if (_top.isCustom && String(_state.source) !== "")
                    setSource(_state.source, { index: _top.index, currentIndex: _top.currentIndex })
            }
        }
    }

    OpacityAnimator {
        id: _fade
        target: _content
        duration: 200
        easing.type: Easing.Linear
    }
}
