pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The tutorial modal: a carousel of tutorial videos, "Open image", four links
// into the documentation and "Don't show again". The host stores the box on
// closing and carries out the signals.
Rectangle {
    id: _top

    // Where the tutorial list is fetched from; without one the built-in
    // slides are shown.
    property string contentUrl: ""

    // Videos opened from the carousel; the slides count here by id.
    property int videoClicked: 0
    readonly property bool welcomeModalNeverShowAgain: mainSettings.welcomeModalNeverShowAgain // qmllint disable unqualified
    readonly property bool dontShowAgainChecked: _check.checked

    signal browseImages()
    signal closeWelcomeModal()

    function handleKey(event: var) {
        if (event.key === Qt.Key_Left)
            _carousel.goBackward()
        else if (event.key === Qt.Key_Right)
            _carousel.goForward()
    }

    function addSlides(reply: var) {
        for (const link of reply.invalid)
            console.error("Invalid YouTube URL")
        if (reply.error !== "")
            console.error(reply.error)
        for (const slide of reply.slides)
            carouselContentModel.append(slide)
    }

    function getWelcomeContent() {
        const channel = appContext.tutorialsUrl // qmllint disable unqualified
        if (contentUrl === "") {
            addSlides({ "slides": WelcomeContent.defaultSlides(channel), "error": "", "invalid": [] })
            return
        }
        const request = new XMLHttpRequest()
        // A reply after the modal is gone finds no modal to fill.
        const modal = _top
        request.onreadystatechange = function() {
            if (request.readyState !== XMLHttpRequest.DONE || !modal)
                return
            modal.addSlides(WelcomeContent.slidesFromReply(request.status, request.responseText, channel))
        }
        request.open("GET", contentUrl)
        request.send()
    }

    readonly property var slideSize: WelcomeContent.slideSize(height)

    width: 690
    height: Math.min(671, appWindow.height - appContext.headerHeight) // qmllint disable unqualified
    radius: 4
    color: BrisaStyle.color.almostBlack
    border.width: 1
    border.color: BrisaStyle.color.darkGray
    clip: true

    Component.onCompleted: getWelcomeContent()

    ListModel {
        id: carouselContentModel
        objectName: "carouselContentModel"
    }

    // Clicks no control takes stop here.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.preferredHeight: 29
            spacing: 0

            ColumnLayout {
                Layout.maximumWidth: 618
                spacing: 4
                WLabel {
                    type: WLabel.Type.Heading
                    color: BrisaStyle.color.primeGreen
                    text: "Welcome!"
                }
                WLabel {
                    type: WLabel.Type.Body
                    text: "Watch our tutorial series and follow along using the included sample images..."
                }
            }
            Item { Layout.fillWidth: true }
            WButton {
                objectName: "closeButton"
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                Layout.alignment: Qt.AlignTop
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.close
                iconSize: 16
                onClicked: _top.closeWelcomeModal()
            }
        }

        ContentCarousel {
            id: _carousel
            objectName: "carousel"
            Layout.topMargin: 20
            Layout.leftMargin: 24
            Layout.rightMargin: 1
            Layout.fillWidth: true
            carouselSlideContent: carouselContentModel
            imageWidth: _top.slideSize.width
            imageHeight: _top.slideSize.height
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 1
            Layout.rightMargin: 1
            Layout.preferredHeight: 68
            color: BrisaStyle.color.darkestGray

            WLabel {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.CTA
                color: BrisaStyle.color.white
                text: "Help and tips"
            }
            WButton {
                objectName: "openImageButton"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 125
                height: 36
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.folderImage
                text: "Open image"
                onClicked: _top.browseImages()
            }
        }

        Repeater {
            model: WelcomeContent.linkTiles(appContext.docsUrl) // qmllint disable unqualified

            delegate: ColumnLayout {
                id: _row
                required property var modelData
                Layout.fillWidth: true
                Layout.leftMargin: 1
                Layout.rightMargin: 1
                spacing: 0

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 1
                    color: BrisaStyle.color.almostBlack
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 1
                    Repeater {
                        model: _row.modelData
                        delegate: LinkContainer {
                            required property var modelData
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            title: modelData.title
                            subtitle: modelData.subtitle
                            link: modelData.link
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 1
            Layout.rightMargin: 1
            Layout.preferredHeight: 1
            color: BrisaStyle.color.almostBlack
        }

        TRoundedRectangle {
            Layout.fillWidth: true
            Layout.leftMargin: 1
            Layout.rightMargin: 1
            Layout.preferredHeight: 48
            color: BrisaStyle.color.darkestGray
            radius: 4
            topLeftRounded: false
            topRightRounded: false

            WCheckBox {
                id: _check
                objectName: "dontShowAgain"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: "Don't show again"
                checked: _top.welcomeModalNeverShowAgain
            }
        }

        Item { Layout.fillHeight: true }
    }

    component LinkContainer: Rectangle {
        id: _tile

        required property string title
        required property string subtitle
        required property string link
        property bool roundLeftBottom: false
        property bool roundRightBottom: false

        implicitHeight: 58
        color: _hover.containsMouse ? BrisaStyle.color.darkGray : BrisaStyle.color.darkestGray

        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16

            WIconImage {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Layout.alignment: Qt.AlignTop
                source: BrisaStyle.icon.document
                color: BrisaStyle.color.white
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                WLabel {
                    type: WLabel.Type.Title
                    text: _tile.title
                }
                WLabel {
                    Layout.fillWidth: true
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.lightGray
                    wrapMode: Text.Wrap
                    text: _tile.subtitle
                }
            }
            Item {
                Layout.preferredWidth: 24
                Layout.fillHeight: true
                WIconImage {
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 18
                    height: 18
                    source: BrisaStyle.icon.linkExternal
                    color: _hover.containsMouse ? BrisaStyle.color.almostWhite : BrisaStyle.color.gray
                }
            }
        }

        MouseArea {
            id: _hover
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (_tile.link !== "")
                    BrisaStyle.openWebAddress(_tile.link)
            }
        }
    }
}
