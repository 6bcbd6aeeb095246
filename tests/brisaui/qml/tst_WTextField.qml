import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI
import "qrc:/BrisaUI/BrisaUI/controls/ControlLogic.js" as Logic

Item {
    id: stage
    width: 400
    height: 300

    Component {
        id: fieldComponent
        WTextField {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    // Somewhere for the focus to go.
    TextField {
        id: other
        y: 200
    }

    TestCase {
        name: "WTextField"
        when: windowShown

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function test_readNumber_data() {
            return [
                { tag: "integer", text: "7", value: 7 },
                { tag: "blanks and sign", text: "  -2.5", value: -2.5 },
                { tag: "trailing text", text: "12px", value: 12 },
                { tag: "exponent", text: "1e3", value: 1000 },
                { tag: "leading point", text: ".5", value: 0.5 },
                { tag: "comma stops the number", text: "5,000", value: 5 },
                { tag: "empty", text: "", value: NaN },
                { tag: "letters", text: "abc", value: NaN },
                { tag: "sign only", text: "-", value: NaN },
            ]
        }
        function test_readNumber(data) {
            const v = Logic.readNumber(data.text)
            if (isNaN(data.value))
                verify(isNaN(v), String(v))
            else
                compare(v, data.value)
        }

        function test_formatFixed_data() {
            return [
                { tag: "pad", value: 3, decimals: 2, text: "3.00" },
                { tag: "half up", value: 2.5, decimals: 0, text: "3" },
                { tag: "half away from zero", value: -2.5, decimals: 0, text: "-3" },
                { tag: "step sum", value: 2.5 + 0.1, decimals: 1, text: "2.6" },
                { tag: "negative zero", value: -0.0001, decimals: 2, text: "0.00" },
                { tag: "1.005", value: 1.005, decimals: 2, text: "1.01" },
            ]
        }
        function test_formatFixed(data) {
            compare(Logic.formatFixed(data.value, data.decimals), data.text)
        }

        function test_typeDefaults_data() {
            return [
                { tag: "Text", type: WTextField.Type.Text, align: TextInput.AlignLeft, w: 200, h: 32, select: false, hasValidator: false },
                { tag: "Integer", type: WTextField.Type.Integer, align: TextInput.AlignRight, w: 36, h: 24, select: true, hasValidator: true },
                { tag: "Real", type: WTextField.Type.Real, align: TextInput.AlignRight, w: 36, h: 24, select: true, hasValidator: true },
            ]
        }
        function test_typeDefaults(data) {
            const field = createTemporaryObject(fieldComponent, stage, { type: data.type })
            compare(field.horizontalAlignment, data.align)
            compare(field.background.implicitWidth, data.w)
            compare(field.background.implicitHeight, data.h)
            compare(field.selectAllOnFocus, data.select)
            compare(field.resetOnError, data.select)
            compare(field.validator !== null, data.hasValidator)
            verify(!field.showError)
        }

        // Number fields accept exactly what they read: no group separators,
        // "." as the decimal point whatever the locale.
        function test_numberEntry_data() {
            return [
                { tag: "int plain", type: WTextField.Type.Integer, text: "5000", acceptable: true },
                { tag: "int grouped", type: WTextField.Type.Integer, text: "5,000", acceptable: false, shown: "5000" },
                { tag: "int decimal", type: WTextField.Type.Integer, text: "1.5", acceptable: false, shown: "15" },
                { tag: "real point", type: WTextField.Type.Real, text: "1.50", acceptable: true },
                { tag: "real comma", type: WTextField.Type.Real, text: "1,50", acceptable: false, shown: "150" },
                { tag: "real grouped", type: WTextField.Type.Real, text: "5,000.5", acceptable: false, shown: "5000.5" },
            ]
        }
        function test_numberEntry(data) {
            const field = createTemporaryObject(fieldComponent, stage, { type: data.type })
            field.forceActiveFocus()
            typeText(data.text)
            if (data.acceptable) {
                compare(field.text, data.text)
                verify(field.acceptableInput)
                compare(Logic.readNumber(field.text), Number(data.text))
            } else {
                // Either the keys were refused or the text is not acceptable:
                // it never reads as a number other than what it shows.
                verify(field.text !== data.text || !field.acceptableInput, field.text)
                compare(field.text, data.shown)
            }
            // Whatever the field accepts reads as exactly the number it shows.
            if (field.acceptableInput)
                compare(Logic.readNumber(field.text), Number(field.text))
            // Text set by code is held to the same rule.
            field.text = "5,000"
            compare(Logic.readNumber(field.text), Number(field.text))
        }

        // A text with a comma arriving whole (pasted, set by code) is refused
        // whole: the field keeps what it had, never the digits run together.
        function test_commaTextRefusedWhole_data() {
            return [
                { tag: "decimal comma", type: WTextField.Type.Real, text: "1,50" },
                { tag: "grouped", type: WTextField.Type.Integer, text: "5,000" },
                { tag: "grouped real", type: WTextField.Type.Real, text: "12,345.5" },
            ]
        }
        function test_commaTextRefusedWhole(data) {
            const field = createTemporaryObject(fieldComponent, stage, { type: data.type, text: "7" })
            field.text = data.text
            compare(field.text, "7")
            compare(Logic.readNumber(field.text), 7)
        }

        function test_returnOutOfRangeRestores() {
            const field = createTemporaryObject(fieldComponent, stage, { type: WTextField.Type.Integer, text: "5" })
            field.intValidator.bottom = 0
            field.intValidator.top = 10
            const finished = createTemporaryObject(spyComponent, stage, { target: field, signalName: "editingFinished" })
            field.forceActiveFocus()
            // Stepping by code is not filtered: 10 -> 11 is out of range.
            field.text = "10"
            keyClick(Qt.Key_Up)
            compare(field.text, "11")
            verify(field.showError)
            compare(field.background.border.color, BrisaStyle.color.primeRed)
            keyClick(Qt.Key_Return)
            verify(!field.activeFocus)
            compare(field.text, "5")
            verify(!field.showError)
            compare(finished.count, 0)
        }

        // The error follows the validator's range, not only the text: a
        // range that grows to take the shown number clears it, one that
        // shrinks below it sets it.
        function test_errorFollowsTheRange_data() {
            return [
                { tag: "int range grows", type: WTextField.Type.Integer, text: "400", before: 1, after: 800, error: false },
                { tag: "int range shrinks", type: WTextField.Type.Integer, text: "400", before: 800, after: 100, error: true },
                { tag: "real range grows", type: WTextField.Type.Real, text: "2.5", before: 1, after: 10, error: false },
            ]
        }
        function test_errorFollowsTheRange(data) {
            const field = createTemporaryObject(fieldComponent, stage, { type: data.type })
            const validator = data.type === WTextField.Type.Integer ? field.intValidator : field.realValidator
            validator.bottom = 0
            validator.top = data.before
            field.text = data.text
            compare(field.showError, !data.error)
            validator.top = data.after
            compare(field.text, data.text)
            compare(field.showError, data.error)
            compare(field.background.border.color, data.error ? BrisaStyle.color.primeRed : Qt.color("transparent"))
        }

        function test_returnInTextFieldKeepsError() {
            const field = createTemporaryObject(fieldComponent, stage,
                                                { validateInput: function(t) { return t !== "taken" } })
            const finished = createTemporaryObject(spyComponent, stage, { target: field, signalName: "editingFinished" })
            field.forceActiveFocus()
            typeText("taken")
            verify(field.showError)
            keyClick(Qt.Key_Return)
            verify(!field.activeFocus)
            compare(field.text, "taken")
            verify(field.showError)
            compare(finished.count, 1)
        }

        function test_escapeRestores() {
            const field = createTemporaryObject(fieldComponent, stage, { text: "before" })
            const finished = createTemporaryObject(spyComponent, stage, { target: field, signalName: "editingFinished" })
            field.forceActiveFocus()
            field.selectAll()
            typeText("after")
            compare(field.text, "after")
            keyClick(Qt.Key_Escape)
            compare(field.text, "before")
            verify(!field.activeFocus)
            compare(finished.count, 1)
        }

        function test_step_data() {
            return [
                { tag: "int up", type: WTextField.Type.Integer, decimals: 0, text: "7", key: Qt.Key_Up, result: "8" },
                { tag: "int down below zero", type: WTextField.Type.Integer, decimals: 0, text: "0", key: Qt.Key_Down, result: "-1", bottom: 0 },
                { tag: "real one decimal", type: WTextField.Type.Real, decimals: 1, text: "2.5", key: Qt.Key_Up, result: "2.6" },
                { tag: "real whole", type: WTextField.Type.Real, decimals: 0, text: "2.5", key: Qt.Key_Up, result: "4" },
                { tag: "text untouched", type: WTextField.Type.Text, decimals: 0, text: "7", key: Qt.Key_Up, result: "7" },
            ]
        }
        function test_step(data) {
            const field = createTemporaryObject(fieldComponent, stage,
                                                { type: data.type, decimals: data.decimals, text: data.text })
            if (data.bottom !== undefined)
                field.intValidator.bottom = data.bottom
            field.forceActiveFocus()
            keyClick(data.key)
            compare(field.text, data.result)
            compare(field.showError, data.bottom !== undefined)
        }

        function test_stepOnNaNWarns() {
            const field = createTemporaryObject(fieldComponent, stage, { type: WTextField.Type.Integer })
            field.forceActiveFocus()
            ignoreWarning(new RegExp("Inc/Dec was requested, but current value is NaN"))
            keyClick(Qt.Key_Up)
            compare(field.text, "")
            verify(!field.showError)
        }

        function test_customIncrement() {
            const field = createTemporaryObject(fieldComponent, stage,
                                                { type: WTextField.Type.Integer, text: "10",
                                                  increment: function(n) { return n * 2 } })
            field.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(field.text, "20")
            keyClick(Qt.Key_Down)
            compare(field.text, "19")
        }

        function test_selectAllOnFocus() {
            const field = createTemporaryObject(fieldComponent, stage, { type: WTextField.Type.Integer, text: "123" })
            field.forceActiveFocus()
            compare(field.selectedText, "123")
            other.forceActiveFocus()
            const text = createTemporaryObject(fieldComponent, stage, { text: "abc" })
            text.forceActiveFocus()
            compare(text.selectedText, "")
        }

        // The visible text items inside a field, other than the field itself.
        function shownTexts(field) {
            const found = []
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (!child.visible)
                        continue
                    if (child instanceof Text && child.text !== "")
                        found.push(child)
                    walk(child)
                }
            }
            walk(field)
            return found
        }

        // A placeholder is drawn only while the field is empty, in the
        // placeholder colour, and a field given none draws no text item.
        function test_placeholders_data() {
            return [
                { tag: "placeholder", props: { placeholderText: "File name prefix" }, shown: "File name prefix" },
                { tag: "inner placeholder", props: { innerPlaceholderText: "Type here" }, shown: "Type here" },
                { tag: "none", props: {}, shown: "" },
            ]
        }
        function test_placeholders(data) {
            const field = createTemporaryObject(fieldComponent, stage, data.props)
            waitForRendering(field)
            const texts = shownTexts(field)
            if (data.shown === "") {
                compare(texts.length, 0, "a field without a placeholder shows no text item")
                return
            }
            compare(texts.length, 1, "one placeholder shows, saw " + texts.length)
            compare(texts[0].text, data.shown)
            compare(texts[0].color, field.placeholderTextColor)
            verify(texts[0].width > 0 && texts[0].height > 0, "placeholder has no size: " + texts[0].width + "x" + texts[0].height)
            field.text = "typed"
            compare(shownTexts(field).length, 0, "the placeholder hides once the field holds text")
            field.text = ""
            compare(shownTexts(field).length, 1, "the placeholder shows again on an empty field")
        }
    }
}
