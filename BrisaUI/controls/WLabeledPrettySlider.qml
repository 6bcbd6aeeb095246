import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import BrisaUI
import "ControlLogic.js" as Logic

// The compact labelled value control: a label and a dark value box with an
// icon, a numeric field, the Vureruviz dot and a unit. The value follows a
// horizontal drag in the box, typing, the hover slider that opens below the
// icon, and a double click on the label (back to the default).
// Sliders are made by the hundred in the enhancement stack and few are ever
// typed into: the value is shown as plain text, and the number field is made
// in its place the first time the photographer edits it (a press on the
// value, or the focus reaching it by Tab). `textField` is null until then;
// `shownText` is the text shown either way.
Item {
    id: _top

    property alias text: _label.text
    property bool showTextField: true
    property int decimals: 0
    property string units: ""
    // The field's validator; unset, the field's own, over the range and decimals.
    property var validator: null
    // The field's Up and Down steps (number in, number out); unset, one unit
    // of the field's last digit.
    property var increment: null
    property var decrement: null
    property string iconSource: BrisaStyle.icon.helpQuestion
    property color iconColor: BrisaStyle.color.textSecondary
    property bool hoverSliderEnabled: true
    property bool createSpacerFromLabel: text !== ""
    property alias value: _slider.value
    property alias defaultValue: _slider.defaultValue
    property alias autoValue: _slider.autoValue
    property alias from: _slider.from
    property alias to: _slider.to
    property alias stepSize: _slider.stepSize
    property alias gradient: _slider.gradient
    property alias snapMode: _slider.snapMode
    property alias spanFromMiddle: _slider.spanFromMiddle
    property alias isEditing: _state.isEditing
    readonly property bool pressed: _drag.pressed
    readonly property color computedIconColor: gradientColorAt(_slider.normalizedValue)
    readonly property alias slider: _slider
    readonly property alias label: _label
    readonly property var textField: _editor.item
    readonly property string shownText: _top.textField ? _top.textField.text : _state.shownText
    property alias tooltip: _label.tooltip
    // The label's hover tip (rich text). It is made when the pointer first
    // reaches the label and sees the pointer on the next hover delivery.
    property string labelTip: ""
    readonly property Item labelTipItem: _state.labelTipItem

    signal moved()
    signal editingFinished()

    // Makes the number field in place of the shown text (once), without
    // focusing it, and returns it.
    function openEditor(): var {
        _editor.active = true
        // The shown text leaves the Tab chain once it no longer holds the focus.
        if (!_shown.activeFocus)
            _state.editorMade = true
        return _editor.item
    }

    // The photographer starts typing: the field takes the focus.
    function editValue() {
        _top.openEditor().forceActiveFocus()
        _state.editorMade = true
    }

    // Shows `text` as the value, whether or not the field is made.
    function showText(text: string) {
        _state.shownText = text
        if (_top.textField)
            _top.textField.text = text
    }

    function gradientColorAt(t: real): color {
        if (!_state.stops)
            return iconColor
        const c = Logic.gradientColorAt(_state.stops, t)
        return c ? Qt.rgba(c.r, c.g, c.b, c.a) : iconColor
    }

    function showHoverSlider() {
        const plane = _state.tooltipPlane
        if (_state.tipId >= 0 || !plane)
            return
        const p = _icon.mapToItem(plane, 0, 0)
        const x = p.x + _icon.width / 2 - 60
        const y = p.y + _icon.height + 8
        // A hover area of the popup's size lies beneath it, so the popup's
        // footprint counts as hovered even where the popup lets hover through.
        const area = _areaComponent.createObject(plane, { x: x, y: y, width: 120, height: 40 }) as MouseArea
        const view = _viewComponent.createObject(plane, {
            sliderValue: _top.value,
            sliderFrom: _top.from,
            sliderTo: _top.to,
            sliderStepSize: _top.stepSize,
            x: x,
            y: y
        }) as WHoverSliderView
        view.valueChanged.connect(function(newValue) {
            _top.value = newValue
            _top.moved()
        })
        view.editingFinished.connect(function() { _top.editingFinished() })
        view.mouseEntered.connect(function() { _state.overPopup = true })
        view.mouseExited.connect(function() { _state.overPopup = false })
        area.entered.connect(function() { _state.overArea = true })
        area.exited.connect(function() { _state.overArea = false })
        view.visible = true
        _state.tipId = 1
        _state.currentHoverArea = area
        _state.currentHoverSlider = view
    }

    function hideHoverSlider() {
        if (_state.tipId < 0)
            return
        // Both items are children of the plane, not of this control: they go
        // only when destroyed here.
        for (const item of [_state.currentHoverSlider, _state.currentHoverArea]) {
            if (item) {
                item.visible = false
                item.destroy()
            }
        }
        _state.tipId = -1
        _state.currentHoverSlider = null
        _state.currentHoverArea = null
        _state.overPopup = false
        _state.overArea = false
    }

    implicitWidth: 218
    implicitHeight: 32

    onVisibleChanged: {
        if (!visible)
            hideHoverSlider()
    }
    onEnabledChanged: {
        if (!enabled)
            hideHoverSlider()
    }
    // Until the value first changes after creation the field shows the default.
    Component.onCompleted: {
        _state.readStops()
        _state.completed = true
    }
    Component.onDestruction: hideHoverSlider()

    QtObject {
        id: _state
        property bool completed: false
        // The gradient's stops, copied when the gradient is set: a stop's
        // position and colour have no change signal to bind to.
        property var stops: null
        property bool isEditing: false
        property bool editorMade: false
        // What the value shows; until the value first changes after creation
        // the default.
        property string shownText: format(_top.defaultValue)
        property string rawText: ""
        property real pressX: 0
        property real startValue: 0
        readonly property Item tooltipPlane: BrisaStyle.tooltipPlane
        property int tipId: -1
        property Item currentHoverSlider: null
        property Item currentHoverArea: null
        property Item labelTipItem: null
        property bool overPopup: false
        property bool overArea: false
        readonly property bool mouseOverHoverSlider: overPopup || overArea
        readonly property bool overBox: _drag.containsMouse || _iconArea.containsMouse
        readonly property bool windowActive: _top.Window.active

        onIsEditingChanged: {
            if (isEditing) {
                _top.hideHoverSlider()
                _hideTimer.stop()
            } else if (_top.hoverSliderEnabled) {
                _hideTimer.restart()
            }
        }
        onMouseOverHoverSliderChanged: {
            if (!_top.hoverSliderEnabled)
                return
            if (mouseOverHoverSlider)
                _hideTimer.stop()
            else
                _hideTimer.restart()
        }
        onWindowActiveChanged: {
            if (windowActive)
                return
            _top.hideHoverSlider()
            _showTimer.stop()
            _hideTimer.stop()
        }

        function readStops() {
            const g = _slider.gradient
            if (!g) {
                stops = null
                return
            }
            const list = []
            for (let i = 0; i < g.stops.length; ++i)
                list.push({ position: g.stops[i].position, color: g.stops[i].color })
            stops = list
        }

        function format(v: real): string {
            return Logic.formatFixed(v, _top.decimals)
        }

        function enterBox() {
            if (!_top.hoverSliderEnabled)
                return
            _showTimer.restart()
            _hideTimer.stop()
        }

        function leaveBox() {
            if (_top.hoverSliderEnabled)
                _hideTimer.restart()
        }

        // A press on the box takes the focus from the field; its loss of focus
        // commits what was typed.
        function endEdit() {
            const field = _top.textField
            if (field && field.activeFocus) {
                field.focus = false
                isEditing = false
            }
        }

        function makeLabelTip() {
            if (labelTipItem !== null || _top.labelTip === "")
                return
            const component = Qt.createComponent(Qt.resolvedUrl("../tooltips/WHoverTip.qml"))
            const tip = component.createObject(_label, { "hugContents": true }) as Item
            if (!tip) {
                console.warn(component.errorString())
                return
            }
            tip.objectName = "labelTip"
            tip.text = Qt.binding(() => _top.labelTip)
            labelTipItem = tip
        }

        // The field, just made: its type, range and steps follow the
        // slider's, it starts with the shown text, and its edits reach the
        // value.
        function wireField(field: WTextField) {
            field.type = Qt.binding(() => _top.decimals === 0 ? WTextField.Type.Integer : WTextField.Type.Real)
            const ints = field.intValidator
            ints.bottom = Qt.binding(() => Math.min(_top.from, _top.to))
            ints.top = Qt.binding(() => Math.max(_top.from, _top.to))
            const reals = field.realValidator
            reals.bottom = Qt.binding(() => Math.min(_top.from, _top.to))
            reals.top = Qt.binding(() => Math.max(_top.from, _top.to))
            reals.decimals = Qt.binding(() => _top.decimals)
            reals.notation = DoubleValidator.StandardNotation
            field.validator = Qt.binding(() => _top.validator !== null ? _top.validator
                                             : (_top.decimals === 0 ? ints : reals))
            if (_top.increment !== null)
                field.increment = _top.increment
            if (_top.decrement !== null)
                field.decrement = _top.decrement
            field.text = shownText
        }

        // The field's focus, text and end of edit. Handlers of this
        // document rather than connected functions: a slider being torn
        // down (its loader's context cleared) runs none of them.
        function fieldFocusChanged(field: WTextField) {
            if (field.activeFocus) {
                _state.isEditing = true
                _state.rawText = _state.format(_top.value)
                field.text = _state.rawText
                if (field.selectAllOnFocus)
                    field.selectAll()
            } else {
                _state.isEditing = false
            }
        }

        function fieldEdited(field: WTextField) {
            _state.isEditing = false
            const number = Logic.readNumber(_state.rawText)
            if (!field.showError && !isNaN(number) && number !== _top.value) {
                _top.value = number
                _top.showText(_state.format(_top.value))
            }
            _top.editingFinished()
        }

    }

    Timer {
        id: _showTimer
        interval: 200
        onTriggered: {
            if (_state.overBox && !_state.isEditing)
                _top.showHoverSlider()
        }
    }
    Timer {
        id: _hideTimer
        interval: 200
        onTriggered: {
            if (!_state.overBox && !_state.mouseOverHoverSlider && !_drag.pressed && !_state.isEditing)
                _top.hideHoverSlider()
        }
    }

    Component {
        id: _viewComponent
        WHoverSliderView {}
    }
    Component {
        id: _areaComponent
        MouseArea {
            objectName: "TooltipMouseArea"
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
    }

    // The value's range and step without a drawn slider: the value is shown
    // in the box and moved by dragging, typing or the hover slider.
    T.Slider {
        id: _slider
        property real defaultValue: -Infinity
        property real autoValue: -Infinity
        property bool spanFromMiddle: false
        property Gradient gradient: null
        readonly property real normalizedValue: value / (to - from + 1)
        visible: false
        from: 0
        to: 100
        stepSize: 1 / Math.pow(10, _top.decimals)
        // Without a default of its own the value it starts with is the default.
        Component.onCompleted: {
            if (defaultValue === -Infinity)
                defaultValue = value
        }
        onGradientChanged: _state.readStops()
        onValueChanged: {
            if (!_state.completed)
                return
            if (_state.isEditing) {
                _top.textField.focus = false
                _state.isEditing = false
            }
            _top.showText(_state.format(value))
            if (_state.currentHoverSlider)
                (_state.currentHoverSlider as WHoverSliderView).sliderValue = value
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4

        WLabel {
            id: _label
            type: WLabel.Type.Body
            color: BrisaStyle.color.textSecondary
            verticalAlignment: Text.AlignVCenter
            visible: text !== ""
            Layout.preferredHeight: 30
            Layout.preferredWidth: _top.createSpacerFromLabel ? 104 : implicitWidth

            MouseArea {
                objectName: "labelArea"
                anchors.fill: parent
                hoverEnabled: _top.labelTip !== ""
                onContainsMouseChanged: {
                    if (containsMouse)
                        _state.makeLabelTip()
                }
                onDoubleClicked: _top.value = _top.defaultValue
            }
        }

        Item {
            visible: _top.createSpacerFromLabel
            Layout.fillWidth: true
            Layout.preferredHeight: _label.height
        }

        Rectangle {
            id: _box
            objectName: "valueBox"
            color: WGridOptionStyles.dark.backgroundColor
            radius: 4
            Layout.preferredHeight: 30
            Layout.preferredWidth: _top.createSpacerFromLabel ? 102 : -1
            Layout.fillWidth: !_top.createSpacerFromLabel
            Layout.leftMargin: _top.createSpacerFromLabel ? 0 : -8

            MouseArea {
                id: _drag
                objectName: "dragArea"
                anchors.fill: parent
                z: pressed ? 50000 : 0
                hoverEnabled: true
                cursorShape: Qt.SizeHorCursor
                acceptedButtons: Qt.LeftButton
                onEntered: _state.enterBox()
                onExited: _state.leaveBox()
                onPressed: function(mouse) {
                    if (!_top.hoverSliderEnabled)
                        return
                    _state.pressX = mouse.x
                    _state.startValue = _top.value
                    _state.endEdit()
                    if (mouse.x >= 0 && mouse.x <= width && mouse.y >= 0 && mouse.y <= height)
                        _top.showHoverSlider()
                }
                onPositionChanged: function(mouse) {
                    if (!pressed || !_top.hoverSliderEnabled)
                        return
                    const candidate = Logic.dragValue(_state.startValue, _state.pressX, mouse.x, width,
                                                      _top.from, _top.to, _top.stepSize)
                    if (candidate !== _top.value) {
                        _top.value = candidate
                        _top.moved()
                    }
                }
                onReleased: {
                    if (_top.hoverSliderEnabled)
                        _top.editingFinished()
                }
                onCanceled: {
                    if (_top.hoverSliderEnabled)
                        _top.editingFinished()
                }
            }

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                spacing: 0

                WIconImage {
                    id: _icon
                    objectName: "icon"
                    source: _top.iconSource
                    color: _top.computedIconColor
                    sourceSize.width: 24
                    sourceSize.height: 24
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    Layout.alignment: Qt.AlignVCenter

                    MouseArea {
                        id: _iconArea
                        objectName: "iconArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.SizeHorCursor
                        onEntered: _state.enterBox()
                        onExited: _state.leaveBox()
                        // Pass the press on so that the box's drag starts.
                        onPressed: function(mouse) {
                            _state.endEdit()
                            mouse.accepted = false
                        }
                        onPositionChanged: function(mouse) {
                            mouse.accepted = false
                        }
                    }
                }
                // The value as text; the field is made over it when editing starts.
                Text {
                    id: _shown
                    objectName: "shownValue"
                    visible: _top.showTextField
                    activeFocusOnTab: !_state.editorMade
                    text: _editor.item === null ? _state.shownText : ""
                    font.family: "Inter"
                    font.pixelSize: 12
                    font.weight: 400
                    color: !enabled ? BrisaStyle.color.gray
                                    : (_shownArea.containsMouse ? BrisaStyle.color.primeBlue : BrisaStyle.color.almostWhite)
                    horizontalAlignment: Text.AlignRight
                    verticalAlignment: Text.AlignVCenter
                    padding: 4
                    Layout.preferredWidth: 58
                    Layout.preferredHeight: 24
                    Layout.margins: 0
                    Layout.alignment: Qt.AlignVCenter

                    onActiveFocusChanged: {
                        if (activeFocus)
                            _top.editValue()
                    }

                    MouseArea {
                        id: _shownArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.IBeamCursor
                        // A press on the value: the field, focused, its text selected, as a
                        // press on the field itself leaves it.
                        onPressed: _top.editValue()
                    }

                    Loader {
                        id: _editor
                        anchors.fill: parent
                        active: false
                        // Wired once loaded, as the tile's drawings are: the
                        // field's own handlers would reach this document's ids
                        // from an unbound component.
                        sourceComponent: WTextField {}
                        onLoaded: _state.wireField(item as WTextField)
                    }

                    Connections {
                        target: _editor.item as WTextField
                        function onActiveFocusChanged() {
                            _state.fieldFocusChanged(_editor.item as WTextField)
                        }
                        function onTextChanged() {
                            if (_state.isEditing)
                                _state.rawText = (_editor.item as WTextField).text
                        }
                        function onEditingFinished() {
                            _state.fieldEdited(_editor.item as WTextField)
                        }
                    }
                }
                WAutoPilotDot {
                    objectName: "autoPilotDot"
                    visible: Logic.isInRange(_top.autoValue, _top.from, _top.to)
                             && (BrisaStyle.darkMode || _top.value === _top.autoValue)
                    modified: _top.value !== _top.autoValue
                    size: BrisaStyle.darkMode ? WAutoPilotDot.Size.Small : 6
                    Layout.leftMargin: -8
                    Layout.alignment: Qt.AlignVCenter
                }
                // Made only on a slider that shows a unit.
                Loader {
                    id: _units
                    objectName: "unitsSlot"
                    visible: _top.units !== ""
                    active: _top.units !== ""
                    Layout.leftMargin: -8
                    Layout.alignment: Qt.AlignVCenter

                    sourceComponent: WLabel {
                        objectName: "units"
                        type: WLabel.Type.Label
                        color: BrisaStyle.color.textSecondary
                        verticalAlignment: Text.AlignBottom
                    }
                    onLoaded: (item as WLabel).text = Qt.binding(() => _top.units)
                }
                Item {
                    Layout.preferredWidth: 8
                }
            }
        }
    }
}
