import QtQuick
import BrisaUI
import pictora

// One row of the add-enhancement picker: icon and title, highlighted while it
// holds the focus, with its tooltip to the left of the picker. Return, Enter
// and clicks choose it; moving the pointer over it gives it the focus, so
// the pointer and the arrow keys move one highlight.
Rectangle {
    id: _top

    property string displayText: ""
    property string displayTextColor: String(_top.enabled ? BrisaStyle.color.lighterGray : BrisaStyle.color.gray)
    property alias iconSource: _icon.source
    property string iconColor: _top.displayTextColor
    property bool tooltipFlowsUp: false
    property string tooltip: ""
    readonly property bool iconHovered: _top.focus

    signal toolClicked(bool rightClick)

    width: parent ? parent.width : 0
    height: 48
    color: _top.iconHovered ? BrisaStyle.color.darkGray : "transparent"

    Keys.onReturnPressed: _top.toolClicked(false)
    Keys.onEnterPressed: _top.toolClicked(false)

    WIconImage {
        id: _icon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        sourceSize.width: 16
        sourceSize.height: 16
        color: _top.iconColor
    }

    WLabel {
        objectName: "rowTitle"
        anchors.left: _icon.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        type: WLabel.Type.Title
        color: _top.displayTextColor
        text: _top.displayText
        textFormat: Text.RichText
        elide: Text.ElideRight
        hovered: _top.iconHovered
    }

    MouseArea {
        id: _area
        property real lastY: -1
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onPositionChanged: mouse => {
            if (_area.lastY >= 0 && mouse.y !== _area.lastY)
                _top.forceActiveFocus()
            _area.lastY = mouse.y
        }
        onEntered: _area.lastY = _area.mouseY
        onExited: _area.lastY = -1
        onClicked: mouse => _top.toolClicked(mouse.button === Qt.RightButton)
    }

    TTooltip {
        objectName: "rowTooltip"
        x: -width - 16
        y: _top.tooltipFlowsUp ? _top.height - height : 0
        text: _top.tooltip
        visible: _top.tooltip !== "" && _top.iconHovered
    }
}
