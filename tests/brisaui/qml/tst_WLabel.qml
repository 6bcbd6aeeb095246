import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "WLabel"
        when: windowShown

        Component {
            id: labelComponent
            WLabel {}
        }

        Component {
            id: hoverStandIn
            Item {
                property bool hovered: false
            }
        }

        function test_typeScale_data() {
            return [
                { tag: "Heading", type: WLabel.Type.Heading, size: 16, weight: 600, line: 17, italic: false, spacing: 0 },
                { tag: "CTA", type: WLabel.Type.CTA, size: 14, weight: 600, line: 17, italic: false, spacing: 0 },
                { tag: "Title", type: WLabel.Type.Title, size: 12, weight: 500, line: 15, italic: false, spacing: 0 },
                { tag: "Body", type: WLabel.Type.Body, size: 12, weight: 400, line: 15, italic: false, spacing: 0 },
                { tag: "Footnote", type: WLabel.Type.Footnote, size: 12, weight: 400, line: 15, italic: true, spacing: 0 },
                { tag: "Label", type: WLabel.Type.Label, size: 10, weight: 400, line: 12, italic: false, spacing: 0.25 },
                { tag: "unscoped Label", type: WLabel.Label, size: 10, weight: 400, line: 12, italic: false, spacing: 0.25 },
                { tag: "out of range", type: 42, size: 12, weight: 400, line: 15, italic: false, spacing: 0 },
                { tag: "negative", type: -1, size: 12, weight: 400, line: 15, italic: false, spacing: 0 },
            ]
        }

        function test_typeScale(data) {
            const label = createTemporaryObject(labelComponent, stage, { type: data.type, text: "Line" })
            compare(label.font.family, "Inter")
            compare(label.font.pixelSize, data.size)
            compare(label.font.weight, data.weight)
            compare(label.font.italic, data.italic)
            fuzzyCompare(label.font.letterSpacing, data.spacing, 0.001)
            compare(label.lineHeightMode, Text.FixedHeight)
            compare(label.lineHeight, data.line)
            // Each further line advances by exactly the fixed line height.
            const oneLine = label.implicitHeight
            label.text = "one\ntwo\nthree"
            compare(label.implicitHeight - oneLine, 2 * data.line)
            compare(label.lineCount, 3)
        }

        function test_defaults() {
            const label = createTemporaryObject(labelComponent, stage)
            compare(label.type, WLabel.Type.Body)
            compare(label.wrapMode, Text.Wrap)
            compare(label.color, BrisaStyle.color.almostWhite)
            compare(label.linkColor, BrisaStyle.color.primeBlue)
            compare(label.hovered, false)
        }

        function test_callerOverridesTypeMembers() {
            const label = createTemporaryObject(labelComponent, stage,
                                                { type: WLabel.Type.Label, "font.weight": 600, "font.letterSpacing": 1 })
            compare(label.font.pixelSize, 10)
            compare(label.font.weight, 600)
            compare(label.font.letterSpacing, 1)
        }

        // Labels are made by the hundred: one without a tooltip holds no
        // object of its own, and a tooltip given with the label is loaded.
        function test_noObjectsWithoutTooltip() {
            const label = createTemporaryObject(labelComponent, stage, { text: "Plain" })
            compare(label.children.length, 0)
            compare(label.data.length, 0)
            const tipped = createTemporaryObject(labelComponent, stage, { text: "Tip", tooltip: hoverStandIn })
            compare(tipped.children.length, 1)
            const tip = tipped.children[0].item
            verify(tip)
            tip.hovered = true
            compare(tipped.hovered, true)
        }

        function test_tooltipHoverChangesColor() {
            const label = createTemporaryObject(labelComponent, stage, { text: "Tip" })
            compare(label.hovered, false)
            label.tooltip = hoverStandIn
            const tip = label.children[label.children.length - 1].item
            verify(tip)
            compare(tip.width, label.width)
            compare(label.color, BrisaStyle.color.almostWhite)
            tip.hovered = true
            compare(label.hovered, true)
            compare(label.color, BrisaStyle.color.lightestGray)
            // Clearing the tooltip destroys the item and the hover with it.
            label.tooltip = null
            compare(label.hovered, false)
            compare(label.color, BrisaStyle.color.almostWhite)
        }

        function test_themeSwitchRecolours() {
            const label = createTemporaryObject(labelComponent, stage)
            BrisaStyle.darkMode = false
            compare(label.color, BrisaStyle.color.almostWhite)
            compare(String(label.color), "#171717")
            BrisaStyle.darkMode = true
            compare(String(label.color), "#f2f2f2")
        }
    }
}
