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

    Caption { text: "Typed labels: normal, hovered, disabled" }
    ColumnLayout {
        spacing: 4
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
            delegate: Row {
                id: _typeRow
                required property var modelData
                spacing: 6
                Repeater {
                    model: ["", "hovered", "disabled"]
                    delegate: Rectangle {
                        id: _cell
                        required property string modelData
                        required property int index
                        width: _cell.index === 0 ? 220 : 110
                        height: 24
                        radius: 4
                        color: _typeRow.modelData.type === TLabel.Type.Vureruviz ? "#A6FF00" : "#242424"
                        TLabel {
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: _cell.index === 0 ? _typeRow.modelData.name : _cell.modelData
                            type: _typeRow.modelData.type
                            hovered: _cell.index === 1
                            enabled: _cell.index !== 2
                        }
                    }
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
            TLabel {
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

    Caption { text: "Shader items: darken, split view, clone, mask, circular crop" }
    Row {
        spacing: 10

        component Picture: Rectangle {
            width: 96
            height: 68
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "#1E4E79" }
                GradientStop { position: 0.6; color: "#E39B4B" }
                GradientStop { position: 1; color: "#F6E7C1" }
            }
            Rectangle {
                x: 54
                y: 10
                width: 22
                height: 22
                radius: 11
                color: "#FFF3B0"
            }
            Rectangle {
                y: 46
                width: parent.width
                height: 22
                color: "#2F4F2F"
            }
        }

        // Darkened outside the middle, as the crop view does.
        Picture {
            TDarkenShader {
                amount: 0.5
                exclude: Qt.rect(0.2, 0.2, 0.6, 0.6)
            }
        }

        // A grey "before" left of the divider over the coloured "after".
        Picture {
            id: _after
            Rectangle {
                id: _before
                anchors.fill: parent
                color: "#6E6E6E"
                visible: false
            }
            TSplitViewShader {
                source: ShaderEffectSource { sourceItem: _before; hideSource: true }
                dividerValueX: 0.4
            }
            Rectangle {
                x: Math.round(_after.width * 0.4)
                width: 1
                height: _after.height
                color: "white"
            }
        }

        Item {
            width: 96
            height: 68
            Picture { id: _original; visible: false }
            TCloneShader {
                anchors.fill: parent
                source: ShaderEffectSource { sourceItem: _original; hideSource: true }
            }
        }

        // Top corners rounded by a mask.
        Item {
            width: 96
            height: 68
            Picture { id: _masked; visible: false }
            TRoundedRectangle {
                id: _maskShape
                anchors.fill: parent
                radius: 12
                bottomLeftRounded: false
                bottomRightRounded: false
                color: "black"
                visible: false
            }
            TMaskShader {
                anchors.fill: parent
                source: ShaderEffectSource { sourceItem: _masked; hideSource: true }
                mask: ShaderEffectSource { sourceItem: _maskShape; hideSource: true }
            }
        }

        Item {
            width: 96
            height: 68
            Picture { id: _round; visible: false }
            TCircularShader {
                anchors.fill: parent
                source: ShaderEffectSource { sourceItem: _round; hideSource: true }
                imageWidth: 96
                imageHeight: 68
            }
        }
    }
}
