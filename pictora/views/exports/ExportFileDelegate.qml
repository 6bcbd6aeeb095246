import QtQuick
import BrisaUI
import pictora

// One row of the export queue: thumbnail, output name, overwrite warning,
// status, pixel sizes, file sizes, file types, the spinner or the reveal
// button, and the progress bar of the image being processed.
Rectangle {
    id: _top

    required property int index
    required property string inputFile
    required property string originalExtension
    required property string exportExtension
    required property string exportName
    required property string filename
    required property string fileSizeError
    required property string thumbnail
    required property string status
    required property real originalWidth
    required property real originalHeight
    required property real originalFileSize
    required property real fileSize
    required property real newWidth
    required property real newHeight
    // The export state machine: status, isExporting, exportProgress.
    required property var imageExporter
    required property bool shouldOverwriteFiles

    QtObject {
        id: _private

        readonly property bool exporting: !!_top.imageExporter && _top.imageExporter.isExporting === true
        readonly property bool notStarted: !!_top.imageExporter
                                           && _top.imageExporter.status === ImageExporter.Status.NotStarted
        readonly property bool busy: ExportRules.busy(_top.status)
        readonly property bool showInputSize: _top.index !== -1 && _top.originalWidth !== -1
                                              && _top.originalHeight !== -1
        readonly property bool showOutputSize: _top.newWidth !== -1 && _top.newHeight !== -1
                                               && (_top.newWidth !== _top.originalWidth
                                                   || _top.newHeight !== _top.originalHeight)
        readonly property bool showOutputFileSize: _top.index !== -1 && _top.fileSize !== _top.originalFileSize
        readonly property bool showOutputType: _top.exportExtension.toUpperCase() !== _top.originalExtension.toUpperCase()
        readonly property bool overwriteWarning: _private.notStarted && _top.shouldOverwriteFiles
                                                 && imageUtils.arePathsEqual(_top.inputFile, _top.filename) // qmllint disable unqualified
        readonly property bool resizingHidden: tIntegrations.isPluginMode === true // qmllint disable unqualified
                                               && tIntegrations.resizingSupported === false // qmllint disable unqualified
    }

    width: ListView.view ? ListView.view.width - 14 : 600
    height: 48
    color: BrisaStyle.color.darkestGray

    // The thumbnail, with the placeholder while it loads or when it fails.
    Item {
        id: _thumbnail
        width: 48
        height: 48

        Image {
            id: _placeholder
            objectName: "placeholder"
            anchors.fill: parent
            source: baseTheme.icon.saveImagePlaceholder // qmllint disable unqualified
            visible: _image.status !== Image.Ready
        }

        Image {
            id: _image
            anchors.fill: parent
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            autoTransform: true
            mipmap: true
            sourceSize.width: 1024
            sourceSize.height: 1024
            source: _top.thumbnail === "" ? "" : imageUtils.stringToUrl(_top.thumbnail) // qmllint disable unqualified
            visible: status === Image.Ready
        }
    }

    // Name, warning and status over the sizes and types.
    Item {
        id: _info
        anchors.left: _thumbnail.right
        anchors.leftMargin: 12
        anchors.right: _action.left
        anchors.rightMargin: 12
        anchors.top: parent.top
        height: 33

        Item {
            id: _firstLine
            width: parent.width
            height: 9

            WLabel {
                id: _name
                objectName: "exportName"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, (_warning.visible ? _warning.x - 8 : _statusLabel.x - 8))
                type: WLabel.Type.Title
                textFormat: Text.RichText
                elide: Text.ElideRight
                text: _top.exportName
            }

            Rectangle {
                id: _warning
                objectName: "overwriteWarning"
                anchors.verticalCenter: parent.verticalCenter
                x: (_statusLabel.visible ? _statusLabel.x : parent.width) - 8 - width
                width: _warningText.implicitWidth + 16
                height: _warningText.implicitHeight + (BrisaStyle.darkMode ? 0 : 2)
                radius: 12
                color: BrisaStyle.darkMode ? "transparent" : "#F5E194"
                visible: _private.overwriteWarning

                WLabel {
                    id: _warningText
                    x: 8
                    y: BrisaStyle.darkMode ? 0 : 2
                    type: WLabel.Type.Footnote
                    color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.alwaysDark
                    text: qsTr("Will overwrite original file")
                }
            }

            WLabel {
                id: _statusLabel
                objectName: "status"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: _typeCell.width
                visible: _private.exporting
                type: WLabel.Type.Footnote
                elide: Text.ElideRight
                color: ExportRules.isError(_top.status) ? BrisaStyle.color.primeRed : BrisaStyle.color.primeBlue
                text: ExportRules.statusText(_top.status)
            }
        }

        Row {
            id: _secondLine
            anchors.top: _firstLine.bottom
            anchors.topMargin: 8
            width: parent.width
            spacing: 12

            Row {
                id: _dimensions
                objectName: "dimensions"
                width: 306
                spacing: 4
                opacity: _private.resizingHidden ? 0 : 1

                WLabel {
                    objectName: "inputSize"
                    visible: _private.showInputSize
                    color: BrisaStyle.color.lightGray
                    text: ExportRules.pixelSize(_top.originalWidth, _top.originalHeight)
                }
                WIconImage {
                    width: 16
                    height: 16
                    visible: _private.showInputSize && _private.showOutputSize
                    source: BrisaStyle.icon.lineArrowRight
                    color: BrisaStyle.color.lightGray
                }
                WLabel {
                    objectName: "outputSize"
                    visible: _private.showOutputSize
                    text: ExportRules.pixelSize(_top.newWidth, _top.newHeight)
                }
            }

            Row {
                id: _sizes
                objectName: "sizes"
                width: 178
                spacing: 4
                visible: _top.fileSizeError === ""
                opacity: _top.fileSize <= 0 ? 0 : 1

                WLabel {
                    objectName: "inputFileSize"
                    color: BrisaStyle.color.lightGray
                    text: _top.index === -1 ? "0B" : TFormat.formatMemoryString(_top.originalFileSize) // qmllint disable unqualified
                }
                WIconImage {
                    width: 16
                    height: 16
                    visible: _private.showOutputFileSize
                    source: BrisaStyle.icon.lineArrowRight
                    color: BrisaStyle.color.lightGray
                }
                WLabel {
                    objectName: "outputFileSize"
                    visible: _private.showOutputFileSize
                    text: ExportRules.sizeText(TFormat.formatMemoryString(_top.fileSize), _top.status) // qmllint disable unqualified
                }
            }

            WLabel {
                objectName: "sizeError"
                width: 178
                visible: _top.fileSizeError !== ""
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.primeRed
                elide: Text.ElideRight
                text: _top.fileSizeError
            }

            Row {
                id: _typeCell
                objectName: "types"
                width: Math.max(0, _secondLine.width - 306 - 178 - 24)
                spacing: 4

                WLabel {
                    objectName: "inputType"
                    color: BrisaStyle.color.lightGray
                    text: _top.originalExtension.toUpperCase()
                }
                WIconImage {
                    width: 16
                    height: 16
                    visible: _private.showOutputType
                    source: BrisaStyle.icon.lineArrowRight
                    color: BrisaStyle.color.lightGray
                }
                WLabel {
                    objectName: "outputType"
                    visible: _private.showOutputType
                    text: _top.exportExtension.toUpperCase()
                }
            }
        }
    }

    // The spinner while busy, the reveal button once written.
    Item {
        id: _action
        anchors.right: parent.right
        width: 48
        height: parent.height

        WBusySpinner {
            objectName: "spinner"
            // Shown for the whole batch: every repaint draws the window.
            maxFramesPerSecond: 15
            anchors.centerIn: parent
            size: 12
            running: _private.busy
            visible: running
        }

        WButton {
            objectName: "revealButton"
            anchors.fill: parent
            type: WButton.Type.Tertiary
            showText: false
            iconSource: BrisaStyle.icon.folderImage
            visible: ExportRules.revealShown(_private.exporting, _top.status)
            onClicked: {
                osUtils.showFileInGraphicalShell(_top.filename) // qmllint disable unqualified
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
        }
    }

    // The image's progress along the bottom edge while it is processed.
    Item {
        objectName: "progressBar"
        anchors.left: _thumbnail.right
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 4
        opacity: _top.status === "Processing" ? 1 : 0

        Rectangle {
            anchors.fill: parent
            color: BrisaStyle.color.darkGray
        }

        Rectangle {
            id: _bar
            objectName: "bar"
            // Where the batch is, for this row; the bar follows it at most
            // once per ExportRules.BarStepInterval going forward.
            readonly property real progress: ExportRules.barTarget(_private.exporting, _top.status,
                                                                   _top.imageExporter ? _top.imageExporter.exportProgress : 0)
            property real value: 0
            readonly property real target: parent.width * value / 100
            // Where the growth under way set out from, and when.
            property real from: 0
            property double setOut: 0
            height: parent.height
            color: BrisaStyle.color.primeBlue
            width: 0

            function follow() {
                const next = ExportRules.barValue(_bar.value, _bar.progress, _barStep.running)
                if (next === _bar.value)
                    return
                if (next > _bar.value)
                    _barStep.restart()
                _bar.value = next
            }

            function grow() {
                _bar.width = ExportRules.barWidth(_bar.from, _bar.target, Date.now() - _bar.setOut)
                if (_bar.width >= _bar.target)
                    _barGrowth.stop()
            }

            onProgressChanged: _bar.follow()
            onTargetChanged: {
                _bar.from = _bar.width
                _bar.setOut = Date.now()
                if (_bar.target > _bar.width) {
                    _barGrowth.restart()
                } else {
                    _barGrowth.stop()
                    _bar.width = _bar.target
                }
            }
            Component.onCompleted: _bar.follow()

            Timer {
                id: _barStep
                interval: ExportRules.BarStepInterval
                onTriggered: _bar.follow()
            }

            Timer {
                id: _barGrowth
                interval: ExportRules.BarFrameInterval
                repeat: true
                onTriggered: _bar.grow()
            }
        }
    }
}
