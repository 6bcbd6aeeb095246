import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI

// The library's push button: an optional tinted icon and an optional text on
// a flat rectangle, coloured by a WButtonStyle.
T.AbstractButton {
    id: _top

    enum Type {
        Primary,
        Secondary,
        Tertiary,
        Duotone,
        Warning,
        Destructive
    }

    enum Size {
        Default,
        Compact
    }

    property int type: WButton.Type.Primary
    property int size: WButton.Size.Default
    property string iconSource: ""
    property bool showText: text !== ""
    property int iconSize: 16
    property int iconWidth: iconSize
    property int iconHeight: iconSize
    property int contentSpacing: 8
    property int layoutDirection: Qt.LeftToRight
    property bool selected: false
    property bool fillWidth: false
    property WButtonStyle style: _state.typeStyle
    property Component tooltip: null

    readonly property bool compact: size === WButton.Size.Compact
    readonly property alias iconImage: _icon
    readonly property alias label: _label
    readonly property alias backgroundRect: _background

    QtObject {
        id: _state

        readonly property WButtonStyle typeStyle: {
            switch (_top.type) {
            case WButton.Type.Secondary: return WButtonStyles.secondary
            case WButton.Type.Tertiary: return WButtonStyles.tertiary
            case WButton.Type.Duotone: return WButtonStyles.duotone
            case WButton.Type.Warning: return WButtonStyles.warning
            case WButton.Type.Destructive: return WButtonStyles.destructive
            default: return WButtonStyles.primary
            }
        }

        // A caller's set that is gone falls back to the set of the type.
        readonly property WButtonStyle style: _top.style ? _top.style : typeStyle

        // First match wins: disabled, hovered, selected, normal.
        function pick(normal, hovered, selected, disabled) {
            if (!_top.enabled)
                return disabled
            if (_top.hovered && _top.hoverEnabled)
                return hovered
            if (_top.selected)
                return selected
            return normal
        }

        readonly property color backgroundColor: pick(style.backgroundColor, style.backgroundColorHovered,
                                                      style.backgroundColorSelected, style.backgroundColorDisabled)
        readonly property color iconColor: pick(style.iconColor, style.iconColorHovered,
                                                style.iconColorSelected, style.iconColorDisabled)
        readonly property color labelColor: pick(style.labelColor, style.labelColorHovered,
                                                 style.labelColorSelected, style.labelColorDisabled)
    }

    hoverEnabled: true
    implicitHeight: compact ? 28 : 48
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: compact ? 8 : 16
    rightPadding: compact ? 8 : 16
    topPadding: 0
    bottomPadding: 0

    // Built with the control, not deferred: the button refers to its parts by id.
    background: Rectangle { // qmllint disable deferred-property-id
        id: _background
        radius: _top.compact ? 4 : 0
        color: _state.backgroundColor
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: _row.implicitWidth
        implicitHeight: _row.implicitHeight

        RowLayout {
            id: _row
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            width: _top.fillWidth ? parent.width : implicitWidth
            spacing: _top.contentSpacing
            layoutDirection: _top.layoutDirection

            WIconImage {
                id: _icon
                visible: _top.iconSource !== ""
                source: _top.iconSource
                color: _state.iconColor
                sourceSize.width: _top.iconWidth * 2
                sourceSize.height: _top.iconHeight * 2
                Layout.preferredWidth: _top.iconWidth
                Layout.preferredHeight: _top.iconHeight
                Layout.alignment: Qt.AlignVCenter
            }

            WLabel {
                id: _label
                visible: _top.showText
                type: WLabel.Type.Title
                text: _top.text
                color: _state.labelColor
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
                Layout.fillWidth: _top.fillWidth
            }
        }
    }

    Loader {
        anchors.fill: parent
        z: 1
        active: _top.tooltip !== null
        sourceComponent: _top.tooltip
    }
}
