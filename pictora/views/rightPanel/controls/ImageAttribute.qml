import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import TImageSettings
import pictora

// An attribute button: icon, caption and busy spinner; opened, its bottom
// corners turn outwards into what opens below it. It reacts only while the
// current image's Vureruviz is on.
Item {
    id: _top

    required property TControls controlState

    property bool active: false
    property bool waiting: false
    property bool enabled: true
    property bool processing: false
    property bool opened: false
    property string text: ""
    property url icon
    property bool bottomLeftRounded: false
    property bool bottomRightRounded: false
    property int iconSize: 14

    readonly property bool hovered: _area.containsMouse && _private.clickable

    signal click()

    QtObject {
        id: _private
        objectName: "_private"

        readonly property int autoPilot: _top.controlState ? _top.controlState.currentAutoPilot : -1
        readonly property bool clickable: SpareElements.attributeClickable(_top.enabled, _private.autoPilot,
                                                                           TImageSettings.On) // qmllint disable unqualified
        readonly property var corners: SpareElements.attributeCorners(_top.opened, _top.hovered,
                                                                      _top.bottomLeftRounded, _top.bottomRightRounded)
    }

    TRoundedRectangle {
        objectName: "background"
        anchors.fill: parent
        color: baseTheme.color.base10o04 // qmllint disable unqualified
        radius: baseTheme.largeRadius // qmllint disable unqualified
        opacity: _top.hovered && !_top.opened ? 0.6 : 1
        topLeftRounded: false
        topRightRounded: false
        bottomLeftRounded: _private.corners.bottomLeft
        bottomRightRounded: _private.corners.bottomRight
    }

    WIconImage {
        objectName: "rightCorner"
        x: _top.width
        y: _top.height - height
        width: 10
        height: 10
        visible: _top.opened && !_top.bottomRightRounded
        source: baseTheme.icon.invertedCorner // qmllint disable unqualified
    }

    WIconImage {
        objectName: "leftCorner"
        x: -width
        y: _top.height - height
        width: 10
        height: 10
        visible: _top.opened && !_top.bottomLeftRounded
        mirror: true
        source: baseTheme.icon.invertedCorner // qmllint disable unqualified
    }

    RowLayout {
        anchors.fill: parent
        spacing: 6

        Item {
            Layout.fillWidth: true
        }

        WBusySpinner {
            objectName: "spinner"
            size: 14
            running: _top.processing && !_top.waiting
        }

        WIconImage {
            objectName: "icon"
            Layout.preferredWidth: _top.iconSize
            Layout.preferredHeight: _top.iconSize
            sourceSize.width: _top.iconSize
            sourceSize.height: _top.iconSize
            visible: _top.waiting || !_top.processing
            source: _top.icon
            color: baseTheme.color[SpareElements.attributeIconColor(_top.enabled, _top.active)] // qmllint disable unqualified
        }

        TLabel {
            objectName: "caption"
            type: TLabel.Type.Control
            visible: _top.text !== ""
            text: _top.text
            color: baseTheme.color[SpareElements.attributeTextColor(_top.enabled)] // qmllint disable unqualified
        }

        Item {
            Layout.fillWidth: true
        }
    }

    MouseArea {
        id: _area
        objectName: "area"
        anchors.fill: parent
        hoverEnabled: true
        enabled: _private.clickable
        cursorShape: _private.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: _top.click()
    }
}
