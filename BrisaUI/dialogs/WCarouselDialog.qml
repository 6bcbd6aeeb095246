import QtQuick
import QtQuick.Layouts
import BrisaUI

// A fixed feature-carousel card: header icon and title, a close button and
// an image carousel. The host places it, hands it key presses through
// handleKey() and removes it on popupClosed().
Rectangle {
    id: _top

    // Slide rows { headerText, bodyText, icon, iconColor, type, source },
    // copied once when the card is completed.
    required property var carouselContentModel
    required property string headerText
    property url headerIconSource: BrisaStyle.icon.stars
    property color headerIconColor: BrisaStyle.color.almostWhite
    property bool showCloseButton: true
    property bool showUseAppButton: true
    property bool showPageIndicator: true

    readonly property alias carousel: _carousel

    signal popupClosed()

    function handleKey(event: var): void {
        if (event.key === Qt.Key_Left)
            _carousel.goBackward()
        else if (event.key === Qt.Key_Right)
            _carousel.goForward()
    }

    width: 724
    height: 604
    radius: 4
    color: BrisaStyle.color.almostBlack
    clip: true

    // Every row gets every key: the list model fixes its roles with the
    // first row, so a key that only later rows carry would never be seen.
    Component.onCompleted: {
        const rows = _top.carouselContentModel
        for (let i = 0; rows && i < rows.length; ++i) {
            const row = rows[i] || {}
            const text = key => row[key] === undefined || row[key] === null ? "" : String(row[key])
            const type = Number(row.type)
            _rows.append({
                headerText: text("headerText"),
                bodyText: text("bodyText"),
                icon: text("icon"),
                iconColor: text("iconColor"),
                type: isNaN(type) ? WCarouselImageSlide.CarouselType.Gif : type,
                source: text("source")
            })
        }
        _state.filled = true
    }

    QtObject {
        id: _state
        // The carousel gets the rows once they are all in.
        property bool filled: false
    }

    ListModel {
        id: _rows
    }

    // Clicks on the card never reach what lies beneath it.
    MouseArea {
        anchors.fill: parent
    }

    RowLayout {
        id: _header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        height: 16
        spacing: 16

        WIconImage {
            objectName: "headerIcon"
            source: _top.headerIconSource
            color: _top.headerIconColor
            fillMode: Image.PreserveAspectFit
            Layout.maximumWidth: 16
            Layout.maximumHeight: 16
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
        }
        WLabel {
            objectName: "headerLabel"
            Layout.fillWidth: true
            type: WLabel.Type.Title
            font.pixelSize: 16
            font.weight: 500
            color: BrisaStyle.color.almostWhite
            verticalAlignment: Text.AlignVCenter
            text: _top.headerText
        }
    }

    WImageCarousel {
        id: _carousel
        anchors.top: _header.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        carouselSlideContent: _state.filled ? _rows : null
        imageCarouselWidth: _top.width
        navigatorWidth: _top.width
        radius: _top.radius
        useAppButtonVisible: _top.showUseAppButton
        showPageIndicator: _top.showPageIndicator
        onCloseCarousel: _top.popupClosed()
    }

    WButton {
        objectName: "closeButton"
        anchors.top: parent.top
        anchors.right: parent.right
        type: WButton.Type.Tertiary
        iconSource: BrisaStyle.icon.close
        visible: _top.showCloseButton
        onClicked: _top.popupClosed()
    }
}
