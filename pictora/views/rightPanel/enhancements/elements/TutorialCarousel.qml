pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import pictora

// A small card that pages through tutorial slides (picture, heading, body,
// link), with page dots, arrows, "Don't show again" and a close button. It
// only reports the user's choices; its user hides it and fills its slides.
Rectangle {
    id: _top

    property Component extraContent: null
    readonly property alias slideContent: _slides
    readonly property int slideCount: _slides.count
    readonly property int currentIndex: _pictures.currentIndex
    readonly property bool isLastIndex: currentIndex === slideCount - 1

    signal setDontShowAgain(bool dontShowAgain)
    signal close()

    implicitWidth: 268
    implicitHeight: PanelCards.carouselHeight(_extra.height, slideCount)
    radius: 4
    color: BrisaStyle.color.darkestGray
    clip: true

    function goForward() {
        if (_pictures.currentIndex < _slides.count - 1)
            _pictures.incrementCurrentIndex()
        _texts.currentIndex = _pictures.currentIndex
    }

    function goBackward() {
        if (_pictures.currentIndex > 0)
            _pictures.decrementCurrentIndex()
        _texts.currentIndex = _pictures.currentIndex
    }

    ListModel {
        id: _slides
        // The first slide shows as soon as there is one; none without slides.
        onCountChanged: {
            if (count === 0 || _pictures.currentIndex < 0 || _pictures.currentIndex >= count) {
                _pictures.currentIndex = count > 0 ? 0 : -1
                _texts.currentIndex = _pictures.currentIndex
            }
        }
    }

    // Takes presses and hover, so that nothing reaches the preview beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    ListView {
        id: _pictures
        objectName: "picturePager"
        anchors.top: parent.top
        width: parent.width
        height: 140
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        interactive: false
        model: _slides
        delegate: Item {
            id: _page
            required property int index
            required property string imgSource
            required property string lightImgSource
            required property string videoLink
            width: 268
            height: 140

            TutorialCarouselSlide {
                id: _slide
                index: _page.index
                currentIndex: _pictures.currentIndex
                imageWidth: 268
                imageHeight: 140
                videoLink: _page.videoLink
                imgSource: _page.imgSource
                lightImgSource: _page.lightImgSource
                layer.enabled: true
                visible: false
            }

            TRoundedRectangle {
                id: _mask
                width: 268
                height: 140
                radius: 4
                bottomLeftRounded: false
                bottomRightRounded: false
                color: "white"
                layer.enabled: true
                visible: false
            }

            TMaskShader {
                anchors.fill: parent
                source: _slide
                mask: _mask
            }

            // The slide's own click area, above the drawn mask.
            MouseArea {
                anchors.fill: parent
                enabled: PanelCards.safeLink(_page.videoLink) !== ""
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: BrisaStyle.openWebAddress(_page.videoLink)
            }
        }
    }

    ListView {
        id: _texts
        objectName: "textPager"
        anchors.top: _pictures.bottom
        anchors.topMargin: 10
        width: parent.width
        height: 140
        clip: true
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        highlightRangeMode: ListView.StrictlyEnforceRange
        highlightMoveDuration: 200
        interactive: false
        model: _slides
        delegate: TutorialCarouselText {
            width: 268
            height: 140
            currentIndex: _texts.currentIndex
        }
    }

    // The extra content, made in the context of its author, so that a
    // component bound to its document can fill the slot.
    Item {
        id: _extra
        objectName: "extraContent"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: _navigator.visible ? _navigator.top : _bottomBar.top
        anchors.bottomMargin: 10
        width: parent.width
        height: item ? item.height : 0
        property Item item: null

        function rebuild() {
            if (item)
                item.destroy()
            item = _top.extraContent ? _top.extraContent.createObject(_extra) : null
            if (item)
                item.anchors.horizontalCenter = _extra.horizontalCenter
        }
    }

    onExtraContentChanged: _extra.rebuild()
    Component.onCompleted: _extra.rebuild()

    Rectangle {
        id: _navigator
        objectName: "navigator"
        anchors.bottom: _bottomBar.top
        anchors.bottomMargin: 10
        width: parent.width
        height: 28
        color: BrisaStyle.color.darkestGray
        visible: _top.slideCount > 1

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Repeater {
                model: _top.slideCount
                delegate: Item {
                    id: _dot
                    required property int index
                    width: 8
                    height: 8
                    Rectangle {
                        anchors.centerIn: parent
                        width: 4
                        height: 4
                        radius: 2
                        color: _dot.index === _top.currentIndex ? BrisaStyle.color.almostWhite : BrisaStyle.color.gray
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter

            WButton {
                objectName: "backArrow"
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                height: 16
                iconSize: 12
                iconSource: BrisaStyle.icon.arrowLeft
                enabled: _top.currentIndex > 0
                onClicked: {
                    _top.goBackward()
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }

            WButton {
                objectName: "forwardArrow"
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                height: 16
                iconSize: 12
                iconSource: BrisaStyle.icon.arrowRight
                enabled: !_top.isLastIndex
                onClicked: {
                    _top.goForward()
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }
    }

    TRoundedRectangle {
        id: _bottomBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: 30
        radius: 4
        topLeftRounded: false
        topRightRounded: false
        color: BrisaStyle.color.almostBlack

        WCheckBox {
            id: _dontShow
            objectName: "dontShowAgain"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: "Don't show again"
            onCheckedChanged: _top.setDontShowAgain(checked)
        }
    }

    WButton {
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: 28
        height: 28
        z: 2
        type: WButton.Type.Tertiary
        size: WButton.Size.Compact
        iconSource: BrisaStyle.icon.close
        iconSize: 12
        onClicked: _top.close()
    }
}
