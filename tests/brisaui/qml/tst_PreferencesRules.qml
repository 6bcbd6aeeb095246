import QtQuick
import QtTest
import "qrc:/BrisaUI/BrisaUI/dialogs/preferences/PreferencesRules.js" as Rules

// The active-section, position, band and reset rules of the preferences
// dialog, as tables.
TestCase {
    name: "PreferencesRules"

    // Three sections: 0-300, 300-400 (short), 400-1000.
    readonly property var sections: [{ y: 0, height: 300 }, { y: 300, height: 100 }, { y: 400, height: 600 }]

    function test_activeSectionIndex_data() {
        return [
            { tag: "top", scroll: 0, index: 0 },
            { tag: "48 px left of the first", scroll: 252, index: 0 },
            { tag: "47 px left of the first", scroll: 253, index: 1 },
            { tag: "on the second's top", scroll: 300, index: 1 },
            { tag: "the short one half gone", scroll: 352, index: 1 },
            { tag: "the short one nearly gone", scroll: 353, index: 2 },
            { tag: "deep in the last", scroll: 952, index: 2 },
            { tag: "past everything", scroll: 953, index: -1 },
            { tag: "above the start", scroll: -20, index: 0 },
        ]
    }

    function test_activeSectionIndex(data) {
        compare(Rules.activeSectionIndex(sections, data.scroll), data.index)
    }

    function test_activeSectionIndexWithoutSections() {
        compare(Rules.activeSectionIndex([], 0), -1)
    }

    function test_sectionPositions() {
        const map = Rules.sectionPositions([
            { id: "General", y: 0 }, { id: "Export", y: 300 }, { id: "General", y: 900 }, { id: "GeneralShortcuts", y: 1200 }])
        compare(map["General"], 900)
        compare(map["Export"], 300)
        compare(map["GeneralShortcuts"], 1200)
        compare(Object.keys(map).length, 3)
        verify(!("Vureruviz" in map))
    }

    function test_bandOffset_data() {
        return [
            { tag: "section below the top", sy: 400, sh: 600, scroll: 100, offset: 0 },
            { tag: "top in view", sy: 400, sh: 600, scroll: 400, offset: 0 },
            { tag: "100 px in", sy: 400, sh: 600, scroll: 500, offset: 100 },
            { tag: "past the section", sy: 400, sh: 600, scroll: 1200, offset: 600 },
        ]
    }

    function test_bandOffset(data) {
        compare(Rules.bandOffset(data.sy, data.sh, data.scroll), data.offset)
    }

    function test_canResetToDefaults_data() {
        const parts = ["eyes", "mouth"]
        return [
            { tag: "no defaults", values: { a: 1 }, defaults: {}, can: false },
            { tag: "all equal", values: { a: 1, b: "x", c: true }, defaults: { a: 1, b: "x", c: true }, can: false },
            { tag: "one number differs", values: { a: 2, b: "x" }, defaults: { a: 1, b: "x" }, can: true },
            { tag: "string against number", values: { a: "1" }, defaults: { a: 1 }, can: true },
            { tag: "keys of values only are ignored", values: { a: 1, extra: 5 }, defaults: { a: 1 }, can: false },
            { tag: "equal list, another object", values: { p: ["eyes", "mouth"] }, defaults: { p: parts }, can: true },
            { tag: "the default list itself", values: { p: parts }, defaults: { p: parts }, can: false },
            { tag: "no values object", values: null, defaults: { a: 1 }, can: false },
        ]
    }

    function test_canResetToDefaults(data) {
        compare(Rules.canResetToDefaults(data.values, data.defaults), data.can)
    }

    function test_resetKeysKeepOrder() {
        compare(Rules.resetKeys({ zeta: 1, alpha: 2, mid: 3 }), ["zeta", "alpha", "mid"])
        compare(Rules.resetKeys(undefined), [])
    }

    function test_isLastVisible_data() {
        return [
            { tag: "last of all", flags: [true, true, true], index: 2, last: true },
            { tag: "not last", flags: [true, true, true], index: 1, last: false },
            { tag: "hidden ones after it", flags: [true, true, false, false], index: 1, last: true },
            { tag: "hidden itself", flags: [true, false], index: 1, last: false },
            { tag: "not found", flags: [true], index: -1, last: false },
        ]
    }

    function test_isLastVisible(data) {
        compare(Rules.isLastVisible(data.flags, data.index), data.last)
    }

    function test_stackedContentTop() {
        compare(Rules.stackedContentTop(100, false), 116)
        compare(Rules.stackedContentTop(100, true), 84)
    }
}
