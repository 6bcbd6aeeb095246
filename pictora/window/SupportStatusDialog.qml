import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The card that follows a support ticket: submitting with the upload's
// progress, then submitted or failed. It closes itself and the form through
// the host's loaders.
Item {
    id: _top

    readonly property bool loading: supportHandler.busy // qmllint disable unqualified
    readonly property bool successed: SupportRules.statusState(false, supportHandler.lastResult) === "submitted" // qmllint disable unqualified
    readonly property real progress: SupportRules.progressFraction(supportHandler.progress, // qmllint disable unqualified
                                                                   loading && supportHandler.haveAttachment()) // qmllint disable unqualified
    readonly property string phase: SupportRules.statusState(loading, supportHandler.lastResult) // qmllint disable unqualified
    readonly property var texts: SupportRules.statusTexts[phase]

    function pressButton() {
        if (_top.loading) {
            supportHandler.abortUpload() // qmllint disable unqualified
            supportDialogLoader.visible = true // qmllint disable unqualified
        } else {
            supportDialogLoader.active = false // qmllint disable unqualified
        }
        supportStatusDialogLoader.active = false // qmllint disable unqualified
    }

    anchors.fill: parent
    anchors.topMargin: appContext.headerHeight // qmllint disable unqualified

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
                    text: "Support ticket"
                }
                Item { Layout.fillWidth: true }
                WButton {
                    objectName: "headerClose"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    type: WButton.Type.Tertiary
                    size: WButton.Size.Compact
                    iconSource: BrisaStyle.icon.close
                    onClicked: supportStatusDialogLoader.active = false // qmllint disable unqualified
                }
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: BrisaStyle.color.darkerGray
            }
            RowLayout {
                Layout.topMargin: 16
                Layout.leftMargin: 16
                spacing: 8
                WIconImage {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    source: _top.phase === "submitting" ? BrisaStyle.icon.sync
                          : (_top.phase === "submitted" ? BrisaStyle.icon.checkSolid : BrisaStyle.icon.triangleWarning)
                    color: _top.phase === "submitting" ? BrisaStyle.color.white
                         : (_top.phase === "submitted" ? BrisaStyle.color.primeBlue : BrisaStyle.color.primeRed)
                }
                WLabel {
                    objectName: "status"
                    type: WLabel.Type.CTA
                    color: _top.phase === "failed" ? BrisaStyle.color.primeRed : BrisaStyle.color.white
                    text: _top.texts.status
                }
            }
            Rectangle {
                objectName: "bar"
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.preferredHeight: 4
                visible: _top.texts.bar
                color: "#263142"
                border.width: 1
                border.color: "#263142"
                radius: 2
                Rectangle {
                    objectName: "barFill"
                    width: parent.width * _top.progress
                    height: parent.height
                    radius: 2
                    color: BrisaStyle.color.primeBlue
                }
            }
            WLabel {
                objectName: "statusLine"
                Layout.topMargin: 16
                Layout.leftMargin: 16
                type: WLabel.Type.Footnote
                color: _top.phase === "failed" ? BrisaStyle.color.primeRed : BrisaStyle.color.primeBlue
                text: _top.texts.line
            }
            WLabel {
                objectName: "note"
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.lighterGray
                wrapMode: Text.Wrap
                text: _top.texts.note
            }
            WButton {
                objectName: "button"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                Layout.margins: 16
                size: WButton.Size.Compact
                type: _top.loading ? WButton.Type.Destructive : WButton.Type.Secondary
                text: _top.texts.button
                onClicked: _top.pressButton()
            }
        }
    }
}
