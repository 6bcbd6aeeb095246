import QtQuick
import QtTest
import "../../../pictora/logic/SupportRules.js" as Rules

TestCase {
    name: "SupportRules"

    function test_state_data() {
        return [
            { tag: "busy wins over a success", busy: true, result: "Ticket created successfully", expected: "submitting" },
            { tag: "success inside a sentence", busy: false, result: "The ticket was successfully filed.", expected: "submitted" },
            { tag: "the word with another case is no success", busy: false, result: "Successfully sent", expected: "failed" },
            { tag: "other text", busy: false, result: "The ticket could not be sent", expected: "failed" },
            { tag: "empty result", busy: false, result: "", expected: "failed" },
            { tag: "no result yet", busy: false, result: undefined, expected: "failed" },
        ]
    }

    function test_state(data) {
        compare(Rules.statusState(data.busy, data.result), data.expected)
    }

    function test_progress_data() {
        return [
            { tag: "no attachment: full from the start", progress: 0, attachment: false, expected: 1 },
            { tag: "attachment at 0", progress: 0, attachment: true, expected: 0 },
            { tag: "attachment half way", progress: 50, attachment: true, expected: 0.5 },
            { tag: "attachment done", progress: 100, attachment: true, expected: 1 },
            { tag: "out of range is clamped", progress: 140, attachment: true, expected: 1 },
        ]
    }

    function test_progress(data) {
        compare(Rules.progressFraction(data.progress, data.attachment), data.expected)
    }

    function test_size_data() {
        return [
            { tag: "zero", bytes: 0, expected: "0.00 B" },
            { tag: "below a KB", bytes: 1023, expected: "1023.00 B" },
            { tag: "one and a half KB", bytes: 1536, expected: "1.50 KB" },
            { tag: "MB", bytes: 5 * 1024 * 1024, expected: "5.00 MB" },
            { tag: "GB stays past 1024", bytes: 2048 * 1024 * 1024 * 1024, expected: "2048.00 GB" },
        ]
    }

    function test_size(data) {
        compare(Rules.condenseFileSize(data.bytes), data.expected)
    }

    function test_canSubmit_data() {
        return [
            { tag: "both filled", title: "a", text: "b", expected: true },
            { tag: "white space counts", title: " ", text: "\n", expected: true },
            { tag: "no title", title: "", text: "b", expected: false },
            { tag: "no description", title: "a", text: "", expected: false },
        ]
    }

    function test_canSubmit(data) {
        compare(Rules.canSubmit(data.title, data.text), data.expected)
    }

    function test_texts() {
        compare(Rules.statusTexts.submitting.button, "Cancel")
        compare(Rules.statusTexts.failed.bar, false)
        compare(Rules.statusTexts.submitted.line, "Completed")
    }
    // At most five further files: a selection passing the limit is ignored
    // whole, and the drop zone says so once five are listed.
    function test_fileLimit_data() {
        return [
            { tag: "none listed, five chosen", listed: 0, selected: 5, adds: true, drop: true,
              text: "Add additional files here" },
            { tag: "four listed, two chosen", listed: 4, selected: 2, adds: false, drop: true,
              text: "Add additional files here" },
            { tag: "four listed, one chosen", listed: 4, selected: 1, adds: true, drop: true,
              text: "Add additional files here" },
            { tag: "five listed", listed: 5, selected: 1, adds: false, drop: false, text: "Remove files to add new ones" }
        ]
    }

    function test_fileLimit(data) {
        compare(Rules.canAddSelection(data.listed, data.selected), data.adds)
        compare(Rules.canAddFile(data.listed), data.drop)
        compare(Rules.dropZoneText(data.listed), { "text": data.text, "warn": !data.drop })
    }

    function test_dropBorder_data() {
        return [
            { tag: "idle", state: "idle", colour: "darkestGray" },
            { tag: "drag over", state: "drag", colour: "primeBlue" },
            { tag: "copy failed", state: "failed", colour: "warningYellow" }
        ]
    }

    function test_dropBorder(data) {
        compare(Rules.dropBorder(data.state), data.colour)
    }

    function test_closeAsks_data() {
        return [
            { tag: "nothing typed", title: "", text: "", asks: false },
            { tag: "a title", title: "x", text: "", asks: true },
            { tag: "a blank description", title: "", text: " ", asks: true }
        ]
    }

    function test_closeAsks(data) {
        compare(Rules.closeAsks(data.title, data.text), data.asks)
    }
}
