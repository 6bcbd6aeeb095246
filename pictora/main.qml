import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: _top

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    title: appContext.appName
    color: "#121419"
}
