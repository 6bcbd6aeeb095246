pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import pictora

// The update ready to install: its size, version, date and highlights, the
// next compatible version, and a snooze for the automatic opening. The
// dialog only hands the chosen record to its host; it never downloads.
Item {
    id: _top

    required property var appUpdates
    // The last check from the menu failed: nothing is offered.
    property bool error: false

    // The first compatible record was chosen for installing.
    signal update(var update)
    signal close()

    // The releases page of the community site.
    readonly property string otherVersionsUrl: "https://community.vornelabs.com/c/lumetra/lumetra-releases/85"

    anchors.fill: parent
    anchors.topMargin: appContext.headerHeight // qmllint disable unqualified
    focus: true

    Keys.onEscapePressed: _top.close()

    Component.onCompleted: {
        forceActiveFocus()
        // Opening ends an earlier snooze.
        mainSettings.snoozeUpdateDialogUntil = new Date() // qmllint disable unqualified
    }

    QtObject {
        id: _state

        readonly property var compatibleUpdates: UpdateRules.offered(_top.appUpdates, _top.error)
        readonly property bool noUpdates: compatibleUpdates.length === 0
        readonly property var first: noUpdates ? null : compatibleUpdates[0]
        readonly property var second: compatibleUpdates.length > 1 ? compatibleUpdates[1] : null
        readonly property var card: UpdateRules.cardSize(noUpdates, appWindow.height) // qmllint disable unqualified
    }

    // A link with the external-link icon at its right.
    component ExternalLink: Item {
        id: _link

        required property string text
        signal activated()

        implicitWidth: _linkText.implicitWidth + 24
        implicitHeight: Math.max(_linkText.implicitHeight, 12)

        WLabel {
            id: _linkText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            type: WLabel.Type.Label
            text: _link.text
            textFormat: Text.PlainText
            color: _linkArea.containsMouse ? BrisaStyle.color.almostWhite : BrisaStyle.color.lightestGray
        }

        WIconImage {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 12
            height: 12
            source: BrisaStyle.icon.linkExternal
            color: _linkText.color
        }

        MouseArea {
            id: _linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: _link.activated()
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: BrisaStyle.color.darkerGray
    }

    component Dot: Rectangle {
        Layout.preferredWidth: 9
        Layout.preferredHeight: 9
        radius: 4.5
        color: BrisaStyle.color.primeBlue
    }

    TBlockingOverlay {
        objectName: "updateOverlay"
        onClicked: _top.close()
    }

    Rectangle {
        id: _card
        objectName: "updateCard"
        anchors.centerIn: parent
        width: _state.card.width
        height: _state.card.height
        radius: 4
        color: BrisaStyle.color.darkestGray

        // Clicks on the card stay on it.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
        }

        WModalHeader {
            id: _header
            objectName: "updateHeader"
            headerText: "Update"
            radius: 4
            onClicked: _top.close()
        }

        ColumnLayout {
            objectName: "updateColumn"
            visible: !_state.noUpdates
            width: 500
            anchors.right: parent.right
            anchors.top: _header.bottom
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.leftMargin: 16
                Layout.rightMargin: 16

                WLabel {
                    type: WLabel.Type.CTA
                    text: "Vorne Didiv"
                }
                Item { Layout.fillWidth: true }
                WLabel {
                    objectName: "updateSize"
                    type: WLabel.Type.Label
                    color: BrisaStyle.color.lightGray
                    visible: UpdateRules.sizeShown(UpdateRules.field(_state.first, "inapp_installer_file_size_bytes"))
                    text: visible ? "Update size - " + TFormat.formatMemoryString( // qmllint disable unqualified
                                        Number(UpdateRules.field(_state.first, "inapp_installer_file_size_bytes")))
                                  : ""
                }
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 8

                Dot {}
                WLabel {
                    objectName: "updateVersion"
                    type: WLabel.Type.Title
                    textFormat: Text.PlainText
                    text: UpdateRules.field(_state.first, "app_version")
                }
                WLabel {
                    objectName: "updateDate"
                    type: WLabel.Type.Label
                    color: BrisaStyle.color.lightGray
                    textFormat: Text.PlainText
                    text: {
                        const when = UpdateRules.field(_state.first, "release_datetime")
                        const date = new Date(when)
                        return when === "" || isNaN(date.getTime())
                                ? "" : "• " + date.toLocaleString(Qt.locale(), "MMMM d, yyyy").toUpperCase()
                    }
                }
                Item { Layout.fillWidth: true }
                ExternalLink {
                    objectName: "communityNotes"
                    text: "Community notes"
                    onActivated: Qt.openUrlExternally(UpdateRules.field(_state.first, "release_notes_url"))
                }
            }

            Divider {}

            ScrollView {
                id: _highlights
                objectName: "updateHighlights"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 8
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                ScrollBar.vertical: WScrollBar {
                    width: 6
                }

                WLabel {
                    width: _highlights.availableWidth
                    wrapMode: Text.Wrap
                    textFormat: Text.RichText
                    text: UpdateRules.field(_state.first, "release_highlights")
                    onLinkActivated: (link) => Qt.openUrlExternally(link)
                }
            }

            Divider {}

            RowLayout {
                objectName: "secondRow"
                visible: _state.second !== null
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 12
                Layout.bottomMargin: 12
                spacing: 8

                Dot {}
                WLabel {
                    objectName: "secondVersion"
                    type: WLabel.Type.Body
                    textFormat: Text.PlainText
                    text: UpdateRules.field(_state.second, "app_version")
                }
                WLabel {
                    objectName: "otherCount"
                    type: WLabel.Type.Label
                    color: BrisaStyle.color.lightGray
                    text: UpdateRules.othersText(_state.compatibleUpdates.length)
                    visible: text !== ""
                }
                Item { Layout.fillWidth: true }
                ExternalLink {
                    text: "Download other versions"
                    onActivated: Qt.openUrlExternally(_top.otherVersionsUrl)
                }
            }

            Divider {
                visible: _state.second !== null
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                spacing: 8

                WComboBox {
                    id: _snooze
                    objectName: "snoozeBox"
                    Layout.preferredWidth: 120
                    textRole: "text"
                    valueRole: "value"
                    model: UpdateRules.snoozeChoices
                    currentIndex: 0
                    onActivated: mainSettings.snoozeUpdateDialogUntil = // qmllint disable unqualified
                                 UpdateRules.snoozeUntil(new Date(), Number(currentValue))
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "cancelButton"
                    text: "Cancel"
                    size: WButton.Size.Compact
                    type: WButton.Type.Secondary
                    onClicked: _top.close()
                }
                WButton {
                    objectName: "updateButton"
                    text: "Update"
                    size: WButton.Size.Compact
                    type: WButton.Type.Primary
                    onClicked: {
                        _top.update(_state.first)
                        _top.close()
                    }
                }
            }
        }
    }
}
