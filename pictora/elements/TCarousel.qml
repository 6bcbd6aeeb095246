pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import pictora

// The application's feature carousel: an animated picture per slide above a
// navigation band with back and forward buttons, the slide's text page, a
// "Use app" button on the last slide and page dots. Paging stops at both ends.
Rectangle {
    id: _top

    required property var carouselSlideContent
    required property int carouselWidth
    required property int navigatorWidth

    readonly property int slideCount: _pictures.count
    readonly property int currentIndex: _pictures.currentIndex
    readonly property bool isLastIndex: Carousels.isLastIndex(currentIndex, slideCount)

    signal closeCarousel()

    function goBackward() {
        _private.moveBy(-1)
    }

    function goForward() {
        _private.moveBy(1)
    }

    QtObject {
        id: _private

        // Whatever holds the carousel; its colour, when it has one, is the carousel's.
        readonly property var holder: _top.parent

        // The picture view leads; the text view follows it after every move.
        function moveBy(step: int) {
            const next = Carousels.clampedStep(_pictures.currentIndex, _pictures.count, step)
            if (next >= 0)
                _pictures.currentIndex = next
            _texts.currentIndex = _pictures.currentIndex
        }
    }

    width: Math.max(carouselWidth, navigatorWidth)
    implicitHeight: _pictures.height + 138
    // The carousel takes the colour of what holds it.
    color: _private.holder && _private.holder.color !== undefined ? _private.holder.color : "transparent"
    clip: true

    SwipeView {
        id: _pictures
        objectName: "pictureView"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: _top.carouselWidth
        height: 357
        clip: true
        interactive: false

        Repeater {
            model: _top.carouselSlideContent
            delegate: TImageCarouselSlide {
                // The view sizes its pages only while they leave their size unset.
                height: _pictures.height
                imageWidth: _top.carouselWidth
                currentIndex: _pictures.currentIndex
            }
        }
    }

    TRoundedRectangle {
        id: _band
        objectName: "navigationBand"
        anchors.left: parent.left
        anchors.top: _pictures.bottom
        anchors.bottom: parent.bottom
        width: _top.navigatorWidth
        radius: 4
        topLeftRounded: false
        topRightRounded: false
        color: BrisaStyle.color.darkerGray

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            anchors.topMargin: 12
            height: _band.height - _dots.height - 36
            spacing: 8

            WButton {
                objectName: "backButton"
                Layout.alignment: Qt.AlignTop
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.arrowLeft
                visible: _top.slideCount > 1
                enabled: _top.currentIndex > 0
                onClicked: _top.goBackward()
            }

            SwipeView {
                id: _texts
                objectName: "textView"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredHeight: 98
                Layout.topMargin: 10
                clip: true
                interactive: false

                Repeater {
                    model: _top.carouselSlideContent
                    delegate: TCarouselText {
                        currentIndex: _texts.currentIndex
                    }
                }
            }

            WButton {
                id: _forward
                objectName: "forwardButton"
                Layout.alignment: Qt.AlignTop
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.arrowRight
                enabled: !_top.isLastIndex
                visible: _forward.enabled && _top.slideCount > 1
                onClicked: _top.goForward()
            }

            WButton {
                objectName: "useAppButton"
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 10
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                text: "Use app"
                iconSource: BrisaStyle.icon.arrowRight
                layoutDirection: Qt.RightToLeft
                visible: _top.isLastIndex
                onClicked: _top.closeCarousel()
            }
        }

        Row {
            id: _dots
            objectName: "pageDots"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            visible: _top.slideCount > 1
            // The dots take no clicks.
            readonly property int count: _top.slideCount
            readonly property int currentIndex: _top.currentIndex

            spacing: 0
            Repeater {
                model: _top.slideCount
                delegate: Item {
                    id: _dot
                    required property int index
                    width: 8
                    height: 4
                    Rectangle {
                        anchors.centerIn: parent
                        width: 4
                        height: 4
                        radius: 2
                        color: _dot.index === _top.currentIndex ? BrisaStyle.color.almostWhite
                                                                : BrisaStyle.color.gray
                    }
                }
            }
        }
    }
}
