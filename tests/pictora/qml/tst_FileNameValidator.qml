import QtQuick
import QtTest
import pictora

// Which texts a file-name part may hold, on macOS and elsewhere, and what a
// field with the validator does with a refused paste.
Item {
    id: stage

    FileNameValidator {
        id: macValidator
        isMac: true
    }

    FileNameValidator {
        id: otherValidator
        isMac: false
    }

    TextInput {
        id: field
        validator: otherValidator
    }

    TestCase {
        name: "FileNameValidator"
        when: windowShown

        function test_texts_data() {
            return [
                { tag: "empty", text: "", mac: true, other: true },
                { tag: "colon", text: "a:b", mac: false, other: false },
                { tag: "slash", text: "a/b", mac: false, other: false },
                { tag: "backslash", text: "a\\b", mac: false, other: false },
                { tag: "question mark at the end", text: "ab?", mac: false, other: false },
                { tag: "angle brackets", text: "<b>", mac: false, other: false },
                { tag: "asterisk", text: "a*b", mac: true, other: false },
                { tag: "vertical bar", text: "a|b", mac: true, other: false },
                { tag: "double quote", text: "\"a\"", mac: true, other: false },
                { tag: "letters, spaces, dots, hyphens", text: " é-ß_a. ", mac: true, other: true },
            ]
        }

        function test_texts(data) {
            field.validator = macValidator
            field.text = data.text
            compare(field.acceptableInput, data.mac)
            field.validator = otherValidator
            field.text = data.text
            compare(field.acceptableInput, data.other)
        }

        function test_refusedInsertLeavesTheText() {
            field.validator = otherValidator
            field.text = "name"
            field.cursorPosition = 4
            field.insert(4, "what?.jpg")
            compare(field.text, "name")
            field.insert(4, "-ok")
            compare(field.text, "name-ok")
        }
    }
}
