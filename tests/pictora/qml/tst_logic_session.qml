import QtQuick
import QtTest
import "../../../pictora/logic/SessionRecord.js" as Rules

TestCase {
    name: "SessionRecord"

    function strokes(modes) {
        return modes.map(m => ({ "mode": m, "points": [] }))
    }

    function test_exportData_data() {
        return [
            { tag: "crop inside the image counted", datas: [{ cropRoi: Qt.rect(0.1, 0, 0.9, 1) }], controls: [{}],
              key: "totalCropped", expected: 1 },
            { tag: "whole-image crop not counted", datas: [{ cropRoi: Qt.rect(0, 0, 1, 1) }], controls: [{}],
              key: "totalCropped", expected: 0 },
            { tag: "empty crop not counted", datas: [{ cropRoi: Qt.rect(0, 0, 0, 0) }], controls: [{}],
              key: "totalCropped", expected: 0 },
            { tag: "missing crop not counted", datas: [{}], controls: [{}], key: "totalCropped", expected: 0 },
            { tag: "crop as the file holds it", datas: [{ cropRoi: { x: 0, y: 0.2, width: 1, height: 0.5 } }, {}],
              controls: [{}, {}], key: "totalCropped", expected: 1 },
            { tag: "super-pixel strokes in subject settings",
              datas: [{}, {}],
              controls: [{ Sharpen: { category: "Sharpen", subjectSettings: { strokes: strokes(["sub"]) } } },
                         { Sharpen: { category: "Sharpen", subjectSettings: { strokes: strokes(["basic-add"]) } } }],
              key: "totalAiStroked", expected: 1 },
            { tag: "brush strokes in params",
              datas: [{}],
              controls: [{ Inpaint: { category: "Inpaint", params: { strokes: strokes(["basic-sub"]) } } }],
              key: "totalBasicStroked", expected: 1 },
            { tag: "object strokes counted once per image",
              datas: [{}],
              controls: [{ Sharpen: { category: "Sharpen", subjectSettings: { strokes: strokes(["basic-add-select"]) } },
                           Denoise: { category: "Denoise", subjectSettings: { strokes: strokes(["basic-sub-select"]) } } }],
              key: "totalSamStroked", expected: 1 },
            { tag: "object strokes are not brush strokes",
              datas: [{}],
              controls: [{ Sharpen: { category: "Sharpen", subjectSettings: { strokes: strokes(["basic-add-select"]) } } }],
              key: "totalBasicStroked", expected: 0 },
            { tag: "subject strokes win over params strokes",
              datas: [{}],
              controls: [{ Sharpen: { category: "Sharpen", subjectSettings: { strokes: strokes(["add"]) },
                                      params: { strokes: strokes(["basic-add"]) } } }],
              key: "totalBasicStroked", expected: 0 },
            { tag: "presets applied", datas: [{}, {}, {}],
              controls: [{ presetsApplied: ["Portrait"] }, { presetsApplied: [] }, {}],
              key: "totalPresetApplied", expected: 1 },
            { tag: "presets without changes", datas: [{}, {}],
              controls: [{ presetAppliedNoModifications: true }, { presetAppliedNoModifications: false }],
              key: "totalPresetAppliedNoModifications", expected: 1 }
        ]
    }

    function test_exportData(data) {
        const counts = Rules.exportData(data.datas, data.controls)
        compare(Object.keys(counts).sort(), ["totalAiStroked", "totalBasicStroked", "totalCropped",
                                             "totalPresetApplied", "totalPresetAppliedNoModifications",
                                             "totalSamStroked"])
        compare(counts[data.key], data.expected)
    }

    function test_hasSession() {
        verify(Rules.hasSession({ currentIndex: 0, loadedImages: ["/p/a.jpg"] }))
        verify(!Rules.hasSession({ currentIndex: -1, loadedImages: [], controls: {} }))
        verify(!Rules.hasSession({}))
        verify(!Rules.hasSession(null))
        verify(!Rules.hasSession({ loadedImages: "a.jpg" }))
    }

    function test_shouldSave_data() {
        return [
            { tag: "ordinary run", samples: false, plugin: false, prompt: false, recover: true, exit: "ask", expected: true },
            { tag: "samples open", samples: true, plugin: false, prompt: false, recover: true, exit: "ask", expected: false },
            { tag: "plug-in mode", samples: false, plugin: true, prompt: false, recover: true, exit: "always", expected: false },
            { tag: "crash prompt open", samples: false, plugin: false, prompt: true, recover: true, exit: "always", expected: false },
            { tag: "never and no recovery", samples: false, plugin: false, prompt: false, recover: false, exit: "never", expected: false },
            { tag: "never with recovery", samples: false, plugin: false, prompt: false, recover: true, exit: "never", expected: true },
            { tag: "always without recovery", samples: false, plugin: false, prompt: false, recover: false, exit: "always", expected: true }
        ]
    }

    function test_shouldSave(data) {
        compare(Rules.shouldSaveSession(data.samples, data.plugin, data.prompt, data.recover, data.exit), data.expected)
    }
}
