import QtQuick
import QtQuick.Dialogs
import QtQuick.Layouts
import BrisaUI
import pictora

// One colour, typed as six hexadecimal digits or chosen in the platform's
// colour dialog, and a separate opacity in percent. Views follow the change
// notifications of `value` and `alpha`.
RowLayout {
    id: _top

    property color value: "#000000"
    property color defaultValue: "#000000"
    property real alpha: 1
    property real defaultAlpha: 1
    // The picker's own switch: handed to the two fields.
    property bool enabled: true

    spacing: 0

    onValueChanged: _private.showValue()
    onAlphaChanged: {
        if (_top.enabled)
            _private.shownPercent = ColorPicker.percent(_top.alpha)
    }
    Component.onCompleted: {
        _top.value = "#" + ColorPicker.hexDigits(_top.defaultValue)
        _private.showValue()
        _top.alpha = _top.defaultAlpha
        _private.shownPercent = ColorPicker.percent(_top.alpha)
    }

    QtObject {
        id: _private

        // The number the opacity field shows.
        property int shownPercent: 0
        // The hex field's text when it got the focus.
        property string focusInText: ""

        function showValue() {
            _hex.text = ColorPicker.hexDigits(_top.value)
            _dialog.selectedColor = _top.value
        }
    }

    Rectangle {
        objectName: "hexBox"
        color: BrisaStyle.color.black
        radius: 4
        Layout.preferredWidth: 102
        Layout.preferredHeight: 32

        Row {
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            TRoundedRectangle {
                objectName: "swatch"
                width: 24
                height: 24
                radius: 2
                color: _top.value
                anchors.verticalCenter: parent.verticalCenter

                MouseArea {
                    objectName: "swatchArea"
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _dialog.open()
                }
            }

            WTextField {
                id: _hex
                objectName: "hexField"
                type: WTextField.Type.Text
                width: 58
                height: 24
                leftPadding: 0
                rightPadding: 0
                backgroundColor: BrisaStyle.color.black
                enabled: _top.enabled
                selectAllOnFocus: true
                resetOnError: true
                validator: RegularExpressionValidator {
                    regularExpression: /#?[0-9A-Fa-f]{6}/
                }
                anchors.verticalCenter: parent.verticalCenter

                onActiveFocusChanged: {
                    if (activeFocus) {
                        _private.focusInText = text
                        return
                    }
                    // An incomplete text has gone back to the focus-in text.
                    if (ColorPicker.isCompleteHex(text) && text !== _private.focusInText) {
                        _top.value = ColorPicker.colorText(text)
                        text = ColorPicker.hexDigits(_top.value)
                    }
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }
    }

    Rectangle {
        objectName: "separator"
        color: BrisaStyle.color.almostBlack
        z: 1
        Layout.preferredWidth: 1
        Layout.fillHeight: true
        Layout.leftMargin: -24
    }

    TLabelledTextField {
        id: _opacity
        objectName: "opacityField"
        value: _private.shownPercent
        minValue: 0
        maxValue: 100
        decimals: 0
        enabled: _top.enabled
        color: BrisaStyle.color.black
        Layout.preferredWidth: 46
        Layout.preferredHeight: 32
        Layout.leftMargin: -28

        onEditingFinished: function(text) {
            _top.alpha = ColorPicker.alphaOfText(text)
        }
        onIncrement: _top.alpha = ColorPicker.stepAlpha(_top.alpha, true)
        onDecrement: _top.alpha = ColorPicker.stepAlpha(_top.alpha, false)
    }

    // Room in the opacity field for the sign drawn over its right end.
    Binding {
        target: _opacity.textField
        property: "rightPadding"
        value: 12
    }

    WLabel {
        objectName: "percentSign"
        text: "%"
        wrapMode: Text.NoWrap
        color: BrisaStyle.color.textSecondary
        Layout.preferredWidth: 0
        Layout.leftMargin: -16
    }

    ColorDialog {
        id: _dialog
        objectName: "colorDialog"
        onAccepted: _top.value = selectedColor
    }
}
