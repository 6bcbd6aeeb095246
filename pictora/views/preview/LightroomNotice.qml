import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The raw-workflow notice: a card over the top-left of the preview telling
// the user that the host can send the raw file itself through its plug-in
// menu, with a picture of that menu. The window shows it (`visible` = true);
// the card hides itself by its close icon, "Close" and "Don't show this
// again", which also turns the notice off for later runs.
Rectangle {
    id: _top

    visible: false
    width: 358
    height: _content.height + 32
    radius: 4
    color: BrisaStyle.color.darkestGray

    QtObject {
        id: _state
        readonly property string picture: appContext.isMac ? "qrc:/images/pie-mac.png" // qmllint disable unqualified
                                                           : "qrc:/images/pie-win.png"
        readonly property string articleLink: EditingScreen.rawNoticeLink(appContext.supportUrl) // qmllint disable unqualified
    }

    QtObject {
        id: _private

        // The card stays up whether or not the browser opens.
        function learnMore(): void {
            if (_state.articleLink === "")
                console.warn("No https support site is set: the raw workflow article cannot be opened")
            else
                BrisaStyle.openWebAddress(_state.articleLink)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        function hide(): void {
            _top.visible = false
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        function dontShowAgain(): void {
            mainSettings.promptRawLRC = false // qmllint disable unqualified
            hide()
        }
    }

    // Takes the presses and clicks the content leaves, so that none reaches
    // the preview below.
    MouseArea {
        objectName: "clickCatcher"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
    }

    TCloseButton {
        objectName: "closeIcon"
        z: 1
        onClose: _private.hide()
    }

    Column {
        id: _content
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 16

        WLabel {
            objectName: "title"
            width: parent.width
            topPadding: 8
            type: WLabel.Type.CTA
            text: "Maximize raw image quality"
        }

        WLabel {
            objectName: "explanation"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.StyledText
            text: "You’re currently processing a TIFF or JPEG copy of your image with Lightroom's "
                  + BrisaStyle.bold("Edit In")
                  + ". For best image quality, process the raw file with the direct plugin:"
        }

        WLabel {
            objectName: "menuPath"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.StyledText
            text: BrisaStyle.bold("File") + " → " + BrisaStyle.bold("Plug-in Extras") + " → "
                  + BrisaStyle.bold("Vorne Didiv") + " "
        }

        Image {
            objectName: "menuPicture"
            width: 318
            height: 95
            anchors.horizontalCenter: parent.horizontalCenter
            fillMode: Image.PreserveAspectFit
            source: _state.picture
        }

        WLabel {
            objectName: "consequence"
            width: parent.width
            wrapMode: Text.Wrap
            text: "This sends Vorne Didiv your original raw file, enabling our best noise reduction and demosaicing."
        }

        RowLayout {
            width: parent.width
            height: 36
            spacing: 8

            WButton {
                objectName: "learnMoreButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                text: "Learn more"
                onClicked: _private.learnMore()
            }

            WButton {
                objectName: "closeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                text: "Close"
                onClicked: _private.hide()
            }
        }

        WButton {
            objectName: "dontShowAgainButton"
            anchors.horizontalCenter: parent.horizontalCenter
            type: WButton.Type.Tertiary
            size: WButton.Size.Compact
            text: "Don't show this again"
            onClicked: _private.dontShowAgain()
        }
    }
}
