import QtQuick
import BrisaUI
import QWindowKit

// Stand-in title bar off macOS: the library's header with the window
// buttons, registered with the window agent so the frameless window moves,
// maximises and closes.
Item {
    id: _top

    required property Window window
    property var menuBar: null

    implicitHeight: 32

    WWindowHeader {
        id: _header
        anchors.fill: parent
        appWordmark: BrisaStyle.brand.zoduvWordmarkLogo
        showPanelCollapseToggle: false
        rightButtons: [
            WWinWindowButtons {
                id: _buttons
                height: _top.height
                window: _top.window
            }
        ]
    }

    function registerWithWindowAgent(agent: WindowAgent) {
        agent.setTitleBar(_header)
        agent.setHitTestVisible(_header.titleItemLoader)
        agent.setHitTestVisible(_header.centerButtonsHitArea)
        agent.setHitTestVisible(_header.rightButtonsHitArea)
        agent.setSystemButton(WindowAgent.Minimize, _buttons.minimizeButton)
        agent.setSystemButton(WindowAgent.Maximize, _buttons.maximizeButton)
        agent.setSystemButton(WindowAgent.Close, _buttons.closeButton)
    }
}
