pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The start screen, shown while no image is open: a drop zone with "Browse
// images" on the left; the six most recent files, the help entries and,
// while the remote flag is on, the sample images on the right. It opens
// nothing itself: the window answers its signals.
Item {
    id: _top
    objectName: "welcomeScreen"

    // Whether a drag over the drop zone lights it.
    property bool dropEnabled: true

    signal browseImages()
    signal openRecentFile(string file)
    signal openSampleImage()

    QtObject {
        id: _state

        readonly property var recentFiles: (mainSettings.recentFiles || []).slice(0, 6) // qmllint disable unqualified
        readonly property bool tutorialsOn: UsageEvents.isFlagOn(mainSettings.featureFlags, "welcomemodal") // qmllint disable unqualified
        readonly property bool samplesOn: UsageEvents.isFlagOn(mainSettings.featureFlags, "sampleimages") // qmllint disable unqualified
        readonly property string docsUrl: appContext.docsUrl // qmllint disable unqualified
    }

    component LinkContainer: Rectangle {
        id: _link

        required property string title
        required property string subtitle
        required property string icon
        property string link: ""

        // A click on an entry without a link.
        signal activated()

        width: parent ? parent.width : 272
        // 58 px for a one-line subtitle; a subtitle the column's width wraps
        // adds its extra lines instead of running under the next entry.
        height: 58 + Math.max(0, _subtitle.lineCount - 1) * _subtitle.implicitHeight / Math.max(1, _subtitle.lineCount)
        color: _linkArea.containsMouse ? BrisaStyle.color.darkGray : BrisaStyle.color.almostBlack

        RowLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 16

            WIconImage {
                source: _link.icon
                sourceSize.width: 24
                sourceSize.height: 24
                color: BrisaStyle.color.almostWhite
                Layout.alignment: Qt.AlignTop
            }

            ColumnLayout {
                spacing: 8
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop

                WLabel {
                    type: WLabel.Type.Title
                    text: _link.title
                    Layout.preferredHeight: 9
                }

                WLabel {
                    id: _subtitle
                    objectName: "linkSubtitle"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.lightGray
                    text: _link.subtitle
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }

        MouseArea {
            id: _linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (_link.link !== "")
                    Qt.openUrlExternally(_link.link)
                else
                    _link.activated()
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 1

        // ---- Drop zone ----------------------------------------------------
        Rectangle {
            id: _dropZone
            objectName: "welcomeDropZone"
            color: BrisaStyle.color.pageBkg
            border.width: _drop.containsDrag ? 3 : 0
            border.color: BrisaStyle.color.primeBlue
            Layout.fillWidth: true
            Layout.fillHeight: true

            DotGrid {
                objectName: "welcomeDots"
                anchors.fill: parent
            }

            MouseArea {
                anchors.fill: parent
                onClicked: _top.browseImages()
            }

            // Drops reach the session through the host integration; this
            // area only lights the zone.
            DropArea {
                id: _drop
                anchors.fill: parent
                enabled: _top.dropEnabled
                onDropped: (drop) => drop.accepted = false
            }

            ColumnLayout {
                anchors.centerIn: parent
                spacing: 24

                ColumnLayout {
                    spacing: 16
                    Layout.alignment: Qt.AlignHCenter

                    Image {
                        source: BrisaStyle.icon.splashFolder
                        sourceSize.width: 64
                        sourceSize.height: 64
                        Layout.alignment: Qt.AlignHCenter
                    }

                    Rectangle {
                        color: BrisaStyle.color.pageBkg
                        implicitWidth: 209
                        implicitHeight: Math.max(27, _dragText.implicitHeight)
                        Layout.alignment: Qt.AlignHCenter

                        WLabel {
                            id: _dragText
                            type: WLabel.Type.CTA
                            color: BrisaStyle.color.almostWhite
                            width: 209
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                            text: "Drag and drop images or folder to start editing"
                        }
                    }
                }

                Rectangle {
                    color: BrisaStyle.color.pageBkg
                    implicitWidth: 209
                    implicitHeight: 9
                    Layout.alignment: Qt.AlignHCenter

                    WLabel {
                        anchors.centerIn: parent
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.lightGray
                        text: "OR"
                    }
                }

                WButton {
                    objectName: "browseImagesButton"
                    type: WButton.Type.Primary
                    size: WButton.Size.Compact
                    implicitHeight: 36
                    leftPadding: 16
                    rightPadding: 16
                    iconSource: BrisaStyle.icon.folderImage
                    text: "Browse images"
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: _top.browseImages()
                }
            }
        }

        // ---- Side column --------------------------------------------------
        Rectangle {
            objectName: "welcomeSideColumn"
            color: BrisaStyle.color.almostBlack
            clip: true
            Layout.preferredWidth: 272
            Layout.fillHeight: true

            Column {
                anchors.fill: parent
                anchors.topMargin: 16
                spacing: 16

                RowLayout {
                    x: 16
                    width: parent.width - 32

                    WLabel {
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.white
                        text: "Recent"
                        Layout.fillWidth: true
                    }

                    WButton {
                        objectName: "clearRecentFiles"
                        type: WButton.Type.Secondary
                        size: WButton.Size.Compact
                        text: "Clear"
                        enabled: _state.recentFiles.length > 0
                        implicitWidth: 44
                        implicitHeight: 20
                        onClicked: mainSettings.recentFiles = [] // qmllint disable unqualified
                    }
                }

                Rectangle {
                    objectName: "noRecentFiles"
                    visible: _state.recentFiles.length === 0
                    x: 16
                    width: parent.width - 32
                    height: 120
                    color: BrisaStyle.color.pageBkg

                    Column {
                        anchors.centerIn: parent
                        spacing: 8

                        WIconImage {
                            source: BrisaStyle.icon.folderSearch
                            sourceSize.width: 32
                            sourceSize.height: 32
                            color: BrisaStyle.color.lightGray
                            anchors.horizontalCenter: parent.horizontalCenter
                        }

                        WLabel {
                            type: WLabel.Type.CTA
                            color: BrisaStyle.color.lightGray
                            text: "No recent files"
                        }
                    }
                }

                Grid {
                    objectName: "recentFilesGrid"
                    visible: _state.recentFiles.length > 0
                    x: 16
                    columns: 2
                    height: Math.ceil(_state.recentFiles.length / 2) * 100 + 24

                    Repeater {
                        model: _state.recentFiles

                        delegate: Item {
                            id: _cell

                            required property string modelData
                            required property int index

                            objectName: "recentFile"
                            width: 124
                            height: 108

                            Rectangle {
                                width: 116
                                height: 100
                                radius: 4
                                color: BrisaStyle.color.darkestGray
                                clip: true

                                Image {
                                    id: _picture
                                    width: 116
                                    height: 79
                                    source: imageUtils.stringToUrl(_cell.modelData) // qmllint disable unqualified
                                    sourceSize.width: 1024
                                    sourceSize.height: 1024
                                    fillMode: Image.PreserveAspectCrop
                                    asynchronous: true
                                    autoTransform: true
                                    mipmap: true
                                }

                                Image {
                                    visible: _picture.status !== Image.Ready
                                    anchors.centerIn: _picture
                                    source: baseTheme.icon.imagePlaceholder // qmllint disable unqualified
                                    sourceSize.width: 32
                                    sourceSize.height: 32
                                    fillMode: Image.PreserveAspectFit
                                }

                                WLabel {
                                    y: 79
                                    height: 20
                                    width: 100
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    type: WLabel.Type.Label
                                    color: BrisaStyle.color.white
                                    text: imageUtils.getFilename(_cell.modelData) // qmllint disable unqualified
                                    elide: Text.ElideRight
                                    verticalAlignment: Text.AlignVCenter
                                    horizontalAlignment: Text.AlignHCenter
                                }
                            }

                            MouseArea {
                                x: _cell.index % 2 === 1 ? 8 : 0
                                width: 116
                                height: 100
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: _top.openRecentFile(_cell.modelData)
                            }
                        }
                    }
                }

                Rectangle {
                    width: parent.width
                    height: 1
                    color: BrisaStyle.color.darkerGray
                }

                Column {
                    width: parent.width

                    Item {
                        width: parent.width
                        height: 26

                        WLabel {
                            x: 16
                            type: WLabel.Type.CTA
                            text: "Get started"
                        }
                    }

                    LinkContainer {
                        objectName: "viewTutorialsLink"
                        visible: _state.tutorialsOn
                        title: "View tutorials"
                        subtitle: "Learn how to use Vorne Didiv"
                        icon: BrisaStyle.icon.playLine
                        onActivated: welcomeModalLoader.active = true // qmllint disable unqualified
                    }

                    LinkContainer {
                        title: "Feature documentation"
                        subtitle: "Explore features of Vorne Didiv"
                        icon: BrisaStyle.icon.document
                        link: _state.docsUrl !== "" ? _state.docsUrl + "/lumetra/enhancements" : ""
                    }

                    LinkContainer {
                        visible: !_state.tutorialsOn
                        title: "Getting started"
                        subtitle: "Import and enhance your first image"
                        icon: BrisaStyle.icon.document
                        link: _state.docsUrl !== "" ? _state.docsUrl + "/lumetra/quick-start" : ""
                    }

                    LinkContainer {
                        visible: !_state.tutorialsOn
                        title: "Plugins"
                        subtitle: "Use with other editing software"
                        icon: BrisaStyle.icon.document
                        link: _state.docsUrl !== "" ? _state.docsUrl + "/lumetra/plugins" : ""
                    }
                }
            }

            Rectangle {
                objectName: "sampleImagesSection"
                visible: _state.samplesOn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 68
                color: BrisaStyle.color.darkestGray

                WButton {
                    objectName: "openSampleImages"
                    anchors.fill: parent
                    anchors.margins: 16
                    type: WButton.Type.Duotone
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.imageAdd
                    text: "Open sample images"
                    onClicked: _top.openSampleImage()
                }
            }
        }
    }
}
