import QtQuick
import QtTest
import BrisaUI
import "qrc:/BrisaUI/BrisaUI/elements/NoticeRules.js" as NoticeRules
import "qrc:/BrisaUI/BrisaUI/dialogs/QuentaRules.js" as QuentaRules

TestCase {
    name: "NoticeRules"

    function test_descriptors_data() {
        const f = () => {}
        return [
            { tag: "empty", d: {}, type: 9, text: "", enabled: true, action: false },
            { tag: "undefined", d: undefined, type: 9, text: "", enabled: true, action: false },
            { tag: "full", d: { type: 0, text: "Go", enabled: false, onClicked: f }, type: 0, text: "Go", enabled: false, action: true },
            { tag: "enabled true", d: { enabled: true }, type: 9, text: "", enabled: true, action: false },
            { tag: "not a function", d: { onClicked: "accept" }, type: 9, text: "", enabled: true, action: false },
        ]
    }

    function test_descriptors(data) {
        compare(NoticeRules.buttonType(data.d, 9), data.type)
        compare(NoticeRules.buttonText(data.d), data.text)
        compare(NoticeRules.buttonEnabled(data.d), data.enabled)
        compare(NoticeRules.runClick(data.d), data.action)
    }

    function test_cellWidth_data() {
        return [
            { tag: "none", w: 236, n: 0, s: 8, expected: 0 },
            { tag: "one", w: 236, n: 1, s: 8, expected: 236 },
            { tag: "two", w: 236, n: 2, s: 8, expected: 114 },
            { tag: "three", w: 504, n: 3, s: 8, expected: 488 / 3 },
            { tag: "too narrow", w: 10, n: 3, s: 8, expected: 0 },
        ]
    }

    function test_cellWidth(data) {
        compare(NoticeRules.cellWidth(data.w, data.n, data.s), data.expected)
    }

    function test_paging_data() {
        return [
            { tag: "forward", index: 0, count: 3, fwd: 1, back: 0, last: false },
            { tag: "middle", index: 1, count: 3, fwd: 2, back: 0, last: false },
            { tag: "last", index: 2, count: 3, fwd: 2, back: 1, last: true },
            { tag: "single", index: 0, count: 1, fwd: 0, back: 0, last: true },
            { tag: "empty", index: -1, count: 0, fwd: -1, back: -1, last: true },
        ]
    }

    function test_paging(data) {
        compare(NoticeRules.pageForward(data.index, data.count), data.fwd)
        compare(NoticeRules.pageBackward(data.index), data.back)
        compare(NoticeRules.isLastIndex(data.index, data.count), data.last)
    }

    function test_cycle_data() {
        return [
            { tag: "next", index: 0, count: 4, expected: 1 },
            { tag: "wraps", index: 3, count: 4, expected: 0 },
            { tag: "single", index: 0, count: 1, expected: 0 },
            { tag: "empty", index: 0, count: 0, expected: 0 },
        ]
    }

    function test_cycle(data) {
        compare(QuentaRules.nextRow(data.index, data.count), data.expected)
    }

    function test_rows_data() {
        return [
            { tag: "no length", row: {}, hold: 2000, tag2: false },
            { tag: "length", row: { length: 4000 }, hold: 4000, tag2: false },
            { tag: "zero length", row: { length: 0 }, hold: 0, tag2: false },
            { tag: "text length", row: { length: "250" }, hold: 250, tag2: false },
            { tag: "no row", row: undefined, hold: 2000, tag2: false },
            { tag: "new model", row: { newModel: true }, hold: 2000, tag2: true },
            { tag: "new model text", row: { newModel: "true" }, hold: 2000, tag2: true },
            { tag: "not new", row: { newModel: false }, hold: 2000, tag2: false },
            { tag: "odd text", row: { newModel: "yes" }, hold: 2000, tag2: false },
        ]
    }

    function test_rows(data) {
        compare(QuentaRules.holdLength(data.row), data.hold)
        compare(QuentaRules.holdLength(data.row, 70), data.hold === 2000 ? 70 : data.hold)
        compare(QuentaRules.showsNewTag(data.row), data.tag2)
    }

    function test_progress_data() {
        return [
            { tag: "start", frame: 0, frames: 4, expected: 0 },
            { tag: "last frame", frame: 3, frames: 4, expected: 0.75 },
            { tag: "no frames", frame: 0, frames: 0, expected: 0 },
        ]
    }

    function test_progress(data) {
        compare(QuentaRules.playbackProgress(data.frame, data.frames), data.expected)
    }
}
