import QtQuick
import BrisaUI
import QWindowKit

// The title bar off macOS: 32 px, the in-window menu bar at the left and the
// window buttons at the right, over the header's colour. The rest of the bar
// drags the window.
Rectangle {
    id: _top

    required property Window window
    required property Component menuBar

    readonly property alias menuBarItem: _menuLoader.item

    implicitHeight: 32
    color: BrisaStyle.color.almostBlack

    Loader {
        id: _menuLoader
        objectName: "menuBarLoader"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // The menu bar's own width.
        width: implicitWidth
        sourceComponent: _top.menuBar
    }

    WWinWindowButtons {
        id: _buttons
        objectName: "windowButtons"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        window: _top.window
    }

    // The bar is the window's title bar; the menu bar is interactive and
    // the three buttons are the system buttons.
    function registerWithWindowAgent(agent: WindowAgent) {
        agent.setTitleBar(_top)
        agent.setHitTestVisible(_menuLoader)
        agent.setSystemButton(WindowAgent.Minimize, _buttons.minimizeButton)
        agent.setSystemButton(WindowAgent.Maximize, _buttons.maximizeButton)
        agent.setSystemButton(WindowAgent.Close, _buttons.closeButton)
    }
}
