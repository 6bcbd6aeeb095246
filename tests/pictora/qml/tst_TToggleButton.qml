import QtQuick
import QtTest
import BrisaUI
import pictora

Item {
    id: root
    width: 400
    height: 200

    Component {
        id: toggleComponent
        TToggleButton {
            width: 240
            leftText: "Before"
            rightText: "After"
        }
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    TestCase {
        name: "TToggleButton"
        when: windowShown

        function make(properties) {
            const toggle = createTemporaryObject(toggleComponent, root, properties || {})
            const spy = createTemporaryObject(spyComponent, root, { target: toggle })
            return [toggle, spy]
        }

        // Only 0 and 1 are taken, and never reported as a click.
        function test_setValue_data() {
            return [
                { tag: "right", index: 1, value: 1, text: "After" },
                { tag: "left", index: 0, value: 0, text: "Before" },
                { tag: "two", index: 2, value: 0, text: "Before" },
                { tag: "minus one", index: -1, value: 0, text: "Before" },
            ]
        }

        function test_setValue(data) {
            const [toggle, spy] = make()
            toggle.setValue(data.index)
            compare(toggle.value, data.value)
            compare(toggle.currentText, data.text)
            compare(spy.count, 0)
        }

        function test_clickSelectsTheOtherHalfOnly() {
            const [toggle, spy] = make()
            mouseClick(findChild(toggle, "leftHalf"))
            compare(toggle.value, 0)
            compare(spy.count, 0)
            mouseClick(findChild(toggle, "rightHalf"))
            compare(toggle.value, 1)
            compare(toggle.currentText, "After")
            compare(spy.count, 1)
            mouseClick(findChild(toggle, "rightHalf"))
            compare(spy.count, 1)
            mouseClick(findChild(toggle, "leftHalf"))
            compare(toggle.value, 0)
            compare(spy.count, 2)
        }

        function test_valueIsWritable() {
            const [toggle, spy] = make({ value: 1 })
            compare(toggle.currentText, "After")
            verify(findChild(toggle, "rightHalf").selected)
            compare(spy.count, 0)
        }

        // Icons show when set; texts only while not small.
        function test_contentShown_data() {
            const icon = BrisaStyle.icon.moon
            return [
                { tag: "texts only", props: {}, icons: [false, false], texts: [true, true] },
                { tag: "icons and texts", props: { leftIcon: icon, rightIcon: icon }, icons: [true, true], texts: [true, true] },
                { tag: "small with both icons", props: { small: true, leftIcon: icon, rightIcon: icon }, icons: [true, true], texts: [false, false] },
                { tag: "small with one icon", props: { small: true, rightIcon: icon }, icons: [false, true], texts: [false, false] },
                { tag: "empty text", props: { leftText: "" }, icons: [false, false], texts: [false, true] },
            ]
        }

        function test_contentShown(data) {
            const [toggle] = make(data.props)
            const halves = [findChild(toggle, "leftHalf"), findChild(toggle, "rightHalf")]
            for (let i = 0; i < 2; ++i) {
                compare(findChild(halves[i], "icon").visible, data.icons[i], "icon " + i)
                compare(findChild(halves[i], "text").visible, data.texts[i], "text " + i)
            }
        }

        // The selected half's fill and text colours, Vureruviz or not.
        function test_colours_data() {
            return [
                { tag: "plain", isAuto: false, fill: BrisaStyle.color.darkGray, text: baseTheme.color.base10 },
                { tag: "auto", isAuto: true, fill: baseTheme.color.auto50, text: baseTheme.color.auto70 },
            ]
        }

        function test_colours(data) {
            const [toggle] = make({ isAuto: data.isAuto })
            const selected = findChild(toggle, "leftHalf")
            const other = findChild(toggle, "rightHalf")
            compare(selected.color, data.fill)
            compare(findChild(selected, "text").color, data.text)
            compare(findChild(selected, "text").opacity, 1)
            compare(other.color, BrisaStyle.color.almostBlack)
            compare(findChild(other, "text").color, baseTheme.color.base20)
            compare(findChild(other, "text").opacity, 0.7)
        }

        function test_halvesShareTheWidth() {
            const [toggle] = make()
            compare(toggle.height, 32)
            const left = findChild(toggle, "leftHalf")
            const right = findChild(toggle, "rightHalf")
            compare(left.width, right.width)
            compare(left.width + right.width + 2 + 4, 240)
            compare(left.height, 28)
        }
    }
}
