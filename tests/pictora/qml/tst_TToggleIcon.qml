import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI
import pictora


Item {
    id: stage
    width: 400
    height: 200

    Component {
        id: toggleComponent
        TToggleIcon {
            icons: [BrisaStyle.icon.check, BrisaStyle.icon.close, BrisaStyle.icon.undo]
        }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        name: "TToggleIcon"
        when: windowShown

        function selection(toggle) {
            return [0, 1, 2].map(i => findChild(toggle, "toggleButton" + i).selected)
        }

        function test_isToggleIndex_data() {
            return [
                { tag: "first", index: 0, count: 3, ok: true },
                { tag: "last", index: 2, count: 3, ok: true },
                { tag: "past the end", index: 3, count: 3, ok: false },
                { tag: "negative", index: -1, count: 3, ok: false },
                { tag: "empty list", index: 0, count: 0, ok: false },
                { tag: "fraction", index: 1.5, count: 3, ok: false },
            ]
        }
        function test_isToggleIndex(data) {
            compare(SmallControls.isToggleIndex(data.index, data.count), data.ok)
        }

        function test_defaults() {
            const toggle = createTemporaryObject(toggleComponent, stage)
            compare(toggle.value, 0)
            compare(toggle.type, WButton.Type.Tertiary)
            compare(toggle.implicitWidth, 144)
            compare(toggle.implicitHeight, 48)
            compare(selection(toggle), [true, false, false])
            compare(findChild(toggle, "toggleButton1").width, 48)
        }

        function test_setValue_data() {
            return [
                { tag: "third", index: 2, value: 2, changes: 1 },
                { tag: "past the end", index: 3, value: 0, changes: 0 },
                { tag: "negative", index: -1, value: 0, changes: 0 },
                { tag: "already selected", index: 0, value: 0, changes: 0 },
            ]
        }
        function test_setValue(data) {
            const toggle = createTemporaryObject(toggleComponent, stage)
            const spy = createTemporaryObject(spyComponent, stage, { target: toggle, signalName: "valueChanged" })
            toggle.setValue(data.index)
            compare(toggle.value, data.value)
            compare(spy.count, data.changes)
            compare(selection(toggle), [0, 1, 2].map(i => i === data.value))
        }

        // The window's focus scope is put into the test window for the
        // time of a test, as it lives in the main window.
        property var focusHome: null
        function init() {
            focusHome = globalFocus.parent
            globalFocus.parent = stage
        }
        function cleanup() {
            globalFocus.parent = focusHome
        }

        function test_clickHandsFocusBack() {
            const toggle = createTemporaryObject(toggleComponent, stage)
            const spy = createTemporaryObject(spyComponent, stage, { target: toggle, signalName: "valueChanged" })
            globalFocus.focus = false
            const button = findChild(toggle, "toggleButton1")
            mouseClick(button)
            compare(toggle.value, 1)
            compare(spy.count, 1)
            compare(selection(toggle), [false, true, false])
            verify(!button.activeFocus)
            verify(globalFocus.activeFocus)
            // The selected button again: only the focus step.
            globalFocus.focus = false
            mouseClick(button)
            compare(spy.count, 1)
            verify(globalFocus.activeFocus)
        }

        function test_emptyList() {
            const toggle = createTemporaryObject(toggleComponent, stage, { icons: [] })
            compare(toggle.implicitWidth, 0)
            toggle.setValue(0)
            compare(toggle.value, 0)
            compare(findChild(toggle, "toggleButton0"), null)
        }
    }
}
