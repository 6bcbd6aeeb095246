import QtQuick
import QtTest
import pictora

Item {
    id: root
    width: 300
    height: 200

    Component {
        id: radioComponent
        TRadioButton {
            text: "Original size"
        }
    }

    TestCase {
        name: "TRadioButton"
        when: windowShown

        // Ring border and dot by state: checked wins over pressed.
        function test_indicator_data() {
            return [
                { tag: "plain", checked: false, down: false, border: baseTheme.color.base30, dot: false },
                { tag: "pressed", checked: false, down: true, border: baseTheme.color.base35, dot: false },
                { tag: "checked", checked: true, down: false, border: baseTheme.color.primary50, dot: true, dotColor: baseTheme.color.primary50 },
                { tag: "checked and pressed", checked: true, down: true, border: baseTheme.color.primary50, dot: true, dotColor: baseTheme.color.primary70 },
            ]
        }

        function test_indicator(data) {
            const radio = createTemporaryObject(radioComponent, root, { checked: data.checked, down: data.down })
            const ring = findChild(radio, "ring")
            compare(ring.width, 14)
            compare(ring.border.color, data.border)
            compare(ring.color, baseTheme.color.base70)
            const dot = findChild(radio, "dot")
            compare(dot.visible, data.dot)
            if (data.dot)
                compare(dot.color, data.dotColor)
        }

        function test_text_data() {
            return [
                { tag: "enabled", enabled: true, color: baseTheme.color.base10, opacity: 1 },
                { tag: "disabled", enabled: false, color: baseTheme.color.base30, opacity: 0.3 },
            ]
        }

        function test_text(data) {
            const radio = createTemporaryObject(radioComponent, root, { enabled: data.enabled })
            const label = findChild(radio, "label")
            compare(label.text, "Original size")
            compare(label.color, data.color)
            compare(label.opacity, data.opacity)
            compare(label.leftPadding, 14 + radio.spacing)
        }

        function test_clickChecks() {
            const radio = createTemporaryObject(radioComponent, root)
            mouseClick(radio)
            verify(radio.checked)
            verify(findChild(radio, "dot").visible)
        }
    }
}
