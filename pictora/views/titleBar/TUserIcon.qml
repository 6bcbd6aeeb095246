import QtQuick
import BrisaUI

// The header's account button: a 32 px pill with the account picture and a
// hand cursor.
Item {
    id: _top

    signal clicked()

    implicitWidth: _icon.implicitWidth
    implicitHeight: 32
    width: implicitWidth

    WUserIcon {
        id: _icon
        objectName: "userIcon"
        anchors.verticalCenter: parent.verticalCenter
        iconSource: BrisaStyle.darkMode ? BrisaStyle.icon.avatarDarkRound : BrisaStyle.icon.avatarLightRound
        preCropped: true
        onClicked: _top.clicked()
    }
}
