import QtQuick
import QtQuick.Controls
import BrisaUI

ApplicationWindow {
    id: _top

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    title: appContext.appName // qmllint disable unqualified
    color: BrisaStyle.color.almostBlack

    WLabel {
        anchors.centerIn: parent
        type: WLabel.Heading
        text: appContext.appName + " " + appContext.appVersion // qmllint disable unqualified
    }
}
