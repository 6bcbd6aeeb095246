pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import BrisaUI
import "QuentaRules.js" as QuentaRules

// The what's-new dialog: the edition logo and three headlines on the left,
// and on the right a carousel of animated feature images that fade in, hold
// and fade out one after the other, each with its texts and a link. The
// current row is the model's own `ci`; the dialog never closes itself: the
// close icon only emits closeModal().
WDialog {
    id: _top

    required property string appName
    // A list model (count, get(i)) carrying a writable int `ci`.
    required property var carouselContentModel
    property double currentProgress: 0
    // How long a fade takes, and how long a row without a length holds.
    property int fadeDuration: 500
    property int defaultHoldLength: 2000

    readonly property alias imageHolder: _right.component

    signal closeModal()

    width: 900
    height: 733
    padding: 0
    showCloseButton: false
    buttons: []
    header: Item {}
    footer: Item {}

    onOpened: _private.replaceHolder(false)

    QtObject {
        id: _private

        readonly property int count: _top.carouselContentModel ? _top.carouselContentModel.count : 0
        readonly property int ci: _top.carouselContentModel ? _top.carouselContentModel.ci : 0
        readonly property var row: ci >= 0 && ci < count ? _top.carouselContentModel.get(ci) : null
        property bool building: false

        // Destroys the present holder, then builds one for the row `ci`.
        // Whatever a holder reports while the next one is being built is
        // dropped, so a change never sets off a further one.
        function replaceHolder(builtByReadyAdvance: bool): void {
            if (building)
                return
            building = true
            const old = _right.component
            _right.component = null
            if (old) {
                old.retire()
                old.destroy()
            }
            const model = _top.carouselContentModel
            const current = model && model.ci >= 0 && model.ci < model.count ? model.get(model.ci) : null
            _right.component = _holderComponent.createObject(_right, {
                source: QuentaRules.rowText(current, "source"),
                holdLength: QuentaRules.holdLength(current, _top.defaultHoldLength),
                cycling: count > 1,
                builtByReadyAdvance: builtByReadyAdvance
            })
            building = false
        }

        function advance(byReadyImage: bool): void {
            if (building || !_top.carouselContentModel)
                return
            _top.carouselContentModel.ci = QuentaRules.nextRow(_top.carouselContentModel.ci, count)
            replaceHolder(byReadyImage)
        }

        function step(delta: int): void {
            _top.carouselContentModel.ci = _top.carouselContentModel.ci + delta
            replaceHolder(false)
        }
    }

    // One row's image with its fade and hold. `currentOp` and `nextOp` are
    // the next fade's start and end opacity: 0 to 1, then 1 to 0.
    component ImageHolder: Rectangle {
        id: _holder

        required property string source
        required property int holdLength
        required property bool cycling
        // Built by the advance of an image that was ready without playing:
        // such a holder never advances that way itself.
        property bool builtByReadyAdvance: false
        property bool readyAdvanceTaken: false
        property bool retired: false

        readonly property alias image: _image
        readonly property alias animator: _fade
        readonly property alias timer: _hold

        function retire(): void {
            retired = true
            _hold.stop()
            _readyCheck.stop()
            _fade.stop()
        }

        function fadeFinished(): void {
            if (retired)
                return
            if (_hold.nextOp === 1) {
                _hold.currentOp = 1
                _hold.nextOp = 0
                _hold.start()
            } else {
                _private.advance(false)
            }
        }

        // An image that is ready but does not play moves on at once, at
        // most once per holder. The image reports ready an instant before it
        // starts, so it is judged once that report has been delivered.
        function checkPlaying(): void {
            if (retired || builtByReadyAdvance || readyAdvanceTaken)
                return
            if (_image.status !== AnimatedImage.Ready || _image.playing)
                return
            readyAdvanceTaken = true
            _private.advance(true)
        }

        anchors.fill: parent
        anchors.rightMargin: 1
        color: "transparent"

        Component.onCompleted: {
            if (cycling)
                _fade.start()
        }

        AnimatedImage {
            id: _image
            objectName: "holderImage"
            anchors.fill: parent
            source: _holder.source
            fillMode: Image.PreserveAspectCrop
            playing: true
            opacity: _holder.cycling ? 0 : 1

            onCurrentFrameChanged: {
                if (!_holder.retired)
                    _top.currentProgress = QuentaRules.playbackProgress(currentFrame, frameCount)
            }
            // The image starts playing right after it reports ready.
            onStatusChanged: {
                if (status === AnimatedImage.Ready)
                    _readyCheck.restart()
            }
        }

        Timer {
            id: _readyCheck
            interval: 0
            onTriggered: _holder.checkPlaying()
        }

        OpacityAnimator {
            id: _fade
            target: _image
            from: _hold.currentOp
            to: _hold.nextOp
            duration: _top.fadeDuration
            easing.type: Easing.Linear
            onFinished: _holder.fadeFinished()
        }

        Timer {
            id: _hold
            property real currentOp: 0
            property real nextOp: 1
            interval: _holder.holdLength
            repeat: false
            onTriggered: {
                _fade.complete()
                _fade.start()
            }
        }
    }

    Component {
        id: _holderComponent
        ImageHolder {}
    }

    contentItem: Rectangle { // qmllint disable deferred-property-id
        objectName: "quentaFrame"
        color: BrisaStyle.color.darkestGray
        radius: 4
        border.width: 1
        border.color: BrisaStyle.color.darkGray
        clip: true

        RowLayout {
            anchors.fill: parent
            spacing: 5

            ColumnLayout {
                objectName: "leftPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 32
                spacing: 32

                Item {
                    Layout.fillHeight: true
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 32

                    WIconImage {
                        objectName: "editionLogo"
                        source: BrisaStyle.icon.zoduvQuentaLogo
                        color: "transparent"
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 160
                        sourceSize.height: 160
                        Layout.preferredWidth: 80
                        Layout.preferredHeight: 80
                        Layout.alignment: Qt.AlignHCenter
                    }

                    ColumnLayout {
                        Layout.fillWidth: true

                        WLabel {
                            objectName: "headlineMaker"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 24
                            color: BrisaStyle.color.textSecondary
                            text: qsTr("All new %1").arg(BrisaStyle.richTextColor("Vorne", BrisaStyle.color.white))
                        }
                        WLabel {
                            objectName: "headlineApp"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 24
                            color: BrisaStyle.color.textSecondary
                            text: qsTr("%1 is here!").arg(BrisaStyle.richTextColor(_top.appName, BrisaStyle.color.white))
                        }
                    }

                    WLabel {
                        objectName: "headlineMore"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        font.pixelSize: 14
                        color: BrisaStyle.color.textSecondary
                        text: qsTr("Do even more with the new <br>features in Vorne %1").arg(_top.appName)
                    }
                }

                Item {
                    Layout.fillHeight: true
                }
            }

            Item {
                id: _right
                objectName: "rightPane"
                // The image holder of the current row.
                property var component: null

                Layout.preferredWidth: 560
                Layout.preferredHeight: 731

                Component.onCompleted: _private.replaceHolder(false)

                Image {
                    objectName: "scrim"
                    z: 1
                    anchors.fill: parent
                    anchors.rightMargin: 1
                    source: "qrc:/BrisaUI/BrisaUI/icons/gradient-background.png"
                    fillMode: Image.Stretch
                }

                Item {
                    z: 2
                    anchors.fill: parent

                    WIconImage {
                        objectName: "closeIcon"
                        anchors.top: parent.top
                        anchors.right: parent.right
                        anchors.margins: 16
                        width: 16
                        height: 16
                        sourceSize.width: 32
                        sourceSize.height: 32
                        source: BrisaStyle.icon.close
                        color: BrisaStyle.color.alwaysLight

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: _top.closeModal()
                        }
                    }

                    RowLayout {
                        objectName: "progressBars"
                        anchors.top: parent.top
                        anchors.topMargin: 16
                        anchors.horizontalCenter: parent.horizontalCenter

                        Repeater {
                            model: _top.carouselContentModel
                            delegate: Rectangle {
                                id: _track
                                required property int index
                                implicitWidth: 32
                                implicitHeight: 4
                                radius: 2
                                color: "#52FFFFFF"

                                Rectangle {
                                    objectName: "progressFill"
                                    width: _track.index === _private.ci ? _top.currentProgress * 32 : 0
                                    height: 4
                                    radius: 2
                                    color: BrisaStyle.color._white
                                }
                            }
                        }
                    }

                    Rectangle {
                        objectName: "previousArrow"
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        radius: 16
                        color: "#52FFFFFF"
                        visible: _private.ci !== 0

                        WIconImage {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: BrisaStyle.icon.arrowLeft
                            color: BrisaStyle.color._white
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: _private.step(-1)
                        }
                    }

                    Rectangle {
                        objectName: "nextArrow"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: 32
                        height: 32
                        radius: 16
                        color: "#52FFFFFF"
                        visible: _private.ci < _private.count - 1

                        WIconImage {
                            anchors.centerIn: parent
                            width: 16
                            height: 16
                            source: BrisaStyle.icon.arrowRight
                            color: BrisaStyle.color._white
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: _private.step(1)
                        }
                    }

                    ColumnLayout {
                        objectName: "textColumn"
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 32
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 0

                        Rectangle {
                            objectName: "newModelTag"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.bottomMargin: 8
                            Layout.preferredWidth: _tagLabel.implicitWidth + 8
                            Layout.preferredHeight: 21
                            radius: 2
                            color: BrisaStyle.color.textLight
                            visible: QuentaRules.showsNewTag(_private.row)

                            WLabel {
                                id: _tagLabel
                                anchors.centerIn: parent
                                font.pixelSize: 10
                                color: BrisaStyle.color.black
                                text: qsTr("New model")
                            }
                        }

                        WLabel {
                            objectName: "featureTitle"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.bottomMargin: 16
                            font.pixelSize: 24
                            color: BrisaStyle.color._white
                            text: QuentaRules.rowText(_private.row, "headerText")
                            visible: text !== ""
                        }

                        WLabel {
                            objectName: "featureBody"
                            Layout.alignment: Qt.AlignHCenter
                            Layout.maximumWidth: 250
                            Layout.bottomMargin: 8
                            type: WLabel.Type.Body
                            horizontalAlignment: Text.AlignHCenter
                            color: BrisaStyle.color._white
                            text: QuentaRules.rowText(_private.row, "bodyText")
                            visible: text !== ""
                        }

                        WLabel {
                            id: _link
                            objectName: "featureLink"
                            readonly property string address: QuentaRules.rowText(_private.row, "link")
                            Layout.fillWidth: true
                            type: WLabel.Type.Body
                            horizontalAlignment: Text.AlignHCenter
                            color: BrisaStyle.color.primeBlue
                            textFormat: Text.RichText
                            text: BrisaStyle.hyperlink(qsTr("Learn more"), address, BrisaStyle.color.primeBlue, false)
                            visible: address !== ""

                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: BrisaStyle.openWebAddress(_link.address)
                            }
                        }

                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }
    }
}
