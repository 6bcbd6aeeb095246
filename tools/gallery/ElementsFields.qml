import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The icon toggle, key caps, the reset link, the combo box with its edit
// button, the Vureruviz list select, the numeric fields and the colour picker.
ColumnLayout {
    id: _section
    spacing: 16
    // As high as its rows: the page's row is as high as its tallest section.
    Layout.fillHeight: false

    component Caption: WLabel {
        type: WLabel.Type.Title
        color: BrisaStyle.color.textSecondary
    }

    Caption { text: "Icon toggle: second of three selected" }
    TToggleIcon {
        icons: [BrisaStyle.icon.check, BrisaStyle.icon.stars, BrisaStyle.icon.moon]
        Component.onCompleted: setValue(1)
    }

    Caption { text: "Key caps: macOS names, other platforms' names, zoom in" }
    ColumnLayout {
        spacing: 8
        HotkeyDisplay { hotkey: ["⇧", "⌘", "A"] }
        HotkeyDisplay { hotkey: ["Ctrl", "Shift", "A"] }
        HotkeyDisplay { hotkey: ["Ctrl", "+"] }
    }

    Caption { text: "Reset link: already at Vureruviz values, then changed" }
    RowLayout {
        spacing: 24
        APResetButton {
            areAllSettingsAlreadyAutoPilot: true
            Layout.preferredWidth: 80
        }
        APResetButton {
            areAllSettingsAlreadyAutoPilot: false
            Layout.preferredWidth: 80
        }
    }

    Caption { text: "Combo box with an edit button" }
    EditButtonComboBox {
        Layout.preferredWidth: 260
        Layout.fillWidth: false
        comboBox: Component {
            WComboBox {
                model: [{ text: "Subject", value: 0 }, { text: "Faces", value: 1 }, { text: "Text", value: 2 }]
                topRightRadius: 0
                bottomRightRadius: 0
            }
        }
    }

    Caption { text: "List select: recommended row selected; values; two columns" }
    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        TListSelect {
            model: [
                { text: "Standard", value: "std" },
                { text: "High fidelity", value: "hifi" },
                { text: "Low resolution", value: "low" }
            ]
            autoValue: "std"
            Layout.preferredWidth: 160
            Layout.alignment: Qt.AlignTop
        }
        TListSelect {
            model: [
                { text: "Standard", value: "std" },
                { text: "High fidelity", value: "hifi" },
                { text: "Low resolution", value: "low" }
            ]
            autoValue: "std"
            showValues: true
            Component.onCompleted: setValue("hifi")
            Layout.preferredWidth: 160
            Layout.alignment: Qt.AlignTop
        }
        TListSelect {
            model: [
                { text: "2x", value: 2 }, { text: "4x", value: 4 },
                { text: "6x", value: 6 }, { text: "8x", value: 8 }
            ]
            columns: 2
            Layout.preferredWidth: 160
            Layout.alignment: Qt.AlignTop
        }
    }

    Caption { text: "Numeric fields: unit text, unit selector, highlighted, refused, disabled" }
    GridLayout {
        columns: 3
        columnSpacing: 8
        rowSpacing: 8
        TLabelledTextField {
            value: 1.5
            minValue: 0
            maxValue: 10
            decimals: 2
            label: "Size"
            units: "px"
            Layout.preferredWidth: 150
        }
        TLabelledTextField {
            id: _resolution
            property real lengthValue: 2400
            property int unit: NumericField.Pixels
            value: lengthValue
            minValue: 0
            maxValue: 32000
            decimals: 2
            label: "W"
            units: "PX"
            resolutionUnit: unit
            onUpdateResolutionUnit: function(newUnit) {
                lengthValue = NumericField.convertLength(lengthValue, unit, newUnit, 300)
                unit = newUnit
            }
            onEditingFinished: function(text) { lengthValue = NumericField.readNumber(text) }
            Layout.preferredWidth: 150
        }
        TLabelledTextField {
            value: 90
            minValue: 0
            maxValue: 360
            decimals: 1
            label: "Angle"
            units: "°"
            highlight: true
            Layout.preferredWidth: 150
        }
        TLabelledTextField {
            value: 100
            minValue: 0
            maxValue: 3840
            label: "H"
            Layout.preferredWidth: 150
            Component.onCompleted: Qt.callLater(() => textField.text = "5000")
        }
        TLabelledTextField {
            value: 50
            minValue: 0
            maxValue: 100
            units: "%"
            enabled: false
            Layout.preferredWidth: 150
        }
        TScaleTextField {
            type: TScaleTextField.Type.Scale
            value: 2.5
            Layout.preferredWidth: 150
        }
    }

    Caption { text: "Text field; colour picker at 60 % and disabled" }
    RowLayout {
        spacing: 16
        TTextField {
            placeholderText: "Preset name"
            Layout.preferredWidth: 160
        }
        TColorPicker {
            defaultValue: "#4198FF"
            defaultAlpha: 0.6
        }
        TColorPicker {
            defaultValue: "#FF2156"
            enabled: false
        }
    }
}
