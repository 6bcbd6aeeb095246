pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI
import "ControlLogic.js" as Logic

// A dark value box for a number entered in one of several units: drag across
// the box, type, or double-click the label for the default. Choosing a unit
// only reports it; the owner converts the value and sets `units`.
Rectangle {
    id: _top

    enum Layout {
        Default,
        Horizontal
    }

    property alias text: _label.text
    // Layout.Default (0) or Layout.Horizontal (1); the attached Layout of the
    // row layouts shadows the enum's name inside this file.
    property int layout: 0
    property bool showTextField: true
    property bool allowHoverSlider: true
    property int decimals: 0
    property var selectionModel: [{}]
    property string units: ""
    property var validator: decimals === 0 ? _intValidator : _realValidator
    property string iconSource: BrisaStyle.icon.helpQuestion
    property string textIconSource: ""
    property alias value: _slider.value
    property alias defaultValue: _slider.defaultValue
    property alias from: _slider.from
    property alias to: _slider.to
    property alias stepSize: _slider.stepSize
    property alias gradient: _slider.gradient
    property alias autoValue: _slider.autoValue
    property alias snapMode: _slider.snapMode
    property alias spanFromMiddle: _slider.spanFromMiddle
    property alias isEditing: _private.isEditing
    readonly property bool pressed: _drag.pressed
    readonly property alias slider: _slider
    readonly property alias label: _label
    readonly property alias textField: _field
    property alias tooltip: _label.tooltip

    signal moved()
    signal editingFinished()
    signal unitsUpdated(var unit)

    function gradientColorAt(t: real): color {
        const stops = []
        if (gradient) {
            for (let i = 0; i < gradient.stops.length; ++i)
                stops.push({ position: gradient.stops[i].position, color: gradient.stops[i].color })
        }
        const c = Logic.gradientColorAt(stops, t)
        return c ? Qt.rgba(c.r, c.g, c.b, c.a) : BrisaStyle.color.white
    }

    implicitWidth: 218
    implicitHeight: 36
    color: WGridOptionStyles.dark.backgroundColor
    radius: 4

    states: State {
        name: "horizontal"
        when: _top.layout === 1
        PropertyChanges {
            _top.implicitHeight: 32
        }
    }

    IntValidator {
        id: _intValidator
        locale: "C"
        bottom: Math.min(_top.from, _top.to)
        top: Math.max(_top.from, _top.to)
    }
    DoubleValidator {
        id: _realValidator
        locale: "C"
        bottom: Math.min(_top.from, _top.to)
        top: Math.max(_top.from, _top.to)
        decimals: _top.decimals
        notation: DoubleValidator.StandardNotation
    }

    QtObject {
        id: _private
        property bool isEditing: false
        property string rawText: ""
        property real pressX: 0
        property real startValue: 0
        readonly property real normalizedValue: _slider.value / (_slider.to - _slider.from + 1)

        function format(v: real): string {
            return Logic.formatFixed(v, _top.decimals)
        }
    }

    // The value's range and step without a drawn slider.
    T.Slider {
        id: _slider
        property real defaultValue: -Infinity
        property real autoValue: -Infinity
        property bool spanFromMiddle: false
        property Gradient gradient: null
        visible: false
        from: 0
        to: 100
        stepSize: 1 / Math.pow(10, _top.decimals)
        // Without a default of its own the value it starts with is the default.
        Component.onCompleted: {
            if (defaultValue === -Infinity)
                defaultValue = value
        }
        onValueChanged: {
            if (!_private.isEditing)
                _field.text = _private.format(value)
        }
    }

    RowLayout {
        anchors.fill: parent

        WLabel {
            id: _label
            type: WLabel.Type.Body
            color: BrisaStyle.color.lightGray
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.NoWrap
            Layout.preferredHeight: 32
            visible: text !== ""

            MouseArea {
                anchors.fill: parent
                onDoubleClicked: _top.value = _top.defaultValue
            }
        }

        Rectangle {
            id: _box
            objectName: "valueBox"
            color: "transparent"
            radius: 4
            Layout.fillWidth: true
            Layout.preferredHeight: 30

            MouseArea {
                id: _drag
                anchors.fill: parent
                hoverEnabled: _top.allowHoverSlider
                cursorShape: Qt.SizeHorCursor
                acceptedButtons: Qt.LeftButton
                onPressed: function(mouse) {
                    _private.pressX = mouse.x
                    _private.startValue = _top.value
                    if (_field.activeFocus) {
                        _field.focus = false
                        _private.isEditing = false
                    }
                }
                onPositionChanged: function(mouse) {
                    if (!pressed)
                        return
                    const candidate = Logic.dragValue(_private.startValue, _private.pressX, mouse.x, width,
                                                      _top.from, _top.to, _top.stepSize)
                    if (candidate !== _top.value) {
                        _top.value = candidate
                        _top.moved()
                    }
                }
                onReleased: _top.editingFinished()
                onCanceled: _top.editingFinished()
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                spacing: 0

                WIconImage {
                    objectName: "icon"
                    source: _top.iconSource
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    sourceSize.width: 24
                    sourceSize.height: 24
                    color: _top.gradientColorAt(_private.normalizedValue)
                    visible: _top.textIconSource === ""
                }
                WLabel {
                    type: WLabel.Type.Label
                    text: _top.textIconSource
                    color: BrisaStyle.color.lightGray
                    wrapMode: Text.NoWrap
                    Layout.leftMargin: 4
                    visible: _top.textIconSource !== ""
                }
                Item {
                    Layout.fillWidth: true
                }
                WTextField {
                    id: _field
                    Layout.fillWidth: true
                    visible: _top.showTextField
                    type: _top.decimals === 0 ? WTextField.Type.Integer : WTextField.Type.Real
                    validator: _top.validator
                    text: _private.format(_top.defaultValue)

                    onActiveFocusChanged: {
                        if (activeFocus) {
                            _private.isEditing = true
                            _private.rawText = _private.format(_top.value)
                            text = _private.rawText
                            selectAll()
                        } else {
                            _private.isEditing = false
                        }
                    }
                    onTextChanged: {
                        if (_private.isEditing)
                            _private.rawText = text
                    }
                    onEditingFinished: {
                        _private.isEditing = false
                        const number = Logic.readNumber(_private.rawText)
                        if (!isNaN(number)) {
                            _top.value = number
                            text = _private.format(_top.value)
                        }
                        _top.editingFinished()
                    }
                }
                WLabel {
                    objectName: "units"
                    text: _top.units
                    color: BrisaStyle.color.textSecondary
                    font.pixelSize: 10
                    font.weight: 400
                    lineHeight: 12
                    wrapMode: Text.NoWrap
                    Layout.rightMargin: -2
                }
                WIconImage {
                    id: _opener
                    objectName: "opener"
                    source: BrisaStyle.icon.arrowDown
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 10
                    Layout.leftMargin: 12
                    Layout.rightMargin: 12
                    sourceSize.width: 20
                    sourceSize.height: 20

                    MouseArea {
                        anchors.fill: parent
                        onClicked: _popup.open()
                    }

                    Popup {
                        id: _popup
                        objectName: "unitPopup"
                        y: _opener.height
                        width: 50
                        height: 32 * _top.selectionModel.length
                        padding: 0
                        modal: false
                        focus: true
                        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

                        contentItem: Column {
                            spacing: 0
                            Repeater {
                                model: _top.selectionModel
                                delegate: WButton {
                                    required property var modelData
                                    width: 50
                                    implicitHeight: 32
                                    text: modelData.text ?? ""
                                    type: WButton.Type.Tertiary
                                    label.font.pixelSize: 10
                                    style: _unitStyle
                                    onClicked: {
                                        _top.unitsUpdated(modelData.value)
                                        _popup.close()
                                    }
                                }
                            }
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }

    WButtonStyle {
        id: _unitStyle
        backgroundColor: BrisaStyle.color.darkestGray
        backgroundColorHovered: BrisaStyle.color.black
        backgroundColorSelected: BrisaStyle.color.darkGray
        backgroundColorDisabled: BrisaStyle.color.lightGray
        iconColor: BrisaStyle.color.textLight
        iconColorHovered: BrisaStyle.color.textHoverLight
        iconColorSelected: BrisaStyle.color.textLight
        iconColorDisabled: BrisaStyle.color.textDisabled
        labelColor: BrisaStyle.color.textLight
        labelColorHovered: BrisaStyle.color.textHoverLight
        labelColorSelected: BrisaStyle.color.textLight
        labelColorDisabled: BrisaStyle.color.textDisabled
    }
}
