import QtQuick
import QtTest
import BrisaUI
import pictora


Item {
    id: stage
    width: 400
    height: 100

    Component {
        id: hotkeyComponent
        HotkeyDisplay {}
    }

    TestCase {
        name: "HotkeyDisplay"
        when: windowShown

        function test_capWidth_data() {
            return [
                { tag: "letter", key: "A", w: 32 },
                { tag: "command symbol", key: "⌘", w: 32 },
                { tag: "plus", key: "+", w: 32 },
                { tag: "word", key: "Ctrl", w: 40 },
                { tag: "empty", key: "", w: 32 },
            ]
        }
        function test_capWidth(data) {
            compare(SmallControls.capWidth(data.key, 32, 24), data.w)
        }

        // The callers give each platform's key names; a symbol gets a square
        // cap and a word a wide one.
        function test_caps_data() {
            return [
                { tag: "macOS names", keys: ["⇧", "⌘", "A"], square: [true, true, true], joiners: 2 },
                { tag: "other platforms' names", keys: ["Ctrl", "Shift", "A"], square: [false, false, true], joiners: 2 },
                { tag: "zoom in", keys: ["Ctrl", "+"], square: [false, true], joiners: 1 },
                { tag: "one key", keys: ["→"], square: [true], joiners: 0 },
            ]
        }
        function test_caps(data) {
            const view = createTemporaryObject(hotkeyComponent, stage, { hotkey: data.keys })
            verify(view)
            compare(view.count, data.keys.length)
            compare(view.height, 32)
            let joiners = 0
            let right = 0
            for (let i = 0; i < view.count; ++i) {
                const item = view.itemAtIndex(i)
                const cap = findChild(item, "keyCap")
                const text = findChild(item, "keyText")
                compare(text.text, data.keys[i], "shown unchanged")
                compare(cap.height, 32)
                compare(cap.radius, 4)
                compare(cap.border.width, 1)
                if (data.square[i])
                    compare(cap.width, 32)
                else
                    compare(cap.width, text.implicitWidth + 16)
                const joiner = findChild(item, "joiner")
                if (joiner.visible) {
                    ++joiners
                    compare(joiner.text, "+")
                    compare(joiner.x, cap.width + 8)
                }
                if (i > 0)
                    compare(item.x, right + 8, "8 px between keys")
                right = item.x + item.width
            }
            compare(joiners, data.joiners)
            compare(view.implicitWidth, right)
        }

        function test_colours() {
            const view = createTemporaryObject(hotkeyComponent, stage,
                                               { hotkey: ["A"], backgroundColor: "#102030", borderColor: "#405060", textColor: "#708090" })
            const item = view.itemAtIndex(0)
            compare(findChild(item, "keyCap").color, Qt.color("#102030"))
            compare(findChild(item, "keyCap").border.color, Qt.color("#405060"))
            compare(findChild(item, "keyText").color, Qt.color("#708090"))
            const plain = createTemporaryObject(hotkeyComponent, stage, { hotkey: ["A"] })
            compare(findChild(plain.itemAtIndex(0), "keyCap").color, BrisaStyle.color.darkestGray)
        }
    }
}
