import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// Typed labels, tooltips, rounded rectangles, the blocking overlay, the close
// button and the spacer.
ColumnLayout {
    id: _section
    spacing: 16

    component Caption: WLabel {
        type: WLabel.Type.Title
        color: BrisaStyle.color.textSecondary
    }

    Caption { text: "Typed labels (normal, hovered, disabled)" }
    GridLayout {
        columns: 3
        columnSpacing: 16
        rowSpacing: 6
        Repeater {
            model: [
                { name: "Vureruviz", type: TLabel.Type.Vureruviz },
                { name: "BadgeText", type: TLabel.Type.BadgeText },
                { name: "Base", type: TLabel.Type.Base },
                { name: "Control", type: TLabel.Type.Control },
                { name: "ControlButton", type: TLabel.Type.ControlButton },
                { name: "EnhancementHeader", type: TLabel.Type.EnhancementHeader },
                { name: "LoginText", type: TLabel.Type.LoginText },
                { name: "PreferencesControl", type: TLabel.Type.PreferencesControl },
                { name: "RightPanelHeader", type: TLabel.Type.RightPanelHeader }
            ]
            delegate: Rectangle {
                id: _cell
                required property var modelData
                required property int index
                Layout.preferredWidth: 160
                Layout.preferredHeight: 24
                color: _cell.modelData.type === TLabel.Type.Vureruviz ? "#A6FF00" : "#242424"
                radius: 4
                TLabel {
                    anchors.fill: parent
                    anchors.leftMargin: 6
                    anchors.rightMargin: 6
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: _cell.modelData.name + " " + (_cell.index % 3 === 1 ? "hover" : _cell.index % 3 === 2 ? "off" : "")
                    type: _cell.modelData.type
                    hovered: _cell.index % 3 === 1
                    enabled: _cell.index % 3 !== 2
                }
            }
        }
    }

    Caption { text: "Tooltips: dark, primary, Vureruviz; one line and wrapped" }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [TTooltip.Style.Dark, TTooltip.Style.Primary, TTooltip.Style.Vureruviz]
            delegate: Item {
                id: _single
                required property int modelData
                width: _singleTip.width
                height: _singleTip.height
                TTooltip {
                    id: _singleTip
                    anchors.margins: 0
                    visible: true
                    mode: TTooltip.Mode.SingleLine
                    style: _single.modelData
                    text: "Single line"
                }
            }
        }
    }
    Item {
        Layout.preferredWidth: 270
        Layout.preferredHeight: _multiTip.height
        TTooltip {
            id: _multiTip
            anchors.margins: 0
            visible: true
            text: "A tooltip that explains a control in more words than fit on one line, so its text wraps."
        }
    }

    Caption { text: "Rounded rectangles: all, none, top, one corner, border, translucent" }
    Row {
        spacing: 10
        Repeater {
            model: [
                { flags: [true, true, true, true], border: 0, colour: "#4198FF" },
                { flags: [false, false, false, false], border: 0, colour: "#4198FF" },
                { flags: [true, true, false, false], border: 0, colour: "#4198FF" },
                { flags: [false, true, false, false], border: 0, colour: "#4198FF" },
                { flags: [true, false, false, true], border: 2, colour: "#2D2F34" },
                { flags: [true, true, false, false], border: 0, colour: "#80A6FF00" }
            ]
            delegate: TRoundedRectangle {
                required property var modelData
                width: 64
                height: 44
                radius: 12
                color: modelData.colour
                border.width: modelData.border
                border.color: "#A3C8FF"
                topLeftRounded: modelData.flags[0]
                topRightRounded: modelData.flags[1]
                bottomLeftRounded: modelData.flags[2]
                bottomRightRounded: modelData.flags[3]
            }
        }
    }

    Caption { text: "Blocking overlay over a panel; close button; spacers" }
    Row {
        spacing: 16
        Rectangle {
            width: 160
            height: 80
            color: "#2D2F34"
            radius: 8
            WLabel {
                anchors.centerIn: parent
                text: "Behind the overlay"
            }
            TBlockingOverlay {}
        }
        TRoundedRectangle {
            width: 160
            height: 80
            radius: 8
            color: "#282828"
            TCloseButton {}
            TLabel {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.margins: 12
                text: "Notice"
            }
        }
        ColumnLayout {
            width: 160
            spacing: 8
            WLabel { text: "Above" }
            Spacer {}
            WLabel { text: "Between" }
            Spacer {}
            WLabel { text: "Below" }
        }
    }
}
