import QtQuick
import BrisaUI

// The header's view of the installer download: "Downloading" with a bar,
// then "Verifying update", then the "Install now" button.
Item {
    id: _top

    required property bool finished
    required property bool verifying
    // Mebibytes.
    required property int currDownloadAmount
    required property int fullDownloadAmount

    signal installUpdate()

    implicitWidth: _top.finished ? _install.implicitWidth : 160
    implicitHeight: 36

    WButton {
        id: _install
        objectName: "installNowButton"
        anchors.fill: parent
        visible: _top.finished
        text: "Install now"
        size: WButton.Size.Compact
        type: WButton.Type.Primary
        onClicked: _top.installUpdate()
    }

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 4
        visible: !_top.finished

        WLabel {
            objectName: "downloadCaption"
            type: WLabel.Type.Footnote
            text: _top.verifying ? "Verifying update"
                                 : "Downloading " + _top.currDownloadAmount + " / " + _top.fullDownloadAmount + " MB"
            color: BrisaStyle.color.textSecondary
        }

        Rectangle {
            width: parent.width
            height: 4
            radius: 2
            visible: !_top.verifying
            color: BrisaStyle.color.darkerGray

            Rectangle {
                height: parent.height
                radius: 2
                width: _top.fullDownloadAmount > 0
                       ? parent.width * Math.min(1, _top.currDownloadAmount / _top.fullDownloadAmount) : 0
                color: BrisaStyle.color.primeBlue
            }
        }
    }
}
