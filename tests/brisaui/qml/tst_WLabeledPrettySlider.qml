import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 600
    height: 400

    // The window's plane, lying above the controls.
    WTooltipPlane {
        id: testPlane
        anchors.fill: parent
        z: 10
    }

    Item {
        id: holder
        x: 50
        y: 40
        width: 300
        height: 100
    }

    Component {
        id: sliderComponent
        WLabeledPrettySlider {
            width: 218
            text: "Strength"
            from: 0
            to: 100
            value: 50
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: tc
        name: "WLabeledPrettySlider"
        when: windowShown

        property var previousPlane: null

        function initTestCase() {
            previousPlane = BrisaStyle.tooltipPlane
            BrisaStyle.tooltipPlane = testPlane
        }
        function cleanupTestCase() {
            BrisaStyle.tooltipPlane = previousPlane
        }
        // Every control of the previous test is gone: so is its popup.
        function init() {
            tryVerify(function() { return planeChild("WHoverSliderView") === null
                                          && planeChild("TooltipMouseArea") === null })
        }
        function cleanup() {
            BrisaStyle.darkMode = true
            holder.visible = true
            mouseMove(stage, 590, 390)
        }

        function planeChild(name) {
            for (let i = 0; i < testPlane.children.length; ++i) {
                if (testPlane.children[i].objectName === name)
                    return testPlane.children[i]
            }
            return null
        }
        function planeChildCount(name) {
            let n = 0
            for (let i = 0; i < testPlane.children.length; ++i)
                n += testPlane.children[i].objectName === name ? 1 : 0
            return n
        }
        // A tip in the plane, visible, with this text.
        function shownTip(text) {
            for (let i = 0; i < testPlane.children.length; ++i) {
                const child = testPlane.children[i]
                if (child.visible && child.text === text)
                    return true
            }
            return false
        }
        function make(props) {
            return createTemporaryObject(sliderComponent, holder, props ?? {})
        }
        function spy(target, signalName) {
            return createTemporaryObject(spyComponent, stage, { target: target, signalName: signalName })
        }
        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }
        function hoverIcon(control) {
            const icon = findChild(control, "icon")
            mouseMove(icon, 6, 6)
            tryVerify(function() { return planeChild("WHoverSliderView") !== null })
            return icon
        }

        // Resting on the icon opens the popup 200 ms later, centred 8 below
        // the icon, with its hover area, both in the plane.
        function test_hoverShowsBelowIcon() {
            const control = make()
            const icon = findChild(control, "icon")
            mouseMove(icon, 6, 6)
            verify(planeChild("WHoverSliderView") === null)
            hoverIcon(control)
            const view = planeChild("WHoverSliderView")
            const area = planeChild("TooltipMouseArea")
            verify(area !== null)
            verify(view.visible)
            compare(view.parent, testPlane)
            compare(area.parent, testPlane)
            const p = icon.mapToItem(testPlane, 0, 0)
            compare(view.x, p.x + icon.width / 2 - 60)
            compare(view.y, p.y + icon.height + 8)
            compare(view.width, 120)
            compare(view.height, 40)
            compare(view.sliderValue, 50)
            // A second rest on the box shows no second popup.
            mouseMove(findChild(control, "valueBox"), 80, 15)
            wait(300)
            compare(planeChildCount("WHoverSliderView"), 1)
            compare(planeChildCount("TooltipMouseArea"), 1)
        }

        function test_leavingHides() {
            const control = make()
            hoverIcon(control)
            mouseMove(stage, 590, 390)
            tryVerify(function() { return planeChild("WHoverSliderView") === null
                                          && planeChild("TooltipMouseArea") === null })
        }

        // The popup must never outlive its control in the plane.
        function test_endOfControlRemovesPopup_data() {
            return [
                { tag: "destroyed", end: function(c) { c.destroy(); wait(0) } },
                { tag: "hidden", end: function(c) { c.visible = false } },
                { tag: "parent hidden", end: function(c) { holder.visible = false } },
                { tag: "disabled", end: function(c) { c.enabled = false } },
            ]
        }
        function test_endOfControlRemovesPopup(data) {
            const control = make()
            hoverIcon(control)
            const view = planeChild("WHoverSliderView")
            data.end(control)
            verify(!view.visible)
            tryVerify(function() { return planeChild("WHoverSliderView") === null
                                          && planeChild("TooltipMouseArea") === null })
        }

        function test_editingHidesPopup() {
            const control = make()
            hoverIcon(control)
            control.openEditor().forceActiveFocus()
            verify(control.isEditing)
            tryVerify(function() { return planeChild("WHoverSliderView") === null })
            control.textField.focus = false
        }

        function test_noPopupWithoutHoverSliderEnabled() {
            const control = make({ hoverSliderEnabled: false })
            const moved = spy(control, "moved")
            const finished = spy(control, "editingFinished")
            const box = findChild(control, "valueBox")
            mouseMove(findChild(control, "icon"), 6, 6)
            wait(300)
            mousePress(box, 4, 15)
            mouseMove(box, 60, 15)
            mouseRelease(box, 60, 15)
            compare(control.value, 50)
            compare(moved.count, 0)
            compare(finished.count, 0)
            verify(planeChild("WHoverSliderView") === null)
        }

        // A press shows the popup at once; its handle follows the box drag,
        // while its range stays the one it was made with.
        function test_pressShowsPopupAndDragFollows() {
            const control = make()
            const box = findChild(control, "valueBox")
            mousePress(box, 4, 15)
            const view = planeChild("WHoverSliderView")
            verify(view !== null && view.visible)
            mouseMove(box, 4 + box.width / 4, 15)
            compare(control.value, 75)
            compare(view.sliderValue, 75)
            compare(findChild(view, "fill").width, 75)
            mouseRelease(box, 4 + box.width / 4, 15)
            control.to = 200
            compare(view.sliderTo, 100)
            control.value = 20
            compare(view.sliderValue, 20)
        }

        function test_boxDrag_data() {
            return [
                // The 102 px box spans the range: 26 px is 25.49.
                { tag: "quarter of the box", dx: 26, value: 75, moves: 1 },
                { tag: "past the right end", dx: 300, value: 100, moves: 1 },
                { tag: "past the left end", dx: -300, value: 0, moves: 1 },
                { tag: "no movement", dx: 0, value: 50, moves: 0 },
                { tag: "snaps to the step", dx: 26, decimals: 1, value: 75.5, moves: 1 },
            ]
        }
        function test_boxDrag(data) {
            const control = make({ decimals: data.decimals ?? 0 })
            const moved = spy(control, "moved")
            const finished = spy(control, "editingFinished")
            const box = findChild(control, "valueBox")
            compare(box.width, 102)
            mousePress(box, 4, 15)
            verify(control.pressed)
            if (data.dx !== 0)
                mouseMove(box, 4 + data.dx, 15)
            mouseRelease(box, 4 + data.dx, 15)
            verify(!control.pressed)
            compare(control.value.toFixed(4), data.value.toFixed(4))
            compare(moved.count, data.moves)
            compare(finished.count, 1)
            compare(control.shownText, data.value.toFixed(data.decimals ?? 0))
        }

        // A range start off the step grid: the drag snaps below it, the slider
        // clamps back, and every such move still reports.
        function test_dragBelowOffGridFrom() {
            const control = make({ from: 0.2, to: 10, value: 5 })
            const moved = spy(control, "moved")
            const box = findChild(control, "valueBox")
            mousePress(box, 4, 15)
            mouseMove(box, -50, 15)
            mouseMove(box, -51, 15)
            mouseRelease(box, -51, 15)
            compare(control.value, 0.2)
            compare(moved.count, 2)
        }

        // The popup's full width spans the range: 10 px in gives 1/12 of it.
        function test_popupDrag() {
            const control = make({ from: 0, to: 120, value: 60 })
            const moved = spy(control, "moved")
            const finished = spy(control, "editingFinished")
            hoverIcon(control)
            const view = planeChild("WHoverSliderView")
            mouseMove(view, 60, 20)
            mousePress(view, 60, 20)
            compare(control.value, 60)
            mouseMove(view, 10, 20)
            compare(control.value, 10)
            compare(view.sliderValue, 10)
            mouseMove(view, 130, 20)
            compare(control.value, 120)
            mouseMove(view, 60, 20)
            compare(control.value, 60)
            mouseRelease(view, 60, 20)
            compare(moved.count, 3)
            compare(finished.count, 1)
            // The pointer is over the popup: it stays.
            wait(300)
            verify(planeChild("WHoverSliderView") !== null)
        }

        function test_typedValue_data() {
            return [
                { tag: "plain number", typed: "42", value: 42, text: "42", finished: 1 },
                { tag: "two decimals", decimals: 2, typed: "1.25", value: 1.25, text: "1.25", finished: 1 },
                // The comma is no decimal point and no cut: it is dropped.
                { tag: "group separator", to: 10000, typed: "5,000", value: 5000, text: "5000", finished: 1 },
                { tag: "equal value stays as typed", decimals: 2, start: 1.5, typed: "1.5", value: 1.5, text: "1.5", finished: 1 },
                { tag: "out of range", typed: "500", value: 50, text: "50", finished: 0 },
                { tag: "out of range, real", decimals: 1, typed: "250.5", value: 50, text: "50.0", finished: 0 },
            ]
        }
        function test_typedValue(data) {
            const control = make({ decimals: data.decimals ?? 0, to: data.to ?? 100, value: data.start ?? 50 })
            const finished = spy(control, "editingFinished")
            const moved = spy(control, "moved")
            control.openEditor().forceActiveFocus()
            verify(control.isEditing)
            control.textField.selectAll()
            typeText(data.typed)
            keyClick(Qt.Key_Return)
            control.textField.focus = false
            verify(!control.isEditing)
            compare(control.value, data.value)
            compare(control.textField.text, data.text)
            compare(finished.count, data.finished)
            compare(moved.count, 0)
        }

        function test_outsideValueEndsEditAndCommitsTyped() {
            const control = make({ value: 30 })
            control.openEditor().forceActiveFocus()
            control.textField.selectAll()
            typeText("70")
            control.value = 10
            verify(!control.isEditing)
            verify(!control.textField.activeFocus)
            compare(control.value, 70)
            compare(control.textField.text, "70")
        }

        function test_pressWhileTypingCommitsThenDragsFromOldValue() {
            const control = make({ value: 30 })
            const box = findChild(control, "valueBox")
            control.openEditor().forceActiveFocus()
            control.textField.selectAll()
            typeText("80")
            mousePress(box, 4, 15)
            compare(control.value, 80)
            verify(!control.isEditing)
            mouseMove(box, 4 + box.width / 10, 15)
            compare(control.value, 40)
            mouseRelease(box, 4 + box.width / 10, 15)
        }

        function test_labelDoubleClickRestoresDefault() {
            const control = make({ value: 50, defaultValue: 20 })
            const moved = spy(control, "moved")
            const finished = spy(control, "editingFinished")
            compare(control.shownText, "20")
            control.value = 70
            compare(control.shownText, "70")
            mouseDoubleClickSequence(findChild(control, "labelArea"))
            compare(control.value, 20)
            compare(control.shownText, "20")
            compare(moved.count, 0)
            compare(finished.count, 0)
        }

        function test_dot_data() {
            return [
                { tag: "none (-1)", from: 1, auto: -1, dark: true, visible: false },
                { tag: "none (-Infinity)", from: 1, auto: -Infinity, dark: true, visible: false },
                { tag: "equal, dark", auto: 50, dark: true, visible: true, modified: false },
                { tag: "equal, light", auto: 50, dark: false, visible: true, modified: false },
                { tag: "differs, dark", auto: 40, dark: true, visible: true, modified: true },
                { tag: "differs, light", auto: 40, dark: false, visible: false, modified: true },
            ]
        }
        function test_dot(data) {
            BrisaStyle.darkMode = data.dark
            const control = make({ from: data.from ?? 0, autoValue: data.auto })
            const dot = findChild(control, "autoPilotDot")
            compare(dot.visible, data.visible)
            if (data.modified !== undefined)
                compare(dot.modified, data.modified)
            compare(dot.width, data.dark ? 4 : 6)
        }

        function test_iconTint() {
            const control = make({ from: 1, to: 100, value: 50 })
            verify(Qt.colorEqual(control.computedIconColor, BrisaStyle.color.textSecondary))
            control.gradient = Qt.createQmlObject(
                'import QtQuick; Gradient { GradientStop { position: 0; color: "#000000" } '
                + 'GradientStop { position: 1; color: "#ff0000" } }', control)
            // Sampled at value / (to - from + 1): 50 / 100, not 49 / 99.
            fuzzyCompare(control.computedIconColor.r, 0.5, 0.001)
            fuzzyCompare(control.gradientColorAt(2).r, 1, 0.001)
            fuzzyCompare(control.gradientColorAt(-1).r, 0, 0.001)
        }
            // The field is made only when editing starts: by a press on the shown
        // value (its text selected, as a press on the field itself leaves it)
        // or by the focus reaching the value by Tab. It then
        // shows what the plain text showed, and the text no longer shows.
        function test_fieldIsMadeWhenEditingStarts_data() {
            return [
                { tag: "press on the value", start: "press" },
                { tag: "Tab", start: "tab" },
                { tag: "from a caller", start: "call" },
            ]
        }
        function test_fieldIsMadeWhenEditingStarts(data) {
            const control = make({ decimals: 1, value: 50 })
            control.value = 12.5
            const shown = findChild(control, "shownValue")
            compare(control.textField, null, "no field before editing")
            compare(shown.text, "12.5")
            compare(control.shownText, "12.5")
            if (data.start === "press") {
                mouseClick(shown, shown.width - 2, shown.height / 2)
            } else if (data.start === "tab") {
                control.forceActiveFocus()
                keyClick(Qt.Key_Tab)
            } else {
                control.editValue()
            }
            verify(control.textField !== null, "a field once editing started")
            verify(control.textField.activeFocus)
            verify(control.isEditing)
            compare(control.textField.text, "12.5")
            compare(shown.text, "", "the plain text hides under the field")
            compare(control.textField.selectedText, "12.5")
            typeText("33.3")
            keyClick(Qt.Key_Return)
            compare(control.value, 33.3)
            compare(control.shownText, "33.3")
            // The field stays; the value moved from outside shows in it.
            const field = control.textField
            control.value = 7
            compare(control.textField, field)
            compare(control.shownText, "7.0")
        }

        // Text shown by a caller before and after the field is made; the
        // field's Up and Down keys take the caller's steps.
        function test_shownTextAndSteps() {
            const control = make({ value: 50,
                                   increment: function(n) { return n * 2 },
                                   decrement: function(n) { return n - 7 } })
            control.showText("64")
            compare(findChild(control, "shownValue").text, "64")
            const field = control.openEditor()
            compare(field.text, "64")
            control.showText("40")
            compare(field.text, "40")
            field.forceActiveFocus()
            keyClick(Qt.Key_Up)
            compare(field.text, "100")
            keyClick(Qt.Key_Down)
            compare(field.text, "93")
            // The range the field accepts is the slider's.
            field.selectAll()
            typeText("101")
            verify(field.showError)
            field.focus = false
        }

        // The unit label is made only on a slider that shows a unit.
        function test_unitsMadeWhenGiven() {
            const control = make()
            compare(findChild(control, "units"), null)
            control.units = "PX"
            const units = findChild(control, "units")
            verify(units !== null && units.visible)
            compare(units.text, "PX")
            control.units = "X"
            compare(units.text, "X")
        }

        // The label's tip is made when the pointer first reaches the label,
        // kept after it leaves, and shown by the plane after the rest; a
        // label without tip text never makes one.
        function test_labelTipIsMadeOnFirstHover_data() {
            return [
                { tag: "with a tip", tip: "About strength", made: true },
                { tag: "no tip text", tip: "", made: false },
            ]
        }
        function test_labelTipIsMadeOnFirstHover(data) {
            const control = make({ labelTip: data.tip })
            compare(control.labelTipItem, null, "no tip before the pointer came")
            mouseMove(control.label, 10, 10)
            if (!data.made) {
                wait(50)
                compare(control.labelTipItem, null, "no tip without text")
                return
            }
            tryVerify(() => control.labelTipItem !== null, 2000, "a tip once pointed at")
            const tip = control.labelTipItem
            compare(tip.text, data.tip)
            compare(tip.parent, control.label)
            // The next hover delivery reaches the new tip.
            mouseMove(control.label, 12, 10)
            tryVerify(() => tip.hovered, 2000, "the tip sees the pointer")
            tryVerify(() => shownTip(data.tip), 3000, "the plane shows the tip")
            control.labelTip = "Changed"
            compare(tip.text, "Changed")
            mouseMove(stage, 590, 390)
            compare(control.labelTipItem, tip, "the tip is kept")
            // The double click on the label still reaches the label's area.
            control.defaultValue = 10
            control.value = 60
            mouseDoubleClickSequence(findChild(control, "labelArea"))
            compare(control.value, 10)
        }
    }
}
