import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The one-line numeric entry box: an optional label with a hover tip, the
// number right-aligned, then a unit text or the pixel/inch/centimetre
// selector. It never writes `value`: it emits the committed text and the
// chosen unit, and the view that owns them feeds them back. Numbers are read
// as the library's number fields read them: "." as the decimal point and no
// group separators, whatever the system locale.
Rectangle {
    id: _top

    required property real value
    required property real minValue
    required property real maxValue
    property int decimals: 0
    property string units: ""
    property bool showUnitSelector: NumericField.isSelectorUnit(units)
    property int resolutionUnit: NumericField.Pixels
    property string label: ""
    property string tooltip: ""
    property int tooltipWidth: 60
    property bool highlight: false
    // The component's own switch: handed to the label and the field.
    property bool enabled: true
    property bool disableField: false
    property IntValidator intValidator: IntValidator {
        locale: "C"
        bottom: NumericField.integerBound(_top.minValue)
        top: NumericField.integerBound(_top.maxValue)
    }
    property DoubleValidator realValidator: DoubleValidator {
        locale: "C"
        bottom: _top.minValue
        top: NumericField.realTop(_top.maxValue, _top.decimals)
        decimals: _top.decimals
        notation: DoubleValidator.StandardNotation
    }
    readonly property alias textField: _field

    signal editingFinished(text: string)
    signal increment()
    signal decrement()
    signal updateResolutionUnit(unit: int)

    function selectAll() {
        _field.forceActiveFocus()
        _field.selectAll()
    }

    implicitWidth: _row.implicitWidth + 12
    implicitHeight: 32
    radius: 4
    color: enabled ? BrisaStyle.color.almostBlack : BrisaStyle.color.darkerGray
    border.width: highlight || !_field.acceptableInput ? 1 : 0
    border.color: !_field.acceptableInput ? BrisaStyle.color.primeRed
                                          : (enabled ? BrisaStyle.color.primeBlue : "transparent")

    onActiveFocusChanged: {
        if (activeFocus && !_field.activeFocus)
            Qt.callLater(_field.forceActiveFocus)
    }
    onResolutionUnitChanged: _selector.currentIndex = _top.resolutionUnit - 1

    QtObject {
        id: _private

        // The text when the field got the focus: what Escape goes back to,
        // and what a text left by a focus loss is compared with. A commit by
        // Return moves it to the committed text, so the focus loss that
        // follows does not commit it again.
        property string focusInText: ""
        // The text before the last change, for refusing a change.
        property string acceptedText: ""

        function commit(text: string) {
            _top.editingFinished(text)
        }

        // Leaves the field for the window's focus scope.
        function leave() {
            _field.focus = false
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }

    // Return, Enter, Escape, Up and Down reach this before the field's own
    // key handling.
    Item {
        id: _keys
        Keys.onPressed: function(event) {
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
                event.accepted = true
                if (NumericField.isValidText(_field.text, _top.minValue, _top.maxValue))
                    _private.commit(_field.text)
                else
                    _field.text = NumericField.shownText(_top.value, _top.decimals)
                _private.focusInText = _field.text
                _private.leave()
                break
            case Qt.Key_Escape:
                event.accepted = true
                _field.text = _private.focusInText
                _private.leave()
                break
            case Qt.Key_Up:
                event.accepted = true
                _top.increment()
                break
            case Qt.Key_Down:
                event.accepted = true
                _top.decrement()
                break
            }
        }
    }

    RowLayout {
        id: _row
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        spacing: _top.units === "%" ? 0 : 4

        TLabel {
            id: _label
            objectName: "label"
            text: _top.label
            visible: _top.label !== ""
            enabled: _top.enabled
            font.weight: 600
            font.pointSize: baseTheme.pointSize(11) // qmllint disable unqualified
            color: baseTheme.color.base30 // qmllint disable unqualified

            MouseArea {
                id: _labelHover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
            TTooltip {
                objectName: "labelTip"
                text: _top.tooltip
                width: _top.tooltipWidth
                height: 30
                anchors.bottom: parent.top
                anchors.bottomMargin: 5
                anchors.horizontalCenter: parent.horizontalCenter
                visible: _labelHover.containsMouse && _top.tooltip !== ""
            }
        }

        WTextField {
            id: _field
            objectName: "field"

            readonly property real currentValue: NumericField.currentValue(_top.value, _top.decimals)
            property string oldValue: ""
            readonly property bool customAcceptableInput: NumericField.isCustomAcceptable(text, _top.minValue, _top.maxValue)

            type: WTextField.Type.Text
            background: Item {}
            horizontalAlignment: TextInput.AlignRight
            validator: _top.decimals === 0 ? _top.intValidator : _top.realValidator
            enabled: _top.enabled
            readOnly: !_top.enabled || _top.disableField
            selectAllOnFocus: true
            resetOnError: false
            color: enabled && !readOnly ? BrisaStyle.color.almostWhite : BrisaStyle.color.lightGray
            Keys.forwardTo: [_keys]
            Layout.fillWidth: true
            Layout.fillHeight: true

            onCurrentValueChanged: text = NumericField.shownText(_top.value, _top.decimals)
            onTextChanged: {
                if (NumericField.bringsGroupSeparator(text)) {
                    text = NumericField.bringsGroupSeparator(_private.acceptedText) ? "" : _private.acceptedText
                    return
                }
                _private.acceptedText = text
                if (text !== "" && acceptableInput)
                    oldValue = text
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    oldValue = text
                    _private.focusInText = text
                    return
                }
                if (!NumericField.isValidText(text, _top.minValue, _top.maxValue))
                    text = oldValue
                else if (text !== _private.focusInText)
                    _private.commit(text)
                if (acceptableInput)
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
            Component.onCompleted: text = NumericField.shownText(_top.value, _top.decimals)
        }

        WComboBox {
            id: _selector
            objectName: "unitSelector"
            visible: _top.showUnitSelector
            model: NumericField.unitRows
            leftPadding: 0
            rightPadding: 0
            spacing: 4
            textAlignment: Qt.AlignHCenter
            textElide: Text.ElideNone
            currentIndex: _top.resolutionUnit - 1
            Layout.preferredWidth: 36
            Layout.preferredHeight: 28
            onActivated: function(index) {
                if (index + 1 !== _top.resolutionUnit)
                    _top.updateResolutionUnit(index + 1)
            }
        }

        WLabel {
            objectName: "unitText"
            type: WLabel.Type.Label
            color: BrisaStyle.color.textSecondary
            text: _top.units
            visible: _top.units !== "" && !_top.showUnitSelector
            wrapMode: Text.NoWrap
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
