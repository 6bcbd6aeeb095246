pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI

// A notice card with a picture on top, over a dimmed window. It is a plain
// item: its user shows it in a window-filling Loader and removes it on
// accept() or dismiss(). While it exists it takes every press on its area.
Item {
    id: _top

    required property url imageSource
    required property Component bodyComponent
    property var buttons: [{ type: WButton.Type.Secondary, text: qsTr("Done"), onClicked: _top.accept }]
    property int imageHeight: 331
    property int dialogWidth: 600
    property int radius: 8
    property int bottomPadding: 48
    property real overlayTopMargin: Qt.platform.os === "osx" || Qt.platform.os === "macos" ? 48 : 80

    readonly property alias card: _card
    readonly property alias bodyItem: _bodyLoader.item

    signal accept()
    signal dismiss()

    Component.onCompleted: {
        if (_bodyLoader.item)
            _bodyLoader.item.width = _bodyColumn.width
    }

    Rectangle {
        objectName: "dimLayer"
        anchors.fill: parent
        anchors.topMargin: _top.overlayTopMargin
        color: "#A0000000"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
    }

    // Presses beside the card reach nothing behind it.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        id: _card
        objectName: "card"
        anchors.centerIn: parent
        width: _top.dialogWidth
        spacing: 0

        Rectangle {
            id: _pictureArea
            objectName: "pictureArea"
            width: parent.width
            height: _top.imageHeight
            radius: _top.radius
            color: BrisaStyle.color.darkestGray

            // Square bottom corners.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: Math.min(parent.height, Math.max(parent.radius, 1))
                color: parent.color
            }

            Image {
                id: _picture
                objectName: "picture"
                anchors.fill: parent
                source: _top.imageSource
                fillMode: Image.PreserveAspectFit
            }

            // Rounded top corners, square bottom ones; used only as the mask
            // (hidden by its texture).
            Item {
                id: _pictureMask
                anchors.fill: parent
                Rectangle {
                    anchors.fill: parent
                    radius: _top.radius
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: parent.height / 2
                }
            }

            WMaskShader {
                anchors.fill: parent
                source: ShaderEffectSource { sourceItem: _picture; hideSource: true }
                mask: ShaderEffectSource { sourceItem: _pictureMask; hideSource: true }
            }

            Item {
                objectName: "closeMark"
                anchors.top: parent.top
                anchors.right: parent.right
                width: 36
                height: 36

                WIconImage {
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    sourceSize.width: 32
                    sourceSize.height: 32
                    source: BrisaStyle.icon.close
                    color: BrisaStyle.color.alwaysLight
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _top.dismiss()
                }
            }
        }

        Rectangle {
            id: _bodyArea
            objectName: "bodyArea"
            width: parent.width
            height: _bodyColumn.height + 2 * _top.bottomPadding
            radius: 4
            color: BrisaStyle.color.darkestGray

            // Square top corners.
            Rectangle {
                width: parent.width
                height: Math.min(parent.height, parent.radius)
                color: parent.color
            }

            Column {
                id: _bodyColumn
                objectName: "bodyColumn"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: _top.bottomPadding
                spacing: 32

                Loader {
                    id: _bodyLoader
                    sourceComponent: _top.bodyComponent
                }

                Item {
                    id: _buttonRow
                    objectName: "buttonRow"
                    width: parent.width
                    height: 36

                    Row {
                        spacing: 8
                        Repeater {
                            model: _top.buttons
                            // A descriptor { type, text, enabled, onClicked }; other
                            // fields are ignored.
                            delegate: Item {
                                id: _cell
                                required property var modelData
                                readonly property var descriptor: modelData ? modelData : ({})
                                readonly property int buttonType: descriptor.type !== undefined && descriptor.type !== null
                                                                  ? descriptor.type : WButton.Type.Secondary
                                readonly property string buttonText: descriptor.text !== undefined && descriptor.text !== null
                                                                     ? String(descriptor.text) : ""
                                readonly property bool buttonEnabled: descriptor.enabled === undefined
                                                                      || descriptor.enabled === null || !!descriptor.enabled

                                function click(): void {
                                    if (typeof descriptor.onClicked === "function")
                                        descriptor.onClicked()
                                }

                                // Equal cells; each button keeps its natural width.
                                width: _top.buttons.length > 0
                                       ? Math.max(0, (_buttonRow.width - 8 * (_top.buttons.length - 1)) / _top.buttons.length)
                                       : 0
                                height: 36

                                WButton {
                                    size: WButton.Size.Compact
                                    leftPadding: 24
                                    rightPadding: 24
                                    height: 36
                                    type: _cell.buttonType
                                    text: _cell.buttonText
                                    enabled: _cell.buttonEnabled
                                    onClicked: _cell.click()
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
