import QtQuick
import QtTest
import "../../../pictora/logic/SettingsRules.js" as Rules

TestCase {
    name: "SettingsRules"

    function test_migrationKeysLeaveOutTheVersionAndTheSecrets() {
        const keys = ["hasMigrated", "lastAppVersion", "token", "developerCode", "imageOriginalResolutionUnit",
                      "colorScheme", "recentFiles"]
        compare(Rules.migrationKeys(keys), ["hasMigrated", "colorScheme", "recentFiles"])
    }

    function test_migratedValue_data() {
        return [
            { tag: "flag from \"true\"", current: false, old: "true", expected: true },
            { tag: "flag from \"false\"", current: true, old: "false", expected: false },
            { tag: "flag from \"yes\"", current: true, old: "yes", expected: false },
            { tag: "flag from \"True\"", current: false, old: "True", expected: false },
            { tag: "flag from 1", current: false, old: 1, expected: false },
            { tag: "flag from a flag", current: false, old: true, expected: true },
            { tag: "text", current: "auto", old: "dark", expected: "dark" },
            { tag: "number from its text", current: 0, old: "42", expected: 42 },
            { tag: "number from a word", current: 7, old: "many", expected: undefined },
            { tag: "list from one text", current: [], old: "/a.jpg", expected: ["/a.jpg"] },
            { tag: "list", current: [], old: ["x", "y"], expected: ["x", "y"] },
            { tag: "null", current: true, old: null, expected: undefined },
            { tag: "undefined", current: true, old: undefined, expected: undefined }
        ]
    }

    function test_migratedValue(data) {
        compare(Rules.migratedValue(data.current, data.old), data.expected)
    }

    function test_migratedValuesCopyOnlyWhatTheOldStoreHad() {
        const settings = { allowEventTracking: true, hasMigrated: false, colorScheme: "auto", sessionCount: 0 }
        const old = { allowEventTracking: "false", colorScheme: "light", sessionCount: null, hasMigrated: undefined }
        compare(Rules.migratedValues(settings, old), { allowEventTracking: false, colorScheme: "light" })
    }

    function test_versionFixups_data() {
        return [
            { tag: "first start", previous: "", images: 0, changed: true, off: false, reset: false },
            { tag: "same version", previous: "1.1.0.2b", images: 0, changed: false, off: false, reset: false },
            { tag: "from 1.", previous: "1.0.9", images: 50, changed: true, off: true, reset: false },
            { tag: "from 2.", previous: "2.4.1", images: 50, changed: true, off: true, reset: false },
            { tag: "from 3.0", previous: "3.0.2", images: 50, changed: true, off: true, reset: false },
            { tag: "from 3.1", previous: "3.1.0", images: 3, changed: true, off: false, reset: false },
            { tag: "from 3.2 below 10 images", previous: "3.2.1", images: 9, changed: true, off: false, reset: true },
            { tag: "from 3.2 at 10 images", previous: "3.2.1", images: 10, changed: true, off: false, reset: false }
        ]
    }

    function test_versionFixups(data) {
        const fixups = Rules.versionFixups(data.previous, "1.1.0.2b", data.images)
        compare(fixups.changed, data.changed)
        compare(fixups.recommendFiltersOff, data.off)
        compare(fixups.resetPersonalization, data.reset)
    }

    function test_subjectType_data() {
        return [
            { tag: "none", stored: "none", expected: "All" },
            { tag: "all", stored: "all", expected: "All" },
            { tag: "Auto", stored: "Auto", expected: "Auto" },
            { tag: "Sky", stored: "Sky", expected: "Sky" }
        ]
    }

    function test_subjectType(data) {
        compare(Rules.normalizedSubjectType(data.stored), data.expected)
    }

    function test_outputFolderPruning() {
        const list = [{ text: "Original folder", value: "preserve" }, { text: "Browse...", value: "browse" },
                      { text: "kept", value: "/photos/kept" }, { text: "gone", value: "/photos/gone" }]
        const exists = function (path) { return path === "/photos/kept" }
        const pruned = Rules.prunedOutputFolders(list, exists)
        verify(pruned.changed)
        compare(pruned.list.map(function (e) { return e.value }), ["preserve", "browse", "/photos/kept"])

        const nothingGone = Rules.prunedOutputFolders(pruned.list, exists)
        verify(!nothingGone.changed)
        compare(nothingGone.list.length, 3)
        // "preserve" and "browse" stay even where nothing exists.
        compare(Rules.prunedOutputFolders(list, function () { return false }).list.length, 2)
    }

    function test_darkMode_data() {
        return [
            { tag: "auto, dark system", scheme: "auto", system: "dark", dark: true },
            { tag: "auto, light system", scheme: "auto", system: "light", dark: false },
            { tag: "dark", scheme: "dark", system: "light", dark: true },
            { tag: "light", scheme: "light", system: "dark", dark: false }
        ]
    }

    function test_darkMode(data) {
        compare(Rules.isDarkMode(data.scheme, data.system), data.dark)
    }

    function test_deepCopySharesNothing() {
        const original = { a: { b: [1, 2] } }
        const copy = Rules.deepCopy(original)
        copy.a.b.push(3)
        compare(original.a.b, [1, 2])
    }
}
