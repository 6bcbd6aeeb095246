import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import pictora

// The support form: a title and a description, with the log folder and the
// open image as attachments. What goes with the ticket is copied into a
// temporary folder as it is switched on and packed into one archive on
// Submit. The form closes or hides itself through the host's loader.
Item {
    id: _top

    property string tmpDir: ""
    property string filename: ""
    property real fileSize: 0
    readonly property bool haveAttachment: _logs.checked || _image.checked

    function submit() {
        const attachment = haveAttachment ? fileUtils.compressTmpFolder("attachments.tar") : "" // qmllint disable unqualified
        supportHandler.submitTicket(tAuth.email, _title.text, _description.text, // qmllint disable unqualified
                                    mainSettings.token ?? "", attachment) // qmllint disable unqualified
        supportDialogLoader.visible = false // qmllint disable unqualified
    }

    function closeForm() {
        supportDialogLoader.active = false // qmllint disable unqualified
    }

    anchors.fill: parent
    anchors.topMargin: appContext.headerHeight // qmllint disable unqualified

    Component.onCompleted: {
        const path = controlState.currentImage // qmllint disable unqualified
        if (_state.imageOpen && path) { // qmllint disable unqualified
            filename = imageUtils.getFilename(path) // qmllint disable unqualified
            fileSize = fileUtils.getFileSize(path) // qmllint disable unqualified
        }
        tmpDir = fileUtils.createTmpFolder() // qmllint disable unqualified
        _logs.checked = true
        _image.checked = filename !== ""
        _title.forceActiveFocus()
    }

    TBlockingOverlay {}

    Rectangle {
        objectName: "card"
        anchors.centerIn: parent
        width: 330
        height: _column.implicitHeight
        radius: 4
        color: BrisaStyle.color.darkestGray

        ColumnLayout {
            id: _column
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                WLabel {
                    Layout.leftMargin: 16
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.textSecondary
                    text: "Get support"
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "headerClose"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.close
                    onClicked: _top.closeForm()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: BrisaStyle.color.darkerGray
            }
            WLabel {
                Layout.topMargin: 16
                Layout.leftMargin: 16
                type: WLabel.Type.CTA
                color: BrisaStyle.color.white
                text: "Submit a help ticket"
            }
            WLabel {
                Layout.topMargin: 8
                Layout.leftMargin: 16
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.textSecondary
                text: "Most tickets receive a response within 24hrs"
            }
            TextArea {
                id: _title
                objectName: "titleField"
                Layout.margins: 16
                Layout.preferredWidth: 298
                Layout.preferredHeight: 33
                placeholderText: "Provide a title for your issue... "
                placeholderTextColor: BrisaStyle.color.textDisabled
                color: BrisaStyle.color.textLight
                font.pixelSize: 12
                wrapMode: TextEdit.Wrap
                padding: 8
                KeyNavigation.tab: _description
                KeyNavigation.backtab: _description
                background: Rectangle { color: BrisaStyle.color.almostBlack; radius: 4 }
            }
            TextArea {
                id: _description
                objectName: "descriptionField"
                Layout.margins: 16
                Layout.topMargin: -8
                Layout.preferredWidth: 298
                Layout.preferredHeight: 80
                placeholderText: "Short description of the issue..."
                placeholderTextColor: BrisaStyle.color.textDisabled
                color: BrisaStyle.color.textLight
                font.pixelSize: 12
                wrapMode: TextEdit.Wrap
                padding: 8
                background: Rectangle { color: BrisaStyle.color.almostBlack; radius: 4 }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                WLabel {
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.textLight
                    text: "Include logs"
                }
                Item { Layout.fillWidth: true }
                WSwitch {
                    id: _logs
                    objectName: "includeLogSwitch"
                    onCheckedChanged: {
                        if (checked)
                            fileUtils.copyFileToTmp(appContext.logDirectory) // qmllint disable unqualified
                        else
                            fileUtils.deleteFileFromTmp("Logs") // qmllint disable unqualified
                    }
                }
            }
            WLabel {
                Layout.leftMargin: 16
                visible: _logs.checked
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.textSecondary
                text: "Logs, " + SupportRules.condenseFileSize(fileUtils.getDirSize(appContext.logDirectory)) // qmllint disable unqualified
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: _top.filename !== ""
                WLabel {
                    type: WLabel.Type.Title
                    color: BrisaStyle.color.textLight
                    text: "Include images"
                }
                Item { Layout.fillWidth: true }
                WSwitch {
                    id: _image
                    objectName: "includeImageSwitch"
                    onCheckedChanged: {
                        if (checked)
                            fileUtils.copyFileToTmp(controlState.currentImage) // qmllint disable unqualified
                        else
                            fileUtils.deleteFileFromTmp(_top.filename) // qmllint disable unqualified
                    }
                }
            }
            WLabel {
                Layout.leftMargin: 16
                visible: _top.filename !== ""
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.textSecondary
                text: "Your image will never be used to train our models."
            }
            WLabel {
                Layout.leftMargin: 16
                Layout.maximumWidth: 298
                visible: _image.checked && _top.filename !== ""
                elide: Text.ElideRight
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.textSecondary
                text: _top.filename + ", " + SupportRules.condenseFileSize(_top.fileSize)
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 8
                WButton {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 36
                    type: WButton.Type.Secondary
                    size: WButton.Size.Compact
                    text: "Cancel"
                    onClicked: _top.closeForm()
                }
                WButton {
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 36
                    type: WButton.Type.Primary
                    size: WButton.Size.Compact
                    text: "Submit"
                    enabled: SupportRules.canSubmit(_title.text, _description.text)
                    onClicked: _top.submit()
                }
            }
        }
    }
}
