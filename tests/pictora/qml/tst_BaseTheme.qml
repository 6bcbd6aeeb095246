import QtQuick
import QtTest
import pictora

TestCase {
    name: "BaseTheme"

    BaseTheme {
        id: onLinux
        isWindows: false
    }

    BaseTheme {
        id: onWindows
        isWindows: true
    }

    function test_pointSize_data() {
        return [
            { tag: "unscaled off Windows", theme: onLinux, size: 12, expected: 12 },
            { tag: "Windows draws at 0.7", theme: onWindows, size: 12, expected: 8.4 },
            { tag: "zero", theme: onWindows, size: 0, expected: 0 },
        ]
    }

    function test_pointSize(data) {
        fuzzyCompare(data.theme.pointSize(data.size), data.expected, 1e-9)
    }

    function test_richText_data() {
        return [
            { tag: "link in primary20 by default", make: () => onLinux.wrapLink("Help", "https://example.org"),
              expected: "<a href=\"https://example.org\" style=\"text-decoration: none;\"><font color=\"#a3c8ff\">Help</font></a>" },
            { tag: "link in a given colour", make: () => onLinux.wrapLink("Help", "https://example.org", "#FF0000"),
              expected: "<a href=\"https://example.org\" style=\"text-decoration: none;\"><font color=\"#FF0000\">Help</font></a>" },
            { tag: "white", make: () => onLinux.white("a"), expected: "<font color=\"#f2f4f8\">a</font>" },
            { tag: "colour text", make: () => onLinux.richTextColor("a", onLinux.color.auto50),
              expected: "<font color=\"#22c55e\">a</font>" },
        ]
    }

    function test_richText(data) {
        compare(data.make(), data.expected)
    }

    function test_table() {
        compare(onLinux.smallRadius, 4)
        compare(onLinux.mediumRadius, 6)
        compare(onLinux.largeRadius, 8)
        // Alpha comes first in eight-digit values.
        fuzzyCompare(onLinux.color.base10o08.a, 0x14 / 255, 0.002)
        fuzzyCompare(onLinux.color.base95o70.a, 0xB3 / 255, 0.002)
        compare(onLinux.icon.close10, "qrc:/icons/close-10.png")
        compare(onLinux.icon.checkCircle, "qrc:/icons/check-circle.png")
    }
}
