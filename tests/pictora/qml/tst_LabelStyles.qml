import QtQuick
import QtTest
import pictora

// The typed label's rules on their own: which colour name a type takes, and
// what an unknown type falls back to.
TestCase {
    name: "LabelStyles"

    function test_colorName_data() {
        return [
            { tag: "disabled wins over hovered", type: TLabel.Type.EnhancementHeader, disabled: true, hovered: true, expected: "base20" },
            { tag: "hovered without disabled colour", type: TLabel.Type.RightPanelHeader, disabled: true, hovered: true, expected: "white" },
            { tag: "no hovered colour", type: TLabel.Type.Base, disabled: false, hovered: true, expected: "base10" },
            { tag: "neither", type: TLabel.Type.PreferencesControl, disabled: true, hovered: true, expected: "base20" },
            { tag: "unknown type as Base", type: 99, disabled: true, hovered: false, expected: "base30" },
            { tag: "negative type as Base", type: -1, disabled: false, hovered: false, expected: "base10" },
            { tag: "fraction as Base", type: 1.5, disabled: false, hovered: false, expected: "base10" },
            { tag: "not a number as Base", type: "Control", disabled: false, hovered: true, expected: "base10" },
        ]
    }

    function test_colorName(data) {
        compare(LabelStyles.colorName(data.type, data.disabled, data.hovered), data.expected)
    }

    function test_resolveColor_data() {
        return [
            { tag: "literal white", name: "white", expected: "white" },
            { tag: "literal black", name: "black", expected: "black" },
            { tag: "theme member", name: "base30", expected: "#878d96" },
        ]
    }

    function test_resolveColor(data) {
        const palette = { base30: "#878d96" }
        compare(LabelStyles.resolveColor(data.name, palette), data.expected)
    }
}
