import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The raw-workflow notice over the top-left of the preview: for an image the
// catalogue host developed from a raw file, how to send the raw file itself.
// The window shows it; the card only hides itself (its close icon, "Close",
// "Don't show this again").
Rectangle {
    id: _top

    width: 358
    height: _content.height + 32
    radius: 4
    color: BrisaStyle.color.darkestGray
    visible: false

    // Takes the presses and clicks the content does not, so none reaches
    // the preview below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    TCloseButton {
        objectName: "noticeClose"
        z: 1
        onClose: _top.visible = false
    }

    ColumnLayout {
        id: _content
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 16

        WLabel {
            objectName: "noticeTitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            type: WLabel.Type.CTA
            text: "Maximize raw image quality"
        }

        WLabel {
            objectName: "noticeExplanation"
            Layout.fillWidth: true
            type: WLabel.Type.Body
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            text: "You’re currently processing a TIFF or JPEG copy of your image with Lightroom's "
                  + BrisaStyle.bold("Edit In")
                  + ". For best image quality, process the raw file with the direct plugin:"
        }

        WLabel {
            objectName: "noticeMenuPath"
            Layout.fillWidth: true
            type: WLabel.Type.Body
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.RichText
            text: BrisaStyle.bold("File") + " → " + BrisaStyle.bold("Plug-in Extras") + " → "
                  + BrisaStyle.bold("Vorne Didiv") + " "
        }

        Image {
            objectName: "noticePicture"
            Layout.preferredWidth: 318
            Layout.preferredHeight: 95
            Layout.alignment: Qt.AlignHCenter
            source: appContext.isMac ? "qrc:/images/pie-mac.png" : "qrc:/images/pie-win.png" // qmllint disable unqualified
            smooth: true
        }

        WLabel {
            objectName: "noticeConsequence"
            Layout.fillWidth: true
            type: WLabel.Type.Body
            wrapMode: Text.WordWrap
            text: "This sends Vorne Didiv your original raw file, enabling our best noise reduction and demosaicing."
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            spacing: 8

            WButton {
                objectName: "noticeLearnMore"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                text: "Learn more"
                onClicked: {
                    const address = BarRules.supportLink(appContext.supportUrl, BarRules.rawWorkflowArticle) // qmllint disable unqualified
                    if (address === "")
                        console.info("No support site is configured for", BarRules.rawWorkflowArticle)
                    else
                        BrisaStyle.openWebAddress(address)
                }
            }

            WButton {
                objectName: "noticeCloseButton"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 1
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                text: "Close"
                onClicked: _top.visible = false
            }
        }

        WButton {
            objectName: "noticeDontShow"
            Layout.alignment: Qt.AlignHCenter
            type: WButton.Type.Tertiary
            size: WButton.Size.Compact
            text: "Don't show this again"
            onClicked: {
                mainSettings.promptRawLRC = false // qmllint disable unqualified
                _top.visible = false
            }
        }
    }
}
