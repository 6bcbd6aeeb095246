import QtQuick
import QtQuick.Layouts
import TControls
import pictora

// One Vureruviz problem row with an action that asks for a masked filter;
// the action reads "Resolved" while the image holds such a filter.
Rectangle {
    id: _top

    required property TControls controlState
    required property string problemText
    required property string filterName
    required property string maskModel
    required property string actionText

    readonly property bool resolved: _private.resolved

    signal addFilter(string filterName, string maskModel)

    Layout.fillWidth: true
    Layout.preferredHeight: 36
    Layout.topMargin: -30
    height: 36
    opacity: 0
    color: baseTheme.color.base70 // qmllint disable unqualified
    radius: 4

    QtObject {
        id: _private
        objectName: "_private"

        property bool resolved: false

        function recompute() {
            _private.resolved = SpareElements.suggestionResolved(
                _top.controlState ? _top.controlState.currentControls : null, _top.filterName, _top.maskModel)
        }
    }

    Connections {
        target: _top.controlState
        function onCurrentControlsChanged() {
            _private.recompute()
        }
    }

    Behavior on Layout.topMargin {
        NumberAnimation {
            duration: 300
            easing.type: Easing.OutQuad
        }
    }
    Behavior on opacity {
        NumberAnimation {
            duration: 400
            easing.type: Easing.OutQuad
        }
    }

    Component.onCompleted: {
        _private.recompute()
        Layout.topMargin = 0
        opacity = 1
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 36
        spacing: 8

        TLabel {
            objectName: "problem"
            Layout.fillWidth: true
            type: TLabel.Type.BadgeText
            color: "white"
            elide: Text.ElideRight
            text: _top.problemText
        }

        Rectangle {
            objectName: "action"
            Layout.preferredWidth: 100
            Layout.preferredHeight: 36
            visible: _top.actionText !== "none"
            radius: 4
            color: _private.resolved ? "transparent" : "#313844"

            TLabel {
                objectName: "actionLabel"
                anchors.centerIn: parent
                type: TLabel.Type.Control
                hovered: _actionArea.containsMouse
                text: _private.resolved ? "Resolved" : _top.actionText
            }

            MouseArea {
                id: _actionArea
                objectName: "actionArea"
                anchors.fill: parent
                hoverEnabled: true
                enabled: !_private.resolved
                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: {
                    _top.addFilter(_top.filterName, _top.maskModel)
                    _private.resolved = true
                }
            }
        }
    }
}
