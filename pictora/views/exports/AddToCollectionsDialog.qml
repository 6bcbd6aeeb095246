import QtQuick
import BrisaUI
import pictora

// Asks once, before the first export of a host session that can add images
// back to the original's collections, whether to do so from now on. The
// answer is kept in the window's settings; a close without an answer keeps
// nothing, so the question comes again at the next save.
WDialog {
    id: _top

    width: 400
    title: qsTr("Add images to collections")
    messageText: qsTr("Would you like the processed images to be automatically added to the original's collections? This setting will be remembered for future exports, and can be changed in the app preferences.")
    buttons: [{
        type: WButton.Type.Secondary,
        text: qsTr("No"),
        onClicked: () => {
            mainSettings.addToCollections = OptionalBoolean.False // qmllint disable unqualified
            _top.close()
        }
    }, {
        type: WButton.Type.Primary,
        text: qsTr("Yes"),
        onClicked: () => {
            mainSettings.addToCollections = OptionalBoolean.True // qmllint disable unqualified
            _top.close()
        }
    }]

    // The question opens as soon as the window's loader creates it.
    Component.onCompleted: open()
}
