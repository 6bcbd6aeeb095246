import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI

// A button with a main text, a smaller secondary text, a trailing icon and a
// slot for a caller's component (a small display such as a time estimate).
Button {
    id: _top

    property WButtonStyle style: WButtonStyles.primary
    property int size: WButton.Size.Default
    property int contentSpacing: 8
    property int layoutDirection: Qt.LeftToRight
    property bool singleRow: false
    property bool selected: false
    property bool fillWidth: false
    property string secondaryText: ""
    property Component secondaryComponent: Item {}
    property string iconSource: ""
    property int iconSize: 16
    property int iconWidth: iconSize
    property int iconHeight: iconSize
    // The main text and the icon never take the selected colours.
    property color iconColor: !enabled ? style.iconColorDisabled
                                       : hovered ? style.iconColorHovered : style.iconColor

    readonly property bool compact: size === WButton.Size.Compact

    QtObject {
        id: _state

        readonly property color mainTextColor: !_top.enabled ? _top.style.labelColorDisabled
                                              : _top.hovered ? _top.style.labelColorHovered
                                                             : _top.style.labelColor
        readonly property color secondaryTextColor: !_top.enabled ? _top.style.labelColorDisabled
                                                   : _top.hovered ? _top.style.labelColorHovered
                                                   : _top.selected ? _top.style.labelColorSelected
                                                                   : _top.style.labelColor
        readonly property bool stacked: !_top.singleRow && (_top.text !== "" || _top.secondaryText !== "")
        readonly property bool slotAtBottom: _top.secondaryText !== "" && !_top.singleRow
    }

    hoverEnabled: true
    implicitHeight: compact ? 28 : 48
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    leftPadding: compact ? 8 : 16
    rightPadding: compact ? 8 : 16

    // The space bar never presses the button; only the pointer does.
    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }

    background: Rectangle {
        radius: _top.compact ? 4 : 0
        color: !_top.enabled ? _top.style.backgroundColorDisabled
             : _top.hovered ? _top.style.backgroundColorHovered
             : _top.selected ? _top.style.backgroundColorSelected
                             : _top.style.backgroundColor
    }

    // Built with the control, not deferred: the button refers to its parts by id.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: _row.implicitWidth
        implicitHeight: _row.implicitHeight

        RowLayout {
            id: _row
            x: 0
            y: 0
            height: parent.height
            width: _top.fillWidth ? parent.width : implicitWidth
            spacing: _top.contentSpacing
            layoutDirection: _top.layoutDirection

            Loader {
                sourceComponent: _top.secondaryComponent
                Layout.alignment: _state.slotAtBottom ? Qt.AlignBottom : Qt.AlignVCenter
                Layout.bottomMargin: _state.slotAtBottom ? 10 : 0
            }

            Item {
                visible: _top.fillWidth
                Layout.fillWidth: true
            }

            ColumnLayout {
                visible: _state.stacked
                spacing: 0
                Layout.alignment: Qt.AlignVCenter

                WLabel {
                    visible: _top.secondaryText !== ""
                    text: _top.secondaryText
                    type: WLabel.Type.Label
                    font.letterSpacing: 1
                    font.italic: false
                    opacity: 0.8
                    wrapMode: Text.NoWrap
                    color: _state.secondaryTextColor
                }

                WLabel {
                    visible: _top.text !== ""
                    text: _top.text
                    type: _top.enabled ? WLabel.Type.Title : WLabel.Type.Body
                    font.weight: 600
                    wrapMode: Text.NoWrap
                    color: _state.mainTextColor
                }
            }

            WLabel {
                visible: _top.singleRow && _top.secondaryText !== ""
                text: _top.secondaryText
                type: WLabel.Type.Label
                font.letterSpacing: 1
                font.italic: false
                opacity: 0.8
                wrapMode: Text.NoWrap
                color: _state.secondaryTextColor
                Layout.alignment: Qt.AlignVCenter
            }

            WLabel {
                visible: _top.singleRow && _top.text !== ""
                text: _top.text
                type: _top.enabled ? WLabel.Type.Title : WLabel.Type.Body
                font.weight: 600
                wrapMode: Text.NoWrap
                color: _state.mainTextColor
                Layout.alignment: Qt.AlignVCenter
            }

            WIconImage {
                visible: _top.iconSource !== ""
                source: _top.iconSource
                color: _top.iconColor
                sourceSize.width: _top.iconWidth * 2
                sourceSize.height: _top.iconHeight * 2
                Layout.preferredWidth: _top.iconWidth
                Layout.preferredHeight: _top.iconHeight
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }
}
