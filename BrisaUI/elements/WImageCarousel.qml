import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import "NoticeRules.js" as NoticeRules

// Pages through slide rows: a picture view above a navigation band with the
// text view, back and forward arrows, a "Use App" button on the last slide
// and page dots. Pages change only through goBackward() and goForward().
Rectangle {
    id: _top

    required property var carouselSlideContent
    required property int imageCarouselWidth
    required property int navigatorWidth
    property bool showPageIndicator: true
    property bool useAppButtonVisible: true

    readonly property int slideCount: _pictures.count
    readonly property int currentIndex: _pictures.currentIndex
    readonly property bool isLastIndex: NoticeRules.isLastIndex(currentIndex, slideCount)

    readonly property alias pictureView: _pictures
    readonly property alias textView: _texts

    signal closeCarousel()

    function goForward(): void {
        _pictures.setCurrentIndex(NoticeRules.pageForward(_pictures.currentIndex, _pictures.count))
        _texts.setCurrentIndex(_pictures.currentIndex)
    }

    function goBackward(): void {
        _pictures.setCurrentIndex(NoticeRules.pageBackward(_pictures.currentIndex))
        _texts.setCurrentIndex(_pictures.currentIndex)
    }

    width: Math.max(imageCarouselWidth, navigatorWidth)
    color: {
        const ground = _top.parent ? _top.parent["color"] : undefined
        return ground === undefined ? "transparent" : ground
    }
    clip: true

    component Arrow: WIconImage {
        id: _arrow
        property bool usable: true
        readonly property bool hovered: _arrowArea.containsMouse
        signal activated()

        color: usable ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray
        opacity: usable && hovered ? 1 : 0.8

        MouseArea {
            id: _arrowArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (_arrow.usable)
                    _arrow.activated()
            }
        }
    }

    // The delegates below reach the carousel by id without the bound
    // component pragma: the page indicator sets a context property beside
    // each dot, which a bound delegate's context refuses with a warning.
    SwipeView {
        id: _pictures
        objectName: "pictureView"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: _top.imageCarouselWidth
        height: 393
        clip: true
        interactive: false

        Repeater {
            model: _top.carouselSlideContent
            delegate: WCarouselImageSlide {
                imageWidth: _top.imageCarouselWidth // qmllint disable unqualified
                currentIndex: _pictures.currentIndex // qmllint disable unqualified
            }
        }
    }

    Rectangle {
        id: _band
        objectName: "navigationBand"
        anchors.top: _pictures.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: _top.navigatorWidth
        radius: 4
        color: BrisaStyle.color.darkestGray

        // Square top corners.
        Rectangle {
            width: parent.width
            height: Math.min(parent.height, parent.radius)
            color: parent.color
        }

        RowLayout {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 12
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            height: _band.height - _dots.height - 40
            spacing: 0

            Arrow {
                id: _back
                objectName: "backArrow"
                source: BrisaStyle.icon.arrowLeft
                usable: _top.currentIndex !== 0
                onActivated: _top.goBackward()
            }

            SwipeView {
                id: _texts
                objectName: "textView"
                Layout.fillWidth: true
                Layout.preferredHeight: 98
                clip: true
                interactive: false

                Repeater {
                    model: _top.carouselSlideContent
                    delegate: WCarouselTextSlide {
                        currentIndex: _texts.currentIndex // qmllint disable unqualified
                    }
                }
            }

            Arrow {
                id: _forward
                objectName: "forwardArrow"
                source: BrisaStyle.icon.arrowRight
                usable: !_top.isLastIndex
                visible: !(_top.useAppButtonVisible && _top.isLastIndex)
                onActivated: _top.goForward()
            }

            Rectangle {
                id: _useApp
                objectName: "useAppButton"
                Layout.preferredWidth: 94
                Layout.preferredHeight: 32
                Layout.leftMargin: -55
                visible: _top.useAppButtonVisible && _top.isLastIndex
                radius: 4
                color: _useAppArea.containsMouse ? BrisaStyle.color.primeBlueShade6 : BrisaStyle.color.primeBlue

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 4

                    WLabel {
                        Layout.fillWidth: true
                        type: WLabel.Type.Title
                        color: BrisaStyle.color.alwaysLight
                        wrapMode: Text.NoWrap
                        text: qsTr("Use App")
                    }
                    Image {
                        source: BrisaStyle.icon.arrowRight
                        fillMode: Image.PreserveAspectFit
                        Layout.preferredWidth: 13
                        Layout.preferredHeight: 13
                        sourceSize.width: 26
                        sourceSize.height: 26
                    }
                }

                MouseArea {
                    id: _useAppArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _top.closeCarousel()
                }
            }
        }

        PageIndicator {
            id: _dots
            objectName: "pageDots"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            visible: _top.showPageIndicator
            interactive: false
            padding: 0
            spacing: 0
            count: _top.slideCount
            currentIndex: _top.currentIndex

            delegate: Item {
                id: _dot
                required property int index
                implicitWidth: 8
                implicitHeight: 4

                Rectangle {
                    anchors.centerIn: parent
                    width: 4
                    height: 4
                    radius: 2
                    color: BrisaStyle.color.almostWhite
                    opacity: _dot.index === _dots.currentIndex ? 0.95 : 0.2 // qmllint disable unqualified
                }
            }
        }
    }
}
