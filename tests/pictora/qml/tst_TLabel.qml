import QtQuick
import QtTest
import pictora

Item {
    id: stage
    width: 300
    height: 200

    TestCase {
        id: testCase
        name: "TLabel"
        when: windowShown

        Component {
            id: labelComponent
            Item {
                property alias label: _label
                width: 200
                height: 40
                TLabel {
                    id: _label
                    text: "Text"
                }
            }
        }

        function make(props) {
            const holder = createTemporaryObject(labelComponent, stage)
            for (const key in props) {
                if (key === "parentEnabled")
                    holder.enabled = props[key]
                else
                    holder.label[key] = props[key]
            }
            return holder.label
        }

        // The colour of every type in the four hover and enabled states; the
        // parent's enabled state is what a label inside a disabled control sees.
        function test_colour_data() {
            const rows = [
                // type, enabled, hovered, disabled, hovered and disabled
                ["Vureruviz", TLabel.Type.Vureruviz, "black", "black", "black", "black"],
                ["BadgeText", TLabel.Type.BadgeText, "base30", "base30", "base30", "base30"],
                ["Base", TLabel.Type.Base, "base10", "base10", "base30", "base30"],
                ["Control", TLabel.Type.Control, "base20", "white", "base20", "white"],
                ["ControlButton", TLabel.Type.ControlButton, "base10", "base10", "base30", "base30"],
                ["EnhancementHeader", TLabel.Type.EnhancementHeader, "base10", "white", "base20", "base20"],
                ["LoginText", TLabel.Type.LoginText, "base20", "base20", "base30", "base30"],
                ["PreferencesControl", TLabel.Type.PreferencesControl, "base20", "base20", "base20", "base20"],
                ["RightPanelHeader", TLabel.Type.RightPanelHeader, "base20", "white", "base20", "white"],
            ]
            const states = [
                { name: "enabled", enabled: true, hovered: false },
                { name: "hovered", enabled: true, hovered: true },
                { name: "disabled", enabled: false, hovered: false },
                { name: "hovered and disabled", enabled: false, hovered: true },
            ]
            const data = []
            for (const row of rows) {
                for (let s = 0; s < states.length; ++s)
                    data.push({ tag: row[0] + " " + states[s].name, type: row[1], enabled: states[s].enabled,
                                hovered: states[s].hovered, expected: row[2 + s] })
            }
            return data
        }

        function test_colour(data) {
            const label = make({ type: data.type, hovered: data.hovered, parentEnabled: data.enabled })
            const expected = data.expected === "white" || data.expected === "black"
                    ? Qt.color(data.expected) : baseTheme.color[data.expected] // qmllint disable unqualified
            verify(Qt.colorEqual(label.color, expected), `${label.color} is not ${data.expected}`)
        }

        function test_canBeDisabled_data() {
            return [
                { tag: "greys out", canBeDisabled: true, disabled: true, expected: "base30" },
                { tag: "kept enabled colour", canBeDisabled: false, disabled: false, expected: "base10" },
            ]
        }

        function test_canBeDisabled(data) {
            const label = make({ canBeDisabled: data.canBeDisabled, parentEnabled: false })
            compare(label.disabled, data.disabled)
            verify(Qt.colorEqual(label.color, baseTheme.color[data.expected])) // qmllint disable unqualified
        }

        function test_typography_data() {
            return [
                { tag: "Vureruviz", type: TLabel.Type.Vureruviz, size: 12, weight: 400, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "BadgeText", type: TLabel.Type.BadgeText, size: 9, weight: 700, spacing: 0, upper: true, wrap: Text.NoWrap, align: Text.AlignHCenter },
                { tag: "Base", type: TLabel.Type.Base, size: 12, weight: 400, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "Control", type: TLabel.Type.Control, size: 12, weight: 500, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "ControlButton", type: TLabel.Type.ControlButton, size: 12, weight: 400, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignHCenter },
                { tag: "EnhancementHeader", type: TLabel.Type.EnhancementHeader, size: 14, weight: 500, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "LoginText", type: TLabel.Type.LoginText, size: 12, weight: 400, spacing: 0, upper: false, wrap: Text.Wrap, align: Text.AlignHCenter },
                { tag: "PreferencesControl", type: TLabel.Type.PreferencesControl, size: 9, weight: 700, spacing: 0.54, upper: true, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "RightPanelHeader", type: TLabel.Type.RightPanelHeader, size: 11, weight: 700, spacing: 0.66, upper: true, wrap: Text.NoWrap, align: Text.AlignLeft },
                { tag: "unknown type draws as Base", type: 42, size: 12, weight: 400, spacing: 0, upper: false, wrap: Text.NoWrap, align: Text.AlignLeft },
            ]
        }

        function test_typography(data) {
            const label = make({ type: data.type })
            fuzzyCompare(label.font.pointSize, data.size, 1e-6)
            compare(label.font.weight, data.weight)
            // Fonts keep spacing in 1/64 px.
            fuzzyCompare(label.font.letterSpacing, data.spacing, 1 / 64)
            compare(label.font.capitalization, data.upper ? Font.AllUppercase : Font.MixedCase)
            compare(label.wrapMode, data.wrap)
            compare(label.horizontalAlignment, data.align)
            verify(Qt.colorEqual(label.linkColor, baseTheme.color.primary20)) // qmllint disable unqualified
        }

        function test_windowsPointSizes() {
            const label = make({ type: TLabel.Type.Base })
            const header = make({ type: TLabel.Type.EnhancementHeader })
            baseTheme.isWindows = true // qmllint disable unqualified
            try {
                fuzzyCompare(label.font.pointSize, 8.4, 1e-6)
                fuzzyCompare(header.font.pointSize, 9.8, 1e-6)
            } finally {
                baseTheme.isWindows = false // qmllint disable unqualified
            }
            fuzzyCompare(label.font.pointSize, 12, 1e-6)
        }

        function test_callerBindingWins() {
            const label = make({ type: TLabel.Type.Control, color: "#123456" })
            label.hovered = true
            verify(Qt.colorEqual(label.color, "#123456"))
        }

        function test_restylesAtOnce() {
            const label = make({ type: TLabel.Type.Base })
            label.type = TLabel.Type.RightPanelHeader
            compare(label.font.capitalization, Font.AllUppercase)
            verify(Qt.colorEqual(label.color, baseTheme.color.base20)) // qmllint disable unqualified
        }
    }
}
