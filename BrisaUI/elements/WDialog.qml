pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI
import "DialogRules.js" as DialogRules

// The library's modal dialog: a header with the title and a close button,
// a message as default content and a footer row of buttons built from
// button descriptors ({type, text, enabled, onClicked}). It is centred in the
// window below a top band of `overlayTopMargin` and dims the window below
// that band.
T.Dialog {
    id: _top

    property bool showCloseButton: true
    property var buttons: [{
        type: WButton.Type.Secondary,
        text: "Done",
        onClicked: _top.accept
    }]
    property real overlayTopMargin: _private.isMac ? 48 : 80
    property alias messageText: _message.text
    readonly property alias messageLabel: _message

    signal dismissed()

    // A close without a choice: the header's close button comes here.
    function dismiss(): void {
        close()
        dismissed()
    }

    QtObject {
        id: _private

        readonly property bool isMac: Qt.platform.os === "osx" || Qt.platform.os === "macos"
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    padding: 16

    width: 330
    implicitHeight: implicitHeaderHeight + implicitContentHeight + implicitFooterHeight
                    + topPadding + bottomPadding
    height: DialogRules.dialogHeight(implicitHeight, Screen.height)
    x: parent ? DialogRules.dialogX(parent.width, width) : 0
    y: parent ? DialogRules.dialogY(parent.height, height, overlayTopMargin) : 0

    background: Rectangle {
        color: BrisaStyle.color.darkestGray
        radius: 4
        border.width: 1
        border.color: BrisaStyle.color.darkGray

        // Takes hover and presses on the dialog's empty parts.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
        }
    }

    header: WModalHeader {
        z: 1
        headerText: _top.title
        showCloseButton: _top.showCloseButton
        onClicked: _top.dismiss()
    }

    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        WLabel {
            id: _message
            objectName: "dialogMessage"
            type: WLabel.Type.CTA
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    footer: Item {
        implicitWidth: _top.width
        implicitHeight: 68

        Row {
            objectName: "dialogButtonRow"
            x: 16
            y: 16
            spacing: 8

            Repeater {
                id: _buttonRepeater
                model: _top.buttons

                delegate: WButton {
                    id: _button

                    required property var modelData
                    readonly property var fields: DialogRules.buttonFields(modelData, WButton.Type.Secondary)

                    width: DialogRules.footerCellWidth(_top.width, _buttonRepeater.count)
                    height: 36
                    size: WButton.Size.Compact
                    type: fields.type
                    text: fields.text
                    enabled: fields.enabled
                    onClicked: {
                        if (fields.onClicked)
                            fields.onClicked()
                    }
                }
            }
        }
    }

    // The dim layer leaves the band at the top of the window uncovered.
    T.Overlay.modal: Item {
        Rectangle {
            objectName: "dialogDimLayer"
            anchors.fill: parent
            anchors.topMargin: _top.overlayTopMargin
            color: "#A0000000"

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
            }
        }
    }
}
