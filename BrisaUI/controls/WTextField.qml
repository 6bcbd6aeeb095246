import QtQuick
import QtQuick.Templates as T
import BrisaUI
import "ControlLogic.js" as Logic

// The library's single-line field: free text, whole numbers or real numbers.
// Number fields read and write "." as the decimal point whatever the system
// locale, and their validators accept no group separators, so the text a
// field accepts is exactly the number it is read as.
// Fields are made by the hundred in the enhancement stack, so the field is
// built on the template with the style's padding, colours and sizes, and
// its placeholder texts are made only when a caller gives one.
T.TextField {
    id: _top

    hoverEnabled: true

    enum Type {
        Text,
        Integer,
        Real
    }

    property int type: WTextField.Type.Text
    property int decimals: 0
    property bool showError: false
    property var validateInput: function(text) { return true }
    property real incrementSize: 1 / Math.pow(10, decimals)
    property var increment: function(number) { return number + _top.incrementSize }
    property var decrement: function(number) { return number - _top.incrementSize }
    property bool selectAllOnFocus: type !== WTextField.Type.Text
    property bool resetOnError: type !== WTextField.Type.Text
    property string innerPlaceholderText: ""
    property var backgroundColor: type === WTextField.Type.Text ? BrisaStyle.color.almostBlack : "transparent"

    property IntValidator intValidator: IntValidator {
        locale: "C"
    }
    property DoubleValidator realValidator: DoubleValidator {
        locale: "C"
    }

    readonly property bool _isNumber: type === WTextField.Type.Integer || type === WTextField.Type.Real

    QtObject {
        id: _private
        property string focusInText: ""
        // The text before the last change, for refusing a change.
        property string acceptedText: ""

        // The caller's own check of the text, if any.
        function passesCheck(value: string): bool {
            const check = _top.validateInput
            return typeof check !== "function" || check(value)
        }
    }

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, _placeholders.outerWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             _placeholders.outerHeight + topPadding + bottomPadding)
    padding: 4
    selectionColor: _top.palette.highlight
    selectedTextColor: _top.palette.highlightedText
    verticalAlignment: TextInput.AlignVCenter

    validator: type === WTextField.Type.Integer ? intValidator
             : type === WTextField.Type.Real ? realValidator : null

    font.family: "Inter"
    font.pixelSize: 12
    font.weight: 400
    color: !enabled ? BrisaStyle.color.gray
                    : (hovered && !activeFocus ? BrisaStyle.color.primeBlue : BrisaStyle.color.almostWhite)
    placeholderTextColor: BrisaStyle.color.gray
    selectByMouse: true
    horizontalAlignment: _isNumber ? TextInput.AlignRight : TextInput.AlignLeft

    background: Rectangle {
        implicitWidth: _top._isNumber ? 36 : 200
        implicitHeight: _top._isNumber ? 24 : 32
        color: _top.backgroundColor
        radius: 4
        border.width: 1
        border.color: _top.showError ? BrisaStyle.color.primeRed
                                     : (_top.activeFocus ? BrisaStyle.color.primeBlue : "transparent")
    }

    // The placeholder as the style draws it and the inner one at the top
    // left, made the first time a caller gives either and wired once loaded
    // (the texts are made outside this document's scope).
    Loader {
        id: _placeholders
        readonly property Text outer: item ? (item as Item).children[0] as Text : null
        readonly property real outerWidth: outer ? outer.implicitWidth : 0
        readonly property real outerHeight: outer ? outer.implicitHeight : 0
        anchors.fill: parent
        active: _top.placeholderText !== "" || _top.innerPlaceholderText !== ""
        sourceComponent: Item {
            Text {
                objectName: "placeholder"
                elide: Text.ElideRight
            }
            Text {
                objectName: "innerPlaceholder"
                anchors.fill: parent
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignTop
            }
        }
        onLoaded: {
            const outer = _placeholders.outer
            outer.x = Qt.binding(() => _top.leftPadding)
            outer.y = Qt.binding(() => _top.topPadding)
            outer.width = Qt.binding(() => _top.width - (_top.leftPadding + _top.rightPadding))
            outer.height = Qt.binding(() => _top.height - (_top.topPadding + _top.bottomPadding))
            outer.visible = Qt.binding(() => _top.placeholderText !== "" && !_top.length && !_top.preeditText
                                             && (!_top.activeFocus || _top.horizontalAlignment !== Qt.AlignHCenter))
            outer.horizontalAlignment = Qt.binding(() => _top.effectiveHorizontalAlignment)
            outer.verticalAlignment = Qt.binding(() => _top.verticalAlignment)
            outer.text = Qt.binding(() => _top.placeholderText)
            outer.font = Qt.binding(() => _top.font)
            outer.color = Qt.binding(() => _top.placeholderTextColor)
            outer.renderType = Qt.binding(() => _top.renderType)
            const inner = (item as Item).children[1] as Text
            inner.visible = Qt.binding(() => _top.innerPlaceholderText !== "" && _top.text === "")
            inner.wrapMode = Qt.binding(() => _top.wrapMode)
            inner.font = Qt.binding(() => _top.font)
            inner.color = Qt.binding(() => _top.placeholderTextColor)
            inner.text = Qt.binding(() => _top.innerPlaceholderText)
        }
    }

    onTextChanged: {
        // The validators' locale tolerates "," as a group separator, which the
        // number reading would stop at ("5,000" would be 5): a number field
        // refuses any change that brings one, as a validator refuses a key.
        // A typed comma is simply not taken; a pasted "1,50" leaves the text
        // as it was instead of turning into 150.
        if (_isNumber && text.indexOf(",") >= 0) {
            text = _private.acceptedText.indexOf(",") >= 0 ? "" : _private.acceptedText
            return
        }
        _private.acceptedText = text
        showError = !acceptableInput || !_private.passesCheck(text)
    }
    // A validator whose range moves judges the shown text anew; an empty
    // field is judged only once something was typed and taken away.
    onAcceptableInputChanged: {
        if (text !== "")
            showError = !acceptableInput || !_private.passesCheck(text)
    }

    onActiveFocusChanged: {
        if (activeFocus) {
            _private.focusInText = text
            if (selectAllOnFocus)
                selectAll()
        } else if (showError && resetOnError) {
            text = _private.focusInText
        }
    }

    Keys.onPressed: function(event) {
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
            event.accepted = true
            _top.focus = false
            break
        case Qt.Key_Escape:
            event.accepted = true
            _top.text = _private.focusInText
            _top.focus = false
            break
        case Qt.Key_Up:
        case Qt.Key_Down:
            if (!_top._isNumber)
                return
            event.accepted = true
            _top._step(event.key === Qt.Key_Up)
            break
        }
    }

    function _step(up: bool) {
        const number = Logic.readNumber(text)
        if (isNaN(number)) {
            console.warn("Inc/Dec was requested, but current value is NaN " + text)
            return
        }
        const step = up ? increment : decrement
        text = Logic.formatFixed(step.call(_top, number), decimals)
    }
}
