import QtQuick
import QtTest
import BrisaUI
import pictora

Item {
    id: root
    width: 800
    height: 600

    // The window's key handling for what the dialog does not take.
    Item {
        id: windowKeys
        anchors.fill: parent
        property int returns: 0
        Keys.onReturnPressed: ++returns
    }

    Component {
        id: dialogComponent
        TMessageDialog {
            icon: BrisaStyle.icon.helpQuestion
            title: "Discard changes?"
            message: "The edits of this image will be lost."
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: testCase
        name: "TMessageDialog"
        when: windowShown

        property Item focusParent: null

        // The window's focus scope lives in this window while a test runs.
        function init() {
            focusParent = globalFocus.parent
            globalFocus.parent = windowKeys
            windowKeys.returns = 0
        }

        function cleanup() {
            globalFocus.parent = focusParent
        }

        function make(properties) {
            const dialog = createTemporaryObject(dialogComponent, root, properties || {})
            const spies = {}
            for (const name of ["close", "cancel", "confirm"])
                spies[name] = createTemporaryObject(spyComponent, testCase, { target: dialog, signalName: name })
            return [dialog, spies]
        }

        function shown(dialog) {
            dialog.show()
            verify(dialog.item)
            // Focus is asked for on the next turn of the event loop.
            tryVerify(() => dialog.item.activeFocus)
            return dialog.item
        }

        function counts(spies) {
            return [spies.close.count, spies.cancel.count, spies.confirm.count]
        }

        function test_hiddenUntilShown() {
            const [dialog] = make()
            verify(!dialog.active)
            verify(!dialog.item)
            const content = shown(dialog)
            compare(dialog.y, 49)
            compare(content.height, root.height - 49)
            compare(findChild(content, "card").width, 274)
        }

        // Each way out emits its own signal once and hides the dialog.
        function test_waysOut_data() {
            return [
                { tag: "Return", key: Qt.Key_Return, counts: [0, 0, 1] },
                { tag: "Enter", key: Qt.Key_Enter, counts: [0, 0, 1] },
                { tag: "Escape", key: Qt.Key_Escape, counts: [0, 1, 0] },
                { tag: "confirm button", button: "confirmButton", counts: [0, 0, 1] },
                { tag: "cancel button", button: "cancelButton", counts: [0, 1, 0] },
                { tag: "dimmed area", button: "overlay", at: [5, 5], counts: [1, 0, 0] },
            ]
        }

        function test_waysOut(data) {
            const [dialog, spies] = make()
            const content = shown(dialog)
            if (data.key !== undefined) {
                keyClick(data.key)
            } else {
                const target = findChild(content, data.button)
                if (data.at)
                    mouseClick(target, data.at[0], data.at[1])
                else
                    mouseClick(target)
            }
            compare(counts(spies), data.counts)
            verify(!dialog.active)
            tryVerify(() => dialog.item === null)
            verify(globalFocus.activeFocus)
        }

        // The second Return goes to the window once the dialog is gone.
        function test_secondReturnReachesTheWindow() {
            const [dialog, spies] = make()
            shown(dialog)
            keyClick(Qt.Key_Return)
            compare(spies.confirm.count, 1)
            compare(windowKeys.returns, 0)
            keyClick(Qt.Key_Return)
            compare(spies.confirm.count, 1)
            compare(windowKeys.returns, 1)
        }

        function test_showBuildsAnew() {
            const [dialog, spies] = make()
            shown(dialog)
            keyClick(Qt.Key_Escape)
            const content = shown(dialog)
            keyClick(Qt.Key_Return)
            compare(counts(spies), [0, 1, 1])
            verify(!dialog.active)
        }

        // Without a second message its label takes no room, spacing included.
        function test_secondaryMessageRoom_data() {
            return [
                { tag: "none", text: "", shown: false },
                { tag: "given", text: "You can undo this later.", shown: true },
            ]
        }

        function test_secondaryMessageRoom(data) {
            const [dialog] = make({ secondaryMessage: data.text })
            const content = shown(dialog)
            const texts = findChild(content, "texts")
            const message = findChild(content, "message")
            const secondary = findChild(content, "secondaryMessage")
            compare(secondary.visible, data.shown)
            const expected = 34 + 4 + message.height + (data.shown ? 4 + secondary.height : 0)
            compare(texts.height, expected)
            if (data.shown)
                verify(secondary.height >= 12 + secondary.contentHeight)
            const card = findChild(content, "card")
            compare(card.height, 16 + texts.height + 16 + 32 + 16)
        }

        function test_buttons() {
            const [dialog] = make({ confirmText: "Discard", confirmColor: "#B10E35", buttonWidth: 90, buttonHeight: 30 })
            const content = shown(dialog)
            const confirm = findChild(content, "confirmButton")
            const cancel = findChild(content, "cancelButton")
            compare(confirm.width, 90)
            compare(confirm.height, 30)
            compare(confirm.color, Qt.color("#B10E35"))
            compare(cancel.color, baseTheme.color.base10o04)
            compare(cancel.border.color, baseTheme.color.base10o08)
            verify(cancel.x < confirm.x)
            compare(findChild(confirm, "buttonText").text, "Discard")
            compare(findChild(cancel, "buttonText").text, "Cancel")
        }
    }
}
