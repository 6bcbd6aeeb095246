pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import pictora

// One keyboard shortcut as key caps joined by "+". The key texts are shown as
// given: callers pass the platform's names ("⌘" or "Ctrl", "⇧" or "Shift").
ListView {
    id: _top

    required property var hotkey
    property color backgroundColor: BrisaStyle.color.darkestGray
    property color borderColor: BrisaStyle.color.darkGray
    property color textColor: BrisaStyle.color.almostWhite

    orientation: ListView.Horizontal
    interactive: false
    spacing: 8
    height: 32
    implicitHeight: 32
    implicitWidth: contentWidth
    model: hotkey

    delegate: Row {
        id: _key

        required property int index
        required property string modelData

        height: _top.height
        spacing: 8

        Rectangle {
            objectName: "keyCap"
            height: _top.height
            width: SmallControls.capWidth(_key.modelData, height, _capText.implicitWidth)
            radius: baseTheme.smallRadius // qmllint disable unqualified
            color: _top.backgroundColor
            border.width: 1
            border.color: _top.borderColor

            TLabel {
                id: _capText
                objectName: "keyText"
                anchors.centerIn: parent
                type: TLabel.Type.Base
                text: _key.modelData
                color: _top.textColor
            }
        }

        TLabel {
            objectName: "joiner"
            anchors.verticalCenter: parent.verticalCenter
            visible: _key.index < _top.count - 1
            text: "+"
            color: BrisaStyle.color.gray
        }
    }
}
