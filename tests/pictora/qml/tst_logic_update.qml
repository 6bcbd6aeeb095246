import QtQuick
import QtTest
import "../../../pictora/logic/UpdateRules.js" as Rules

TestCase {
    name: "UpdateRules"

    function record(version, compatible) {
        return { "app_version": version, "is_compatible": compatible }
    }

    function test_offered_data() {
        return [
            { tag: "compatible ones in list order", error: false,
              records: [record("3", false), record("2", true), record("1", true)], expected: ["2", "1"] },
            { tag: "a failed check offers nothing", error: true, records: [record("2", true)], expected: [] },
            { tag: "all incompatible", error: false, records: [record("2", false), record("1", false)],
              expected: [] },
            { tag: "compatible as text is not compatible", error: false,
              records: [{ "app_version": "2", "is_compatible": "true" }], expected: [] },
            { tag: "no list", error: false, records: undefined, expected: [] },
            { tag: "holes in the list", error: false, records: [null, record("1", true)], expected: ["1"] },
        ]
    }

    function test_offered(data) {
        compare(Rules.offered(data.records, data.error).map(r => r.app_version), data.expected)
    }

    function test_cardSize_data() {
        return [
            { tag: "nothing offered", none: true, window: 1000, width: 300, height: 250 },
            { tag: "window 600 px high", none: false, window: 600, width: 500, height: 500 },
            { tag: "window 1000 px high", none: false, window: 1000, width: 500, height: 750 },
            { tag: "window 850 px high", none: false, window: 850, width: 500, height: 750 },
        ]
    }

    function test_cardSize(data) {
        const size = Rules.cardSize(data.none, data.window)
        compare(size.width, data.width)
        compare(size.height, data.height)
    }

    function test_othersText_data() {
        return [
            { tag: "one", count: 1, text: "" },
            { tag: "two", count: 2, text: "" },
            { tag: "three", count: 3, text: "& 1 other" },
            { tag: "four", count: 4, text: "& 2 others" },
            { tag: "twelve", count: 12, text: "& 10 others" },
        ]
    }

    function test_othersText(data) {
        compare(Rules.othersText(data.count), data.text)
    }

    function test_snooze_data() {
        return [
            { tag: "Remind me: today's midnight", days: 0, expected: new Date(2025, 2, 10, 0, 0, 0, 0) },
            { tag: "1 day", days: 1, expected: new Date(2025, 2, 11, 0, 0, 0, 0) },
            { tag: "1 week", days: 7, expected: new Date(2025, 2, 17, 0, 0, 0, 0) },
            { tag: "1 month: 30 days, across the month", days: 30, expected: new Date(2025, 3, 9, 0, 0, 0, 0) },
        ]
    }

    function test_snooze(data) {
        const now = new Date(2025, 2, 10, 14, 30, 12, 345)
        compare(Rules.snoozeUntil(now, data.days).getTime(), data.expected.getTime())
    }

    function test_snoozeChoices() {
        compare(Rules.snoozeChoices.map(c => c.text), ["Remind me", "1 day", "1 week", "2 weeks", "1 month"])
        compare(Rules.snoozeChoices.map(c => c.value), [0, 1, 7, 14, 30])
    }

    function test_fields_data() {
        return [
            { tag: "present", record: { "app_version": "v2.0" }, key: "app_version", text: "v2.0", shown: false },
            { tag: "missing", record: {}, key: "app_version", text: "", shown: false },
            { tag: "no record", record: null, key: "app_version", text: "", shown: false },
            { tag: "size above 0", record: { "s": 1234567890 }, key: "s", text: "1234567890", shown: true },
            { tag: "size 0", record: { "s": 0 }, key: "s", text: "0", shown: false },
        ]
    }

    function test_fields(data) {
        compare(Rules.field(data.record, data.key), data.text)
        compare(Rules.sizeShown(Rules.field(data.record, data.key)), data.shown)
    }
}
