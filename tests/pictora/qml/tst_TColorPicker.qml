import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI
import pictora

Item {
    id: stage
    width: 600
    height: 500

    Component {
        id: pickerComponent
        TColorPicker {}
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    // Somewhere else for the focus to go.
    TextField {
        id: other
        y: 400
    }

    TestCase {
        name: "TColorPicker"
        when: windowShown

        function make(props) {
            const picker = createTemporaryObject(pickerComponent, stage, props)
            verify(picker)
            return {
                picker: picker,
                hex: findChild(picker, "hexField"),
                opacity: findChild(findChild(picker, "opacityField"), "field"),
                dialog: findChild(picker, "colorDialog"),
                values: createTemporaryObject(spyComponent, stage, { target: picker, signalName: "valueChanged" }),
                alphas: createTemporaryObject(spyComponent, stage, { target: picker, signalName: "alphaChanged" }),
            }
        }

        function typeInto(field, text) {
            field.forceActiveFocus()
            verify(field.activeFocus)
            keySequence(StandardKey.SelectAll)
            for (const c of text)
                keyClick(c)
        }

        function test_rules_data() {
            return [
                { tag: "digits", make: () => ColorPicker.hexDigits(Qt.color("#0a0B0c")), expected: "0A0B0C" },
                { tag: "alpha left out", make: () => ColorPicker.hexDigits(Qt.color("#80FF0000")), expected: "FF0000" },
                { tag: "complete with sign", make: () => ColorPicker.isCompleteHex("#abcdef"), expected: true },
                { tag: "complete without sign", make: () => ColorPicker.isCompleteHex("ABCDEF"), expected: true },
                { tag: "five digits", make: () => ColorPicker.isCompleteHex("ABCDE"), expected: false },
                { tag: "seven digits", make: () => ColorPicker.isCompleteHex("ABCDEF0"), expected: false },
                { tag: "colour text", make: () => ColorPicker.colorText("#abcdef"), expected: "#ABCDEF" },
                { tag: "percent half up", make: () => ColorPicker.percent(0.005), expected: 1 },
                { tag: "percent", make: () => ColorPicker.percent(0.333), expected: 33 },
                { tag: "alpha of text", make: () => ColorPicker.alphaOfText("42"), expected: 0.42 },
                { tag: "step up at the top", make: () => ColorPicker.stepAlpha(1, true), expected: 1 },
                { tag: "step down at the bottom", make: () => ColorPicker.stepAlpha(0, false), expected: 0 },
            ]
        }
        function test_rules(data) {
            compare(data.make(), data.expected)
        }

        function test_completion() {
            const ctx = make({ defaultValue: "#00FF00", defaultAlpha: 0.25 })
            compare(ctx.picker.value, Qt.color("#00FF00"))
            compare(ctx.hex.text, "00FF00")
            compare(findChild(ctx.picker, "swatch").color, Qt.color("#00FF00"))
            compare(ctx.dialog.selectedColor, Qt.color("#00FF00"))
            compare(ctx.picker.alpha, 0.25)
            compare(ctx.opacity.text, "25")
            // The defaults are read once.
            ctx.picker.defaultValue = "#0000FF"
            ctx.picker.defaultAlpha = 0.5
            compare(ctx.picker.value, Qt.color("#00FF00"))
            compare(ctx.picker.alpha, 0.25)
        }

        function test_hexEntry_data() {
            return [
                { tag: "with sign, lower case", start: "#000000", keys: "#abcdef", value: "#ABCDEF", shown: "ABCDEF", changes: 1 },
                { tag: "same colour in other case", start: "#FF0000", keys: "ff0000", value: "#FF0000", shown: "FF0000", changes: 0 },
                { tag: "seventh digit refused", start: "#000000", keys: "1234567", value: "#123456", shown: "123456", changes: 1 },
                { tag: "sign after the start refused", start: "#000000", keys: "12#3456", value: "#123456", shown: "123456", changes: 1 },
                { tag: "letter beyond F refused", start: "#000000", keys: "12g3456", value: "#123456", shown: "123456", changes: 1 },
            ]
        }
        function test_hexEntry(data) {
            const ctx = make({ defaultValue: data.start })
            typeInto(ctx.hex, data.keys)
            keyClick(Qt.Key_Return)
            compare(ctx.values.count, data.changes)
            compare(ctx.picker.value, Qt.color(data.value))
            compare(ctx.hex.text, data.shown)
            compare(ctx.dialog.selectedColor, Qt.color(data.value))
            verify(!ctx.hex.activeFocus)
        }

        function test_hexLeftIncompleteOrEscaped() {
            const ctx = make({ defaultValue: "#102030" })
            typeInto(ctx.hex, "ABCDE")
            verify(ctx.hex.showError, "an incomplete text shows the error border")
            other.forceActiveFocus()
            compare(ctx.hex.text, "102030")
            compare(ctx.values.count, 0)

            typeInto(ctx.hex, "ABCDEF")
            keyClick(Qt.Key_Escape)
            compare(ctx.hex.text, "102030")
            compare(ctx.values.count, 0)

            // A complete text left by a click elsewhere is committed.
            typeInto(ctx.hex, "405060")
            other.forceActiveFocus()
            compare(ctx.picker.value, Qt.color("#405060"))
            compare(ctx.values.count, 1)
        }

        function test_viewWritesValue() {
            const ctx = make({})
            ctx.picker.value = "#123ABC"
            compare(ctx.hex.text, "123ABC")
            compare(ctx.dialog.selectedColor, Qt.color("#123ABC"))
            compare(findChild(ctx.picker, "swatch").color, Qt.color("#123ABC"))
        }

        function test_opacitySteps_data() {
            return [
                { tag: "up", start: 0.5, key: Qt.Key_Up, alpha: 0.51, shown: "51", changes: 1 },
                { tag: "down", start: 0.5, key: Qt.Key_Down, alpha: 0.49, shown: "49", changes: 1 },
                { tag: "up at 100", start: 1, key: Qt.Key_Up, alpha: 1, shown: "100", changes: 0 },
                { tag: "down at 0", start: 0, key: Qt.Key_Down, alpha: 0, shown: "0", changes: 0 },
            ]
        }
        function test_opacitySteps(data) {
            const ctx = make({ defaultAlpha: data.start })
            compare(ctx.opacity.text, String(Math.round(data.start * 100)))
            ctx.alphas.clear()
            ctx.opacity.forceActiveFocus()
            keyClick(data.key)
            fuzzyCompare(ctx.picker.alpha, data.alpha, 1e-12)
            compare(ctx.opacity.text, data.shown)
            compare(ctx.alphas.count, data.changes)
        }

        function test_opacityEntry() {
            const ctx = make({})
            typeInto(ctx.opacity, "42")
            keyClick(Qt.Key_Return)
            compare(ctx.picker.alpha, 0.42)
            compare(ctx.opacity.text, "42")
            typeInto(ctx.opacity, "120")
            keyClick(Qt.Key_Return)
            compare(ctx.picker.alpha, 0.42, "outside 0 to 100 nothing is committed")
        }

        function test_viewWritesAlpha_data() {
            return [
                { tag: "a third", alpha: 0.333, shown: "33" },
                { tag: "half a percent rounds up", alpha: 0.005, shown: "1" },
                { tag: "zero", alpha: 0, shown: "0" },
            ]
        }
        function test_viewWritesAlpha(data) {
            const ctx = make({ defaultAlpha: 0.5 })
            ctx.picker.alpha = data.alpha
            compare(ctx.opacity.text, data.shown)
        }

        function test_disabled() {
            const ctx = make({ defaultAlpha: 0.5 })
            ctx.picker.enabled = false
            verify(!ctx.hex.enabled)
            ctx.picker.alpha = 0.8
            compare(ctx.opacity.text, "50", "the field keeps its number while disabled")
            mouseClick(findChild(ctx.picker, "swatch"))
            tryVerify(() => ctx.dialog.visible, 2000, "the swatch still opens the dialog")
            ctx.dialog.reject()
            ctx.picker.enabled = true
            ctx.picker.alpha = 0.7
            compare(ctx.opacity.text, "70")
        }

        function test_dialog() {
            const ctx = make({ defaultValue: "#336699" })
            mouseClick(findChild(ctx.picker, "swatch"))
            tryVerify(() => ctx.dialog.visible, 2000)
            compare(ctx.dialog.selectedColor, Qt.color("#336699"))
            ctx.dialog.accept()
            compare(ctx.values.count, 0, "accepting the colour already chosen changes nothing")

            mouseClick(findChild(ctx.picker, "swatch"))
            tryVerify(() => ctx.dialog.visible, 2000)
            ctx.dialog.selectedColor = "#ff8000"
            ctx.dialog.accept()
            compare(ctx.values.count, 1)
            compare(ctx.picker.value, Qt.color("#FF8000"))
            compare(ctx.hex.text, "FF8000")
        }
    }
}
