pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import BrisaUI

// The account popup under the header's account button: the account's
// e-mail and links to the account's pages. Closes when the mouse is
// released outside its parent.
Popup {
    id: _top

    required property string userName
    // The x on the top edge the popup is placed by (its caret's place).
    property int pivot: 170

    signal externalLinkClicked(string url)

    width: 225
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnReleaseOutsideParent

    QtObject {
        id: _state

        readonly property string email: tAuth.email // qmllint disable unqualified
        readonly property string site: appContext.accountUrl // qmllint disable unqualified
        readonly property var links: site === "" ? [] : [
            { "text": "Account settings", "url": site + "/my-account" },
            { "text": "Subscriptions", "url": site + "/my-account/subscriptions" }
        ]
    }

    background: Rectangle {
        color: BrisaStyle.color.almostBlack
        radius: 4
        border.width: 1
        border.color: BrisaStyle.color.darkerGray
    }

    contentItem: Column {
        WLabel {
            objectName: "accountEmail"
            width: _top.width
            padding: 16
            type: WLabel.Type.Body
            textFormat: Text.PlainText
            text: _state.email !== "" ? _state.email : "Not signed in"
            color: BrisaStyle.color.textSecondary
            elide: Text.ElideRight
        }

        Repeater {
            model: _state.links

            WMenuItem {
                required property var modelData

                width: _top.width
                text: modelData.text
                iconSource: BrisaStyle.icon.linkExternal
                onTriggered: {
                    BrisaStyle.openWebAddress(modelData.url)
                    _top.externalLinkClicked(modelData.url)
                    _top.close()
                }
            }
        }
    }
}
