import QtQuick
import BrisaUI

// Stand-in for the add-to-collections question until it is built: it opens
// itself, stores the answer (0 no, 1 yes) and closes.
WDialog {
    id: _top

    title: "Add images to collections"
    width: 400
    messageText: "Add the exported images to the host's collections?"
    buttons: [{
        type: WButton.Type.Secondary,
        text: "No",
        onClicked: () => {
            mainSettings.addToCollections = 0 // qmllint disable unqualified
            _top.close()
        }
    }, {
        type: WButton.Type.Primary,
        text: "Yes",
        onClicked: () => {
            mainSettings.addToCollections = 1 // qmllint disable unqualified
            _top.close()
        }
    }]

    Component.onCompleted: open()
}
