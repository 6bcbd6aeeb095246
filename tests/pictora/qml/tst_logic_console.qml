import QtQuick
import QtTest
import "../../../pictora/logic/ConsoleCommands.js" as Rules

TestCase {
    name: "ConsoleCommands"

    function test_parse_data() {
        return [
            { tag: "exit", line: "exit", expected: { kind: "exit" } },
            { tag: "exit only as the whole line", line: "exit now", expected: { kind: "invalid" } },
            { tag: "clear", line: "clear", expected: { kind: "clear" } },
            { tag: "clear cache", line: "clear cache", expected: { kind: "clearCache" } },
            { tag: "clear temp", line: "clear temp", expected: { kind: "clearTemp" } },
            { tag: "clear with anything else", line: "clear all", expected: { kind: "invalid" } },
            { tag: "toast with title and message", line: "toast Hello,World",
              expected: { kind: "toast", title: "Hello", message: "World" } },
            { tag: "toast without a comma has no message", line: "toast Only a title",
              expected: { kind: "toast", title: "Only a title", message: "" } },
            { tag: "toast drops pieces past the second", line: "toast a,b,c",
              expected: { kind: "toast", title: "a", message: "b" } },
            { tag: "bare toast keeps its word as the title", line: "toast",
              expected: { kind: "toast", title: "toast", message: "" } },
            { tag: "set true is a boolean", line: "set beta true",
              expected: { kind: "set", key: "beta", value: true } },
            { tag: "set false is a boolean", line: "set beta false",
              expected: { kind: "set", key: "beta", value: false } },
            { tag: "set other values stay text", line: "set level 3",
              expected: { kind: "set", key: "level", value: "3" } },
            { tag: "settings falls under set", line: "settings x y",
              expected: { kind: "set", key: "x", value: "y" } },
            { tag: "param with three pieces", line: "param Denoise strength 0.5",
              expected: { kind: "param", usage: false, category: "Denoise", param: "strength", value: 0.5 } },
            { tag: "param reads the number from its start", line: "param Denoise strength 12abc",
              expected: { kind: "param", usage: false, category: "Denoise", param: "strength", value: 12 } },
            { tag: "param with two pieces gives the usage", line: "param Denoise strength",
              expected: { kind: "param", usage: true } },
            { tag: "param with four pieces gives the usage", line: "param a b c d",
              expected: { kind: "param", usage: true } },
            { tag: "parameters falls under param", line: "parameters", expected: { kind: "param", usage: true } },
            { tag: "exif", line: "exif", expected: { kind: "exif" } },
            { tag: "the empty line", line: "", expected: { kind: "invalid" } },
            { tag: "unknown", line: "hello", expected: { kind: "invalid" } },
        ]
    }

    function test_parse(data) {
        compare(Rules.parse(data.line), data.expected)
    }

    function test_paramNotANumber() {
        verify(isNaN(Rules.parse("param Denoise strength high").value))
    }

    function test_answers() {
        compare(Rules.toastResult("Hello", "World"), "Created toast\nTitle: Hello\nMessage: World")
        compare(Rules.setResult("beta", true), "Setting 'beta' = 'true'")
        compare(Rules.paramUsage, "Usage: param <category> <param> <float value>")
        compare(Rules.invalidCategory("Blur", { "Denoise": {}, "Sharpen": {} }),
                "Invalid category: 'Blur'. Valid categories are: Denoise, Sharpen")
        compare(Rules.invalidCommand(""), "Invalid command: ''.")
        compare(Rules.echo("", Rules.invalidCommand("")), "\n> Invalid command: ''.")
        compare(Rules.echo("exif make", { "a": 1 }), "exif make\n> {\"a\":1}")
        compare(Rules.echo("param a b 1", ""), "param a b 1\n> ")
    }

    function test_exif_data() {
        const longText = "x".repeat(120)
        const meta = { "make": "Acme", "model": "A1", "lensmake": "Acme optics", "notes": longText }
        const cut = "    \"notes\": \"" + "x".repeat(97 - 14) + "..."
        return [
            { tag: "whole map, long lines cut", line: "exif", meta: meta,
              expected: "{\n    \"make\": \"Acme\",\n    \"model\": \"A1\",\n    \"lensmake\": \"Acme optics\",\n" + cut + "\n}" },
            { tag: "a key of the map gives its value", line: "exif model", meta: meta, expected: "A1" },
            { tag: "the key is looked up in lower case", line: "exif MAKE", meta: meta, expected: "Acme" },
            { tag: "otherwise the lines that mention it", line: "exif MAK", meta: meta,
              expected: "    \"make\": \"Acme\",\n    \"lensmake\": \"Acme optics\"," },
            { tag: "no line matches", line: "exif iso", meta: meta, expected: "" },
            { tag: "further pieces are ignored", line: "exif model extra", meta: meta, expected: "A1" },
            { tag: "no metadata", line: "exif", meta: undefined, expected: "{}" },
        ]
    }

    function test_exif(data) {
        compare(Rules.exifResult(data.line, data.meta), data.expected)
    }

    function test_history_data() {
        const h = ["a", "b", "c"]
        return [
            { tag: "up from the end shows the newest", pos: 3, up: true, expected: { position: 2, text: "c" } },
            { tag: "up to the oldest", pos: 1, up: true, expected: { position: 0, text: "a" } },
            { tag: "up stops at the oldest", pos: 0, up: true, expected: null },
            { tag: "down shows the next", pos: 0, up: false, expected: { position: 1, text: "b" } },
            { tag: "down onto the end leaves the line", pos: 2, up: false, expected: { position: 3, text: null } },
            { tag: "down stops at the end", pos: 3, up: false, expected: null },
            { tag: "no history: up does nothing", pos: -1, up: true, expected: null, empty: true },
        ].map(row => Object.assign(row, { history: row.empty ? [] : h }))
    }

    function test_history(data) {
        compare(Rules.historyStep(data.history, data.pos, data.up), data.expected)
    }
}
