import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A 58 px toolbar cell: an icon, an optional caption, a marker for the
// current view and, under the pointer, a tooltip to its left.
Rectangle {
    id: _top

    property string iconColor: baseTheme.color.base10o48 // qmllint disable unqualified
    property alias iconSource: _icon.source
    property string iconText: ""
    property int tooltipStyle: TTooltip.Style.Primary
    property alias tooltipText: _tooltip.text
    property bool currentView: false
    property bool active: false
    property bool showBackground: false

    readonly property alias icon: _icon
    readonly property alias tooltip: _tooltip
    readonly property color shownColor: {
        const name = SpareElements.toolbarIconColor(_top.active, _area.containsMouse,
                                                    _top.tooltipStyle === TTooltip.Style.Vureruviz)
        return name === null ? _top.iconColor : baseTheme.color[name] // qmllint disable unqualified
    }

    signal toolbarClicked()

    color: "transparent"
    Layout.preferredWidth: 58
    Layout.preferredHeight: SpareElements.toolbarHeight(_top.iconText)
    implicitWidth: 58
    implicitHeight: SpareElements.toolbarHeight(_top.iconText)

    Rectangle {
        id: _background
        objectName: "background"
        anchors.centerIn: parent
        width: 34
        height: _top.height
        radius: baseTheme.mediumRadius // qmllint disable unqualified
        color: _top.currentView || _area.containsMouse || _top.showBackground
               ? baseTheme.color.base10o04 : "transparent" // qmllint disable unqualified

        Column {
            anchors.centerIn: parent
            spacing: 4

            WIconImage {
                id: _icon
                objectName: "icon"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 18
                height: 18
                sourceSize.width: 18
                sourceSize.height: 18
                color: _top.shownColor
            }

            TLabel {
                objectName: "caption"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: _top.iconText !== ""
                text: _top.iconText
                font.weight: 600
                color: _top.shownColor
            }
        }
    }

    Rectangle {
        objectName: "marker"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 2
        height: 16
        radius: baseTheme.largeRadius // qmllint disable unqualified
        visible: _top.currentView
        color: _top.shownColor
    }

    WIconImage {
        id: _pointer
        objectName: "pointer"
        anchors.right: _background.left
        anchors.verticalCenter: _tooltip.verticalCenter
        height: 8
        width: 8
        visible: _tooltip.visible
        source: baseTheme.icon.triangle // qmllint disable unqualified
        color: _tooltip.color
    }

    TTooltip {
        id: _tooltip
        objectName: "tooltip"
        mode: TTooltip.Mode.SingleLine
        style: _top.tooltipStyle
        anchors.right: _pointer.left
        anchors.rightMargin: -1
        anchors.verticalCenter: _top.verticalCenter
        visible: _area.containsMouse
    }

    MouseArea {
        id: _area
        objectName: "area"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: _top.toolbarClicked()
    }
}
