import QtQuick
import BrisaUI
import "TooltipRules.js" as TooltipRules

// Lays an invisible hover area over the element that should explain itself.
// After the pointer has rested on it for 500 ms it asks the tooltip plane for
// a tip beside its target, and it hides that tip when the pointer leaves.
// The item is disabled so that presses and clicks reach what lies beneath;
// hover is still delivered to its area.
Item {
    id: _top

    property Item target: _top
    // Whose left edge and width place the tip horizontally instead of the target's.
    property Item targetForX: null
    // Whose top edge places the tip vertically instead of the target's.
    property Item targetForY: null
    property string title: ""
    // Rich text: break lines with "<br>".
    property string text: ""
    property int alignment: WTooltipPlane.Alignment.Top
    property int offsetX: 0
    property int offsetY: 0
    // Added to the default caret position of Top and Bottom tips.
    property int pivotOffsetX: 0
    property int pivot: TooltipRules.hoverPivot(alignment, width, height, pivotOffsetX)
    // Unset: the window's plane, BrisaStyle.tooltipPlane.
    property Item plane: null
    property bool hugContents: false
    property bool centerPivot: hugContents
    property alias hoverEnabled: _area.hoverEnabled

    readonly property alias mouseArea: _area
    readonly property bool hovered: _state.hovered
    readonly property int widthOfText: _textMetrics.boundingRect.width

    // Fills the element it is placed in unless the caller sizes it.
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    enabled: false

    QtObject {
        id: _state

        property bool hovered: false
        // Id of the last tip this hover tip showed.
        property var lastTipId: -1

        // Typed var, not the plane's own type: a method whose return type is
        // a QML-declared type keeps a pointer to that type's metatype, which
        // the engine frees when it drops the type from its cache while no
        // plane exists yet (a crash in Qt 6.4 on the next object made).
        function currentPlane(): var {
            const plane = _top.plane ? _top.plane : BrisaStyle.tooltipPlane
            return plane ? plane as WTooltipPlane : null
        }

        function containsChanged() {
            const plane = currentPlane()
            if (!plane)
                return
            if (!_area.containsMouse) {
                _timer.stop()
                plane.hideTip(lastTipId)
            } else if (!_timer.running) {
                _timer.start()
            }
        }

        function show() {
            const plane = currentPlane()
            if (!plane)
                return
            lastTipId = plane.showTip({
                target: _top.target,
                targetForX: _top.targetForX,
                targetForY: _top.targetForY,
                title: _top.title,
                text: _top.text,
                alignment: _top.alignment,
                offsetX: _top.offsetX,
                offsetY: _top.offsetY,
                pivot: _top.pivot,
                hugContents: _top.hugContents,
                centerPivot: _top.centerPivot
            })
        }
    }

    TextMetrics {
        id: _textMetrics
        font.family: "Inter"
        font.pixelSize: 12
        text: _top.text
    }

    Timer {
        id: _timer
        interval: 500
        onTriggered: _state.show()
    }

    MouseArea {
        id: _area

        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        hoverEnabled: _top.title !== "" || _top.text !== ""

        onEntered: _state.hovered = true
        onExited: _state.hovered = false
        onContainsMouseChanged: _state.containsChanged()
        onHoverEnabledChanged: {
            const plane = _state.currentPlane()
            if (!hoverEnabled && (containsMouse || _state.hovered) && plane)
                plane.hideTip(_state.lastTipId)
        }
    }
}
