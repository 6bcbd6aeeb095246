pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A strip of video thumbnails with the current slide at the left edge and the
// following ones to its right, wrapping around after the last; below it the
// number of videos, page dots and back and forward arrows.
Column {
    id: _top

    required property var carouselSlideContent
    property int imageWidth: 504
    property int imageHeight: 299
    property int imageSpacing: 16
    property int totalWidth: (imageWidth + imageSpacing) * _view.count

    readonly property int slideCount: _view.count
    readonly property int currentIndex: _view.currentIndex
    readonly property bool isLastIndex: Carousels.isLastIndex(currentIndex, slideCount)

    function goBackward() {
        _view.decrementCurrentIndex()
    }

    function goForward() {
        _view.incrementCurrentIndex()
    }

    width: 690
    height: imageHeight + 48
    clip: true

    PathView {
        id: _view
        objectName: "strip"

        width: _top.width
        height: _top.imageHeight
        model: _top.carouselSlideContent
        interactive: false
        focus: true
        // The current slide sits at the start of the path, its left edge on
        // the carousel's left edge.
        preferredHighlightBegin: 0
        preferredHighlightEnd: 0
        highlightRangeMode: PathView.StrictlyEnforceRange

        path: Path {
            startX: _top.imageWidth / 2
            startY: _top.imageHeight / 2
            PathLine {
                x: _top.totalWidth + _top.imageWidth / 2
                y: _top.imageHeight / 2
            }
        }

        delegate: ContentImageSlide {
            currentIndex: _view.currentIndex
            imageWidth: _top.imageWidth
            imageHeight: _top.imageHeight
        }

        Keys.onLeftPressed: _top.goBackward()
        Keys.onRightPressed: _top.goForward()
    }

    RowLayout {
        width: _top.width
        height: 48
        spacing: 0

        WLabel {
            objectName: "countText"
            Layout.alignment: Qt.AlignVCenter
            type: WLabel.Type.Footnote
            color: BrisaStyle.color.gray
            text: Carousels.videoCountText(_top.slideCount)
        }

        Item {
            Layout.fillWidth: true
        }

        Row {
            objectName: "pageDots"
            Layout.alignment: Qt.AlignVCenter
            visible: _top.slideCount > 1
            // The dots take no clicks.
            readonly property int count: _top.slideCount
            readonly property int currentIndex: _top.currentIndex

            spacing: 1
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

        Item {
            Layout.fillWidth: true
        }

        Repeater {
            // Back, then forward.
            model: [
                { name: "backArrow", icon: BrisaStyle.icon.arrowLeft, step: -1 },
                { name: "forwardArrow", icon: BrisaStyle.icon.arrowRight, step: 1 },
            ]

            delegate: WIconImage {
                id: _arrow
                required property var modelData
                objectName: modelData.name
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                Layout.rightMargin: 8
                Layout.alignment: Qt.AlignVCenter
                sourceSize.width: 16
                sourceSize.height: 16
                source: modelData.icon
                color: enabled ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray
                opacity: _arrowArea.containsMouse ? 1 : 0.8

                MouseArea {
                    id: _arrowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _arrow.modelData.step < 0 ? _top.goBackward() : _top.goForward()
                }
            }
        }
    }
}
