import QtQuick
import BrisaUI

// A small modal confirmation box over a dimming overlay that blocks the window
// below its header: an icon, a title, a message, an optional second message
// and Cancel and Confirm buttons. The content exists only while shown.
Loader {
    id: _top

    required property string icon
    required property string title
    required property string message
    property string secondaryMessage: ""
    property real dialogWidth: 274
    property real buttonWidth: 100
    property real buttonHeight: 32
    property string confirmText: "Okay"
    property string cancelText: "Cancel"
    property color accentColor: BrisaStyle.color.primeBlue
    property color confirmColor: BrisaStyle.color.primeBlue
    property color confirmTextColor: baseTheme.color.base10 // qmllint disable unqualified
    property bool outlineTitle: false

    signal close()
    signal cancel()
    signal confirm()

    function show() {
        setSource(Qt.resolvedUrl("MessageDialogContent.qml"), { dialog: _top })
        active = true
    }

    // The window's shortcuts get the keys back before the content goes.
    function hide() {
        globalFocus.forceActiveFocus() // qmllint disable unqualified
        active = false
    }

    onClose: hide()
    onCancel: hide()
    onConfirm: hide()

    anchors.fill: parent
    anchors.topMargin: appContext.headerHeight // qmllint disable unqualified
    active: false
}
