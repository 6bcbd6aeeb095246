import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI

Item {
    id: stage
    width: 500
    height: 500

    Component {
        id: comboComponent
        WComboBox {
            model: [
                { text: "Standard", value: "std", secondary: "v2", secondaryColor: "#FF0000", count: 0 },
                { text: "High fidelity", value: "hf", count: 3 },
                { text: "Low resolution", value: "lr" },
            ]
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "WComboBox"
        when: windowShown

        function openList(combo) {
            combo.popup.open()
            tryCompare(combo.popup, "visible", true)
            waitForRendering(combo.popup.contentItem)
            return combo.popup.contentItem
        }

        function rowItem(list, i) {
            return list.itemAtIndex(i)
        }

        function test_setValue_data() {
            return [
                { tag: "known", value: "hf", index: 1 },
                { tag: "unknown", value: "nope", index: 0 },
                { tag: "strict", value: 1, index: 0 },
            ]
        }
        function test_setValue(data) {
            const combo = createTemporaryObject(comboComponent, stage, { currentIndex: 2 })
            const activated = createTemporaryObject(spyComponent, stage, { target: combo, signalName: "activated" })
            combo.setValue(data.value)
            compare(combo.currentIndex, data.index)
            compare(activated.count, 0)
        }

        function test_emptyModel() {
            const combo = createTemporaryObject(comboComponent, stage, { model: [] })
            combo.setValue("std")
            compare(combo.currentIndex, 0)
            compare(combo.contentLabel.text, "")
            verify(!findChild(combo, "fieldSecondary").visible)
        }

        function test_fieldSecondary() {
            const combo = createTemporaryObject(comboComponent, stage)
            const secondary = findChild(combo, "fieldSecondary")
            compare(combo.contentLabel.text, "Standard")
            verify(secondary.visible)
            compare(secondary.text, "v2")
            compare(secondary.color, "#ff0000")
            combo.currentIndex = 1
            verify(!secondary.visible)
            // A caller's display text is shown as it is.
            combo.displayText = "150%"
            compare(combo.contentLabel.text, "150%")
        }

        function test_autoDot_data() {
            return [
                { tag: "none", auto: null, visible: false },
                { tag: "undefined still shows", auto: undefined, visible: true, modified: true },
                { tag: "-1 still shows", auto: -1, visible: true, modified: true },
                { tag: "equal", auto: "std", visible: true, modified: false },
                { tag: "differs", auto: "hf", visible: true, modified: true },
            ]
        }
        function test_autoDot(data) {
            const combo = createTemporaryObject(comboComponent, stage, { autoValue: data.auto })
            const dot = findChild(combo, "fieldDot")
            compare(dot.visible, data.visible)
            if (data.visible)
                compare(dot.modified, data.modified)
        }

        function test_listDots() {
            const combo = createTemporaryObject(comboComponent, stage, { autoValue: "hf", width: 218 })
            let list = openList(combo)
            // Differs: the recommended row shows a hollow dot, the others none.
            let dots = [0, 1, 2].map(i => findChild(rowItem(list, i), "rowDot"))
            compare(dots.map(d => d.opacity), [0, 1, 0])
            verify(dots[1].modified)
            combo.popup.close()
            combo.currentIndex = 1
            list = openList(combo)
            dots = [0, 1, 2].map(i => findChild(rowItem(list, i), "rowDot"))
            compare(dots.map(d => d.opacity), [0, 1, 0])
            verify(!dots[1].modified)
            verify(!findChild(combo, "fieldDot").modified)
            combo.popup.close()
        }

        function test_counts() {
            const combo = createTemporaryObject(comboComponent, stage, { width: 218 })
            const list = openList(combo)
            compare(rowItem(list, 0).height, 32)
            compare(list.height, 96)
            const zero = findChild(rowItem(list, 0), "rowCount")
            verify(zero.visible)
            compare(zero.text, "0")
            verify(!findChild(rowItem(list, 2), "rowCount").visible)
            const three = findChild(rowItem(list, 1), "rowCount")
            compare(three.color, BrisaStyle.color.textDisabled)
            mouseMove(rowItem(list, 1), 20, 10)
            tryCompare(combo, "highlightedIndex", 1)
            compare(three.color, BrisaStyle.color.textSecondary)
            combo.popup.close()
        }

        function test_choosingRow() {
            const combo = createTemporaryObject(comboComponent, stage, { width: 218 })
            const opened = createTemporaryObject(spyComponent, stage, { target: combo, signalName: "opened" })
            const activated = createTemporaryObject(spyComponent, stage, { target: combo, signalName: "activated" })
            mouseClick(combo)
            tryCompare(combo.popup, "visible", true)
            compare(opened.count, 1)
            const list = combo.popup.contentItem
            waitForRendering(list)
            compare(combo.popup.y, combo.height + 5)
            mouseClick(rowItem(list, 2))
            tryCompare(combo.popup, "visible", false)
            compare(combo.currentIndex, 2)
            compare(activated.count, 1)
            verify(!combo.activeFocus)
        }

        function test_spaceDoesNothing() {
            const combo = createTemporaryObject(comboComponent, stage)
            combo.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!combo.popup.visible)
            openList(combo)
            keyClick(Qt.Key_Space)
            verify(combo.popup.visible)
            combo.popup.close()
        }

        function test_lookByType_data() {
            return [
                { tag: "Default", type: WComboBox.Type.Default, label: WLabel.Type.Body, arrow: "arrow-down.svg", color: "almostWhite" },
                { tag: "Compact", type: WComboBox.Type.Compact, label: WLabel.Type.Label, arrow: "arrow-select-down.svg", color: "lighterGray" },
                { tag: "invalid", type: 9, label: WLabel.Type.Body, arrow: "arrow-down.svg", color: "almostWhite", warn: true },
            ]
        }
        function test_lookByType(data) {
            // An invalid type logs "Invalid type: 9" as an error and draws the Default look.
            const combo = createTemporaryObject(comboComponent, stage, { type: data.type })
            compare(combo.contentLabel.type, data.label)
            verify(String(combo.indicator.source).endsWith(data.arrow))
            compare(combo.contentLabel.color, BrisaStyle.color[data.color])
            combo.enabled = false
            compare(combo.contentLabel.color, BrisaStyle.color.gray)
            compare(combo.indicator.color, BrisaStyle.color.gray)
        }

        function test_outline_data() {
            return [
                { tag: "none", outline: WComboBox.Outline.None, outlineColor: "", border: "transparent" },
                { tag: "none coloured", outline: WComboBox.Outline.None, outlineColor: "#123456", border: "#123456" },
                { tag: "warning wins", outline: WComboBox.Outline.Warning, outlineColor: "#123456", border: "#FFCE21" },
                { tag: "error", outline: WComboBox.Outline.Error, outlineColor: "", border: "#B10E35" },
            ]
        }
        function test_outline(data) {
            const combo = createTemporaryObject(comboComponent, stage,
                                                { outline: data.outline, outlineColor: data.outlineColor })
            compare(combo.background.data[0].strokeColor, Qt.color(data.border))
        }

        // The spinner is made the first time the box is busy and then sits
        // before the text, which moves back once the box is idle again.
        function test_busySpinner() {
            const combo = createTemporaryObject(comboComponent, stage, { width: 218 })
            const slot = findChild(combo, "busySpinner")
            waitForRendering(combo)
            const idleX = combo.contentLabel.x
            verify(!slot.spinner)
            verify(!slot.visible)
            combo.busy = true
            verify(slot.spinner)
            verify(slot.spinner.visible)
            verify(slot.spinner.running)
            tryVerify(() => combo.contentLabel.x >= idleX + slot.spinner.width)
            combo.busy = false
            verify(!slot.visible)
            tryCompare(combo.contentLabel, "x", idleX)
            // Busy from the start.
            const busyCombo = createTemporaryObject(comboComponent, stage, { busy: true })
            verify(findChild(busyCombo, "busySpinner").spinner)
        }
    }
}
