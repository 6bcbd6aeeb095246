pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs as Dialogs
import BrisaUI
import pictora

// The support form: a title and a description, with the log folder, the
// open image and up to five further files as attachments. What goes with the ticket is copied into a
// temporary folder as it is switched on and packed into one archive on
// Submit. The form closes or hides itself through the host's loader.
Item {
    id: _top

    property string tmpDir: ""
    property string filename: ""
    property real fileSize: 0
    readonly property bool haveAttachment: _logs.checked || _image.checked || additionalFilesModal.count > 0
    readonly property alias additionalFilesModal: _files
    readonly property alias closingConfirmation: _confirmation

    function submit() {
        const attachment = haveAttachment ? fileUtils.compressTmpFolder("attachments.tar") : "" // qmllint disable unqualified
        supportHandler.submitTicket(tAuth.email, _title.text, _description.text, // qmllint disable unqualified
                                    mainSettings.token ?? "", attachment) // qmllint disable unqualified
        supportDialogLoader.visible = false // qmllint disable unqualified
    }

    function closeForm() {
        supportDialogLoader.active = false // qmllint disable unqualified
    }

    function addFilesToModal(filename: string, fileSize: real, isImage: bool) {
        _files.append({ "filename": filename, "fileSize": fileSize, "image": isImage })
    }

    // Copies one file into the folder and lists it; false when the copy failed.
    function addFile(path: string): bool {
        if (!fileUtils.copyFileToTmp(path)) // qmllint disable unqualified
            return false
        addFilesToModal(imageUtils.getFilename(path), fileUtils.getFileSize(path), // qmllint disable unqualified
                        fileUtils.isImage(path)) // qmllint disable unqualified
        return true
    }

    // The files chosen in the file dialog, unless they pass the limit.
    function addSelection(urls: var) {
        if (!SupportRules.canAddSelection(_files.count, urls.length))
            return
        for (let i = 0; i < urls.length; ++i)
            addFile(imageUtils.urlToString(urls[i])) // qmllint disable unqualified
    }

    // A file dropped on the drop zone; the first file of a drop.
    function dropFile(url: url): bool {
        if (!SupportRules.canAddFile(_files.count))
            return false
        const added = addFile(imageUtils.urlToString(url)) // qmllint disable unqualified
        _dropZone.borderState = added ? "idle" : "failed"
        return added
    }

    function removeFile(index: int) {
        if (fileUtils.deleteFileFromTmp(_files.get(index).filename)) // qmllint disable unqualified
            _files.remove(index)
    }

    // The header's close button: asks first when something was typed.
    function requestClose() {
        if (SupportRules.closeAsks(_title.text, _description.text))
            _confirmation.open()
        else
            closeForm()
    }

    ListModel {
        id: _files
    }

    Dialogs.FileDialog {
        id: addSupportAttachmentDialog
        objectName: "addSupportAttachmentDialog"

        // Opens with nothing chosen (see the window's open dialog).
        function show(): void {
            if (String(selectedFile) !== "")
                selectedFile = ""
            open()
        }

        fileMode: Dialogs.FileDialog.OpenFiles
        onAccepted: _top.addSelection(selectedFiles)
    }

    WDialog {
        id: _confirmation
        objectName: "closingConfirmation"
        title: "Confirmation"
        overlayTopMargin: 0
        messageText: "Are you sure you want to exit support?<br>Your changes to this form will be discarded."
        buttons: [{
            type: WButton.Type.Secondary,
            text: "Cancel",
            onClicked: () => _confirmation.reject()
        }, {
            type: WButton.Type.Destructive,
            text: "Close getting support",
            onClicked: () => {
                _confirmation.close()
                _top.closeForm()
            }
        }]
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
        visible: !_confirmation.visible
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
                    onClicked: _top.requestClose()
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
            Repeater {
                objectName: "fileRows"
                model: _files

                delegate: Rectangle {
                    id: _fileRow
                    required property int index
                    required property string filename
                    required property real fileSize
                    required property bool image
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 8
                    color: BrisaStyle.color.darkGray
                    radius: 4

                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 8
                        Rectangle {
                            Layout.preferredWidth: 32
                            Layout.fillHeight: true
                            radius: 4
                            color: BrisaStyle.color.darkestGray
                            WIconImage {
                                anchors.centerIn: parent
                                width: 16
                                height: 16
                                source: _fileRow.image ? BrisaStyle.icon.imageAdd : BrisaStyle.icon.document
                                color: BrisaStyle.color.textSecondary
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            WLabel {
                                Layout.maximumWidth: 150
                                type: WLabel.Type.Title
                                color: BrisaStyle.color.textLight
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                text: _fileRow.filename
                            }
                            WLabel {
                                type: WLabel.Type.Footnote
                                color: BrisaStyle.color.textSecondary
                                text: SupportRules.condenseFileSize(_fileRow.fileSize)
                            }
                        }
                        WButton {
                            objectName: "removeFileButton"
                            type: WButton.Type.Tertiary
                            size: WButton.Size.Compact
                            iconSource: BrisaStyle.icon.close
                            iconSize: 12
                            onClicked: _top.removeFile(_fileRow.index)
                        }
                    }
                }
            }
            Rectangle {
                id: _dropZone
                objectName: "dropZone"
                property string borderState: "idle"
                readonly property var words: SupportRules.dropZoneText(_files.count)
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 16
                Layout.bottomMargin: 8
                color: BrisaStyle.color.darkestGray
                radius: 4
                border.width: 1
                border.color: BrisaStyle.color[SupportRules.dropBorder(borderState)]

                // The dashed outline over the border.
                Canvas {
                    anchors.fill: parent
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.strokeStyle = "#5D5D5D"
                        ctx.lineWidth = 1
                        ctx.setLineDash([2, 3])
                        ctx.beginPath()
                        ctx.roundedRect(0.5, 0.5, width - 1, height - 1, 4, 4)
                        ctx.stroke()
                    }
                }

                WLabel {
                    objectName: "dropZoneText"
                    anchors.centerIn: parent
                    type: WLabel.Type.Footnote
                    color: _dropZone.words.warn ? BrisaStyle.color.warningYellow : BrisaStyle.color.textSecondary
                    text: _dropZone.words.text
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (SupportRules.canAddFile(_files.count))
                            addSupportAttachmentDialog.show()
                    }
                }

                DropArea {
                    anchors.fill: parent
                    onEntered: drag => {
                        if (drag.hasUrls)
                            _dropZone.borderState = "drag"
                    }
                    onExited: _dropZone.borderState = "idle"
                    onDropped: drop => {
                        if (!drop.hasUrls || drop.urls.length === 0 || !SupportRules.canAddFile(_files.count)) {
                            _dropZone.borderState = "idle"
                            return
                        }
                        if (_top.dropFile(drop.urls[0]))
                            drop.acceptProposedAction()
                    }
                }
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
