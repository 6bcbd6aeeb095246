import QtQuick
import pictora

// The split view's divider: a bar that follows the pointer and reports its
// centre as a fraction of `previewWidth`.
Rectangle {
    id: _top

    required property int previewWidth
    property int padding: width
    // The centre's offset from the parent's centre, in pixels.
    property real offset: 0
    property int x0: -1
    property int lastMouseX: 0

    signal updatePosition(real xPos)

    function updateDividerValue() {
        const dx = lastMouseX - x0
        offset = PreviewRules.dividerOffset(offset, dx, parent ? parent.width : 0, padding)
        if (previewWidth !== 0)
            updatePosition(0.5 + offset / previewWidth)
    }

    width: 4
    color: "#FFFFFF"
    opacity: _area.containsMouse ? 0.8 : 0.5
    anchors.horizontalCenterOffset: offset
    z: 1

    onPreviewWidthChanged: {
        // A divider beyond reach after the view narrowed comes back to the bound.
        if (parent)
            offset = PreviewRules.clampDividerOffset(offset, parent.width, padding)
        if (previewWidth !== 0)
            updatePosition(0.5 + offset / previewWidth)
    }

    MouseArea {
        id: _area
        objectName: "dividerArea"
        anchors.centerIn: parent
        width: parent.width + 32
        height: parent.height
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        preventStealing: true
        cursorShape: containsMouse || pressed ? Qt.SplitHCursor : Qt.ArrowCursor
        onPressed: function(mouse) { _top.x0 = Math.trunc(mouse.x) }
        onPositionChanged: function(mouse) {
            if (!(mouse.buttons & Qt.LeftButton))
                return
            _top.lastMouseX = Math.trunc(mouse.x)
            _top.updateDividerValue()
        }
    }
}
