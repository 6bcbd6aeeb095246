import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI
import pictora


Item {
    id: stage
    width: 500
    height: 300

    // A view that owns the number: it parses what the field commits, stores
    // it and feeds it back, and converts it when another unit is chosen.
    Component {
        id: viewComponent
        Item {
            id: view
            property real number: 100
            property real minValue: 0
            property real maxValue: 3840
            property int decimals: 0
            property int unit: NumericField.Pixels
            property real resolution: 300
            property string units: "PX"
            property bool handleUnits: true
            readonly property alias field: _field
            width: 200
            height: 32

            TLabelledTextField {
                id: _field
                width: 200
                value: view.number
                minValue: view.minValue
                maxValue: view.maxValue
                decimals: view.decimals
                units: view.units
                resolutionUnit: view.unit
                onEditingFinished: function(text) { view.number = NumericField.readNumber(text) }
                onUpdateResolutionUnit: function(unit) {
                    if (!view.handleUnits)
                        return
                    view.number = NumericField.convertLength(view.number, view.unit, unit, view.resolution)
                    view.unit = unit
                }
            }
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: labelledComponent
        TLabelledTextField {
            width: 200
            value: 1
            minValue: 0
            maxValue: 10
            label: "W"
            tooltip: "Output width"
        }
    }
    Component {
        id: scaleComponent
        TScaleTextField {
            value: 10
        }
    }
    // Somewhere else for the focus to go.
    TextField {
        id: other
        x: 300
        y: 200
    }

    TestCase {
        name: "TLabelledTextField"
        when: windowShown

        function makeView(props) {
            const view = createTemporaryObject(viewComponent, stage, props)
            verify(view)
            const spy = createTemporaryObject(spyComponent, stage, { target: view.field, signalName: "editingFinished" })
            return { view: view, field: view.field, input: findChild(view.field, "field"), spy: spy }
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        function edit(ctx, text) {
            ctx.input.forceActiveFocus()
            verify(ctx.input.activeFocus)
            keySequence(StandardKey.SelectAll)
            typeText(text)
        }

        function test_convertLength_data() {
            return [
                { tag: "px to in", v: 600, from: NumericField.Pixels, to: NumericField.Inches, res: 300, out: 2 },
                { tag: "px to cm", v: 300, from: NumericField.Pixels, to: NumericField.Centimeters, res: 300, out: 2.54 },
                { tag: "in to px", v: 2, from: NumericField.Inches, to: NumericField.Pixels, res: 72, out: 144 },
                { tag: "cm to in", v: 2.54, from: NumericField.Centimeters, to: NumericField.Inches, res: 0, out: 1 },
                { tag: "in to cm", v: 1, from: NumericField.Inches, to: NumericField.Centimeters, res: 0, out: 2.54 },
                { tag: "cm to px", v: 5.08, from: NumericField.Centimeters, to: NumericField.Pixels, res: 150, out: 300 },
                { tag: "same unit", v: 7, from: NumericField.Pixels, to: NumericField.Pixels, res: 0, out: 7 },
                { tag: "pixels without resolution", v: 7, from: NumericField.Pixels, to: NumericField.Inches, res: 0, out: NaN },
                { tag: "unknown unit", v: 7, from: 4, to: NumericField.Inches, res: 300, out: NaN },
            ]
        }
        function test_convertLength(data) {
            const out = NumericField.convertLength(data.v, data.from, data.to, data.res)
            if (isNaN(data.out))
                verify(isNaN(out), String(out))
            else
                fuzzyCompare(out, data.out, 1e-9)
        }

        function test_shownText_data() {
            return [
                { tag: "sign dropped", value: -3, decimals: 0, text: "3" },
                { tag: "no trailing zeros", value: 2, decimals: 3, text: "2" },
                { tag: "rounded", value: 1.23456, decimals: 3, text: "1.235" },
                { tag: "integer rounding", value: 99.5, decimals: 0, text: "100" },
            ]
        }
        function test_shownText(data) {
            const ctx = makeView({ number: data.value, decimals: data.decimals, minValue: -1000 })
            compare(ctx.input.text, data.text)
            compare(ctx.input.currentValue, Number(data.text))
            compare(ctx.input.oldValue, data.text)
            // An outside change replaces the text.
            ctx.view.number = 42
            compare(ctx.input.text, "42")
        }

        // Through the unit selector the view converts its number: the field
        // shows the length in the chosen unit.
        function test_unitSelector() {
            const ctx = makeView({ number: 600, resolution: 300, maxValue: 32000, decimals: 2 })
            const selector = findChild(ctx.field, "unitSelector")
            const unitSpy = createTemporaryObject(spyComponent, stage, { target: ctx.field, signalName: "updateResolutionUnit" })
            verify(selector.visible)
            compare(selector.currentText, "PX")

            selector.forceActiveFocus()
            keyClick(Qt.Key_Down) // IN
            compare(unitSpy.count, 1)
            compare(unitSpy.signalArguments[0][0], NumericField.Inches)
            compare(ctx.view.unit, NumericField.Inches)
            compare(ctx.input.text, "2")
            keyClick(Qt.Key_Down) // CM
            compare(unitSpy.signalArguments[1][0], NumericField.Centimeters)
            compare(ctx.input.text, "5.08")
            keyClick(Qt.Key_Up) // IN
            compare(ctx.input.text, "2")
            keyClick(Qt.Key_Up) // PX
            compare(ctx.input.text, "600")
            compare(unitSpy.count, 4)

            // Following resolutionUnit emits nothing.
            ctx.view.unit = NumericField.Inches
            compare(selector.currentText, "IN")
            compare(unitSpy.count, 4)
        }

        function test_unitSelectorWithoutView() {
            const ctx = makeView({ unit: NumericField.Inches, handleUnits: false })
            const selector = findChild(ctx.field, "unitSelector")
            const unitSpy = createTemporaryObject(spyComponent, stage, { target: ctx.field, signalName: "updateResolutionUnit" })
            compare(selector.currentText, "IN")
            selector.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(unitSpy.count, 1)
            compare(unitSpy.signalArguments[0][0], NumericField.Centimeters)
            compare(selector.currentText, "CM", "shown until the view changes the unit")
            compare(ctx.field.resolutionUnit, NumericField.Inches)
            ctx.view.unit = NumericField.Pixels
            compare(selector.currentText, "PX")
        }

        function test_unitsShown_data() {
            return [
                { tag: "plain text unit", units: "px", selector: false, unitText: true },
                { tag: "selector unit", units: "PX", selector: true, unitText: false },
                { tag: "centimetres", units: "CM", selector: true, unitText: false },
                { tag: "no units", units: "", selector: false, unitText: false },
                { tag: "selector forced on", units: "", force: true, selector: true, unitText: false },
            ]
        }
        function test_unitsShown(data) {
            const ctx = makeView({ units: data.units })
            if (data.force)
                ctx.field.showUnitSelector = true
            compare(findChild(ctx.field, "unitSelector").visible, data.selector)
            compare(findChild(ctx.field, "unitText").visible, data.unitText)
        }

        function test_returnCommitsValidText() {
            const ctx = makeView({})
            edit(ctx, "250")
            keyClick(Qt.Key_Return)
            compare(ctx.spy.count, 1)
            compare(ctx.spy.signalArguments[0][0], "250")
            compare(ctx.view.number, 250)
            verify(!ctx.input.activeFocus)
            verify(globalFocus.focus, "the window's focus scope takes the focus")

            // Return on the unchanged text commits it again.
            ctx.input.forceActiveFocus()
            keyClick(Qt.Key_Enter)
            compare(ctx.spy.count, 2)
            compare(ctx.spy.signalArguments[1][0], "250")
        }

        function test_invalidReturnRestoresValue() {
            const ctx = makeView({})
            const border = () => ctx.field.border
            edit(ctx, "5")
            typeText("000")
            compare(ctx.input.text, "5000")
            verify(!ctx.input.acceptableInput)
            compare(border().width, 1)
            compare(border().color, BrisaStyle.color.primeRed)
            compare(ctx.input.oldValue, "500")
            keyClick(Qt.Key_Return)
            compare(ctx.spy.count, 0)
            compare(ctx.input.text, "100", "the text of the current value")
            compare(border().width, 0)
            verify(!ctx.input.activeFocus)
        }

        function test_escapeRestoresFocusInText() {
            const ctx = makeView({ number: 64 })
            edit(ctx, "128")
            keyClick(Qt.Key_Escape)
            compare(ctx.input.text, "64")
            compare(ctx.spy.count, 0)
            verify(!ctx.input.activeFocus)
        }

        function test_upDown() {
            const ctx = makeView({ number: 7 })
            const inc = createTemporaryObject(spyComponent, stage, { target: ctx.field, signalName: "increment" })
            const dec = createTemporaryObject(spyComponent, stage, { target: ctx.field, signalName: "decrement" })
            ctx.input.forceActiveFocus()
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Down)
            compare(inc.count, 2)
            compare(dec.count, 1)
            compare(ctx.input.text, "7", "the keys change no text by themselves")
            compare(ctx.spy.count, 0)
        }

        // A valid text left by a click elsewhere is committed once; a text
        // Return has just committed is not committed again.
        function test_focusLossCommits() {
            const ctx = makeView({})
            edit(ctx, "320")
            other.forceActiveFocus()
            compare(ctx.spy.count, 1)
            compare(ctx.spy.signalArguments[0][0], "320")
            compare(ctx.view.number, 320)

            // Unchanged text: nothing to commit.
            ctx.input.forceActiveFocus()
            other.forceActiveFocus()
            compare(ctx.spy.count, 1)

            edit(ctx, "330")
            keyClick(Qt.Key_Return)
            compare(ctx.spy.count, 2)
            other.forceActiveFocus()
            compare(ctx.spy.count, 2)

            // An invalid text is put back and nothing is committed.
            edit(ctx, "9999")
            other.forceActiveFocus()
            compare(ctx.spy.count, 2)
            compare(ctx.input.text, "999")
        }

        // Numbers read as the library's number fields read them: "." is the
        // decimal point and a group separator is never taken, so what is
        // committed reads as the number shown.
        function test_localeExactEntry_data() {
            return [
                { tag: "grouped integer", decimals: 0, max: 32000, keys: "5,000", shown: "5000", number: 5000 },
                { tag: "comma as decimal point", decimals: 2, max: 100, keys: "1,5", shown: "15", number: 15 },
                { tag: "point", decimals: 2, max: 100, keys: "1.5", shown: "1.5", number: 1.5 },
            ]
        }
        function test_localeExactEntry(data) {
            const ctx = makeView({ decimals: data.decimals, maxValue: data.max, number: 1 })
            edit(ctx, data.keys)
            compare(ctx.input.text, data.shown)
            keyClick(Qt.Key_Return)
            compare(ctx.spy.count, 1)
            compare(ctx.spy.signalArguments[0][0], data.shown)
            compare(ctx.view.number, data.number)
            // A pasted group separator is refused too.
            ctx.input.text = "2,500"
            compare(NumericField.readNumber(ctx.input.text), Number(ctx.input.text))
        }

        function test_validators() {
            const ctx = makeView({ decimals: 2, minValue: 0, maxValue: 10 })
            const v = ctx.field.realValidator
            compare(v.bottom, 0)
            fuzzyCompare(v.top, 10.001, 1e-12)
            compare(v.decimals, 2)
            edit(ctx, "10")
            verify(ctx.input.acceptableInput, "the top itself is acceptable")
            typeText(".009")
            compare(ctx.input.text, "10.00", "a third decimal is refused")
            const whole = makeView({ decimals: 0, minValue: 1.9, maxValue: 20.7, number: 3 })
            compare(whole.field.intValidator.bottom, 1)
            compare(whole.field.intValidator.top, 20)
            edit(whole, "-a5")
            compare(whole.input.text, "5", "letters and a minus sign are refused")
        }

        function test_emptyText() {
            const ctx = makeView({})
            edit(ctx, "1")
            keyClick(Qt.Key_Backspace)
            compare(ctx.input.text, "")
            verify(ctx.input.customAcceptableInput)
            verify(!ctx.input.acceptableInput)
            compare(ctx.field.border.color, BrisaStyle.color.primeRed)
        }

        function test_customAcceptable_data() {
            return [
                { tag: "empty", text: "", ok: true },
                { tag: "in range", text: "12", ok: true },
                { tag: "at the top", text: "100", ok: true },
                { tag: "above", text: "100.5", ok: false },
                { tag: "leading number", text: "12px", ok: true },
                { tag: "no number", text: "px", ok: false },
                { tag: "grouped reads as its leading number", text: "5,000", ok: true },
            ]
        }
        function test_customAcceptable(data) {
            compare(NumericField.isCustomAcceptable(data.text, 0, 100), data.ok)
        }

        function test_switches_data() {
            return [
                { tag: "enabled", enabled: true, disableField: false, readOnly: false, text: "almostWhite", fill: "almostBlack" },
                { tag: "read-only field", enabled: true, disableField: true, readOnly: true, text: "lightGray", fill: "almostBlack" },
                { tag: "disabled", enabled: false, disableField: false, readOnly: true, text: "lightGray", fill: "darkerGray" },
            ]
        }
        function test_switches(data) {
            const ctx = makeView({})
            ctx.field.label = "W"
            ctx.field.enabled = data.enabled
            ctx.field.disableField = data.disableField
            compare(ctx.input.readOnly, data.readOnly)
            compare(ctx.input.color, BrisaStyle.color[data.text])
            compare(ctx.field.color, BrisaStyle.color[data.fill])
            compare(findChild(ctx.field, "label").enabled, data.enabled)
            ctx.field.highlight = true
            compare(ctx.field.border.width, 1)
            compare(ctx.field.border.color, data.enabled ? BrisaStyle.color.primeBlue : Qt.color("transparent"))
        }

        function test_labelTip() {
            const ctx = makeView({})
            const label = findChild(ctx.field, "label")
            const tip = findChild(ctx.field, "labelTip")
            verify(!label.visible, "no label without text")
            ctx.field.label = "W"
            verify(label.visible)
            ctx.field.tooltip = "Output width"
            verify(!tip.visible, "hidden until the pointer is over the label")
            compare(tip.text, "Output width")
            compare(tip.width, 60)
            compare(tip.height, 30)
            compare(tip.y + tip.height + 5, 0, "5 px above the label")
            compare(tip.x + tip.width / 2, label.width / 2)

            // Shown while the pointer is over the label.
            const field = createTemporaryObject(labelledComponent, stage, { y: 100 })
            const hoverTip = findChild(field, "labelTip")
            mouseMove(findChild(field, "label"), 2, 2)
            tryVerify(() => hoverTip.visible)
            mouseMove(field, 190, 16)
            tryVerify(() => !hoverTip.visible)
            mouseMove(findChild(field, "label"), 2, 2)
            tryVerify(() => hoverTip.visible)
            field.tooltip = ""
            verify(!hoverTip.visible, "no tip without text")
        }

        function test_scaleField_data() {
            return [
                { tag: "width", type: TScaleTextField.Type.Width, label: "W", units: "PX", decimals: 0, selector: true },
                { tag: "height", type: TScaleTextField.Type.Height, label: "H", units: "PX", decimals: 0, selector: true },
                { tag: "scale", type: TScaleTextField.Type.Scale, label: "", units: "X", decimals: 3, selector: false },
            ]
        }
        function test_scaleField(data) {
            const field = createTemporaryObject(scaleComponent, stage, { type: data.type })
            compare(field.label, data.label)
            compare(field.units, data.units)
            compare(field.decimals, data.decimals)
            compare(field.minValue, 0)
            compare(field.maxValue, 32000)
            compare(findChild(field, "unitSelector").visible, data.selector)
            compare(findChild(field, "label").visible, data.label !== "")
            if (data.decimals === 0) {
                compare(field.textField.validator, field.intValidator)
                compare(field.intValidator.top, 32000)
            } else {
                compare(field.textField.validator, field.realValidator)
            }
        }
    }
}
