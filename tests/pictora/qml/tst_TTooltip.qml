import QtQuick
import QtTest
import pictora

Item {
    id: stage
    width: 600
    height: 400

    TestCase {
        id: testCase
        name: "TTooltip"
        when: windowShown

        Component {
            id: tipComponent
            Item {
                property alias tip: _tip
                width: 600
                height: 400
                TTooltip {
                    id: _tip
                    anchors.left: parent.left
                    anchors.top: parent.top
                }
            }
        }

        function make(props) {
            const holder = createTemporaryObject(tipComponent, stage)
            for (const key in props) {
                if (key === "parentEnabled")
                    holder.enabled = props[key]
                else
                    holder.tip[key] = props[key]
            }
            return holder.tip
        }

        function init() {
            failOnWarning(/Binding loop/)
        }

        function labelOf(tip) {
            return tip.children[0]
        }

        function test_defaults() {
            const tip = make({ text: "A long explanation that does not fit on one line of a tooltip two hundred and seventy pixels wide." })
            compare(tip.visible, false)
            compare(tip.mode, TTooltip.Mode.MultiLine)
            compare(tip.style, TTooltip.Style.Dark)
            compare(tip.margin, 16)
            compare(tip.width, 270)
            compare(tip.radius, 4)
            const label = labelOf(tip)
            compare(label.width, 238)
            compare(label.wrapMode, Text.Wrap)
            verify(label.lineCount > 1, "the text wraps")
            compare(tip.height, label.height + 32)
            // Anchored to an edge without a margin of its own: 20 px in.
            compare(tip.x, 20)
            compare(tip.y, 20)
            tip.visible = true
            verify(tip.visible)
        }

        function test_singleLine() {
            const tip = make({ mode: TTooltip.Mode.SingleLine, text: "Short" })
            const label = labelOf(tip)
            compare(tip.margin, 8)
            compare(label.wrapMode, Text.NoWrap)
            compare(tip.width, label.implicitWidth + 16)
            compare(tip.height, label.height + 16)
            compare(label.x, 8)
            compare(label.y, 8)
            const narrow = tip.width
            tip.text = "A much longer text than before that still stays on one single line"
            compare(label.lineCount, 1)
            verify(tip.width > 270 && tip.width > narrow)
            compare(tip.width, label.implicitWidth + 16)
            tip.text = "S"
            verify(tip.width < narrow)
            compare(label.x, 8)
        }

        function test_style_data() {
            return [
                { tag: "Dark", style: TTooltip.Style.Dark, background: "base90", labelType: TLabel.Type.Base },
                { tag: "Primary", style: TTooltip.Style.Primary, background: "primary70", labelType: TLabel.Type.Base },
                { tag: "Vureruviz", style: TTooltip.Style.Vureruviz, background: "autoPrimary", labelType: TLabel.Type.Vureruviz },
            ]
        }

        function test_style(data) {
            const tip = make({ style: data.style, text: "Tip" })
            verify(Qt.colorEqual(tip.color, baseTheme.color[data.background])) // qmllint disable unqualified
            compare(labelOf(tip).type, data.labelType)
        }

        function test_neverGreysOutInsideDisabledControl() {
            const tip = make({ text: "Tip", parentEnabled: false })
            verify(Qt.colorEqual(tip.textColor, baseTheme.color.base10)) // qmllint disable unqualified
            tip.canBeDisabled = true
            verify(Qt.colorEqual(tip.textColor, baseTheme.color.base30)) // qmllint disable unqualified
        }

        function test_textColourAndMargin() {
            const tip = make({ text: "Tip", mode: TTooltip.Mode.SingleLine, margin: 4 })
            tip.textColor = "#FF0000"
            verify(Qt.colorEqual(labelOf(tip).color, "#FF0000"))
            compare(tip.width, labelOf(tip).implicitWidth + 8)
        }
    }
}
