pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// Tells the user before Vozid udizi is used that the system is too old for
// it, or that it will render slowly, with a way not to be told again. Its
// entries are decided once, when the dialog is made; either button closes
// the dialog through its loader.
Item {
    id: _top

    readonly property bool incompatibleOS: FocusRules.incompatibleOS(appContext.isMac, // qmllint disable unqualified
                                                                     appContext.isMac ? osUtils.operatingSystemVersion() : "") // qmllint disable unqualified
    readonly property ListModel headersAndTexts: ListModel {}

    function close() {
        superFocusWarningsLoader.active = false // qmllint disable unqualified
    }

    anchors.fill: parent
    anchors.topMargin: appContext.headerHeight // qmllint disable unqualified

    Component.onCompleted: {
        const notMac = appContext.isMac !== true // qmllint disable unqualified
        const decided = FocusRules.warningEntries(_top.incompatibleOS, mainSettings.deviceId, notMac, // qmllint disable unqualified
                                                  notMac ? osUtils.maxGpuVram() : 0) // qmllint disable unqualified
        for (const entry of decided.entries)
            _top.headersAndTexts.append(entry)
        if (decided.marksShown)
            rightPanel.superFocusWarningShown = true // qmllint disable unqualified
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
                    text: "Warning"
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "headerClose"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.close
                    onClicked: _top.close()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: BrisaStyle.color.darkerGray
            }

            Repeater {
                model: _top.headersAndTexts

                delegate: ColumnLayout {
                    id: _entry
                    required property string headerText
                    required property string bodyText
                    Layout.fillWidth: true
                    Layout.topMargin: 16
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 16

                    WLabel {
                        objectName: "warningHeader"
                        Layout.fillWidth: true
                        type: WLabel.Type.CTA
                        color: BrisaStyle.color.textWarning
                        wrapMode: Text.WordWrap
                        text: _entry.headerText
                    }
                    WLabel {
                        objectName: "warningBody"
                        Layout.fillWidth: true
                        type: WLabel.Type.Body
                        color: BrisaStyle.color.textSecondary
                        wrapMode: Text.WordWrap
                        text: _entry.bodyText
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            WCheckBox {
                objectName: "dontShowAgain"
                Layout.margins: 16
                visible: !_top.incompatibleOS
                text: "Don't show again"
                onCheckedChanged: mainSettings.neverShowSuperFocusWarning = checked // qmllint disable unqualified
            }

            WButton {
                objectName: "closeButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                Layout.topMargin: _top.incompatibleOS ? 16 : 0
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                text: _top.incompatibleOS ? "Dismiss" : "Continue"
                onClicked: _top.close()
            }
        }
    }
}
