import QtQuick
import QtTest
import "../../../pictora/logic/FaceIndices.js" as Rules

TestCase {
    name: "FaceIndices"

    function face(params) {
        return { "category": "Face Recovery", "enabled": true, "params": params }
    }

    function test_changes_data() {
        const problems = { autoFaces: [2, 10], subjectFaces: [1], totalFaces: 11 }
        const autoPilot = { "Face Recovery": { params: { highConfidenceFaces: [3, 0] } } }
        return [
            { tag: "[10, 2] against [2, 10] is unchanged", params: { faceOption: "auto", selectedFaces: [10, 2] },
              expected: [] },
            { tag: "auto takes the analysis' faces, sorted as text", params: { faceOption: "auto", selectedFaces: [] },
              expected: [{ filter: "Face Recovery", faces: [10, 2] }] },
            { tag: "subject", params: { faceOption: "subject", selectedFaces: [1, 2] },
              expected: [{ filter: "Face Recovery", faces: [1] }] },
            { tag: "all takes the high-confidence faces", params: { faceOption: "all" },
              expected: [{ filter: "Face Recovery", faces: [0, 3] }] },
            { tag: "none empties", params: { faceOption: "none", selectedFaces: [4] },
              expected: [{ filter: "Face Recovery", faces: [] }] },
            { tag: "custom with faces is kept", params: { faceOption: "custom", selectedFaces: [7, 5] }, expected: [] },
            { tag: "custom without faces stays empty", params: { faceOption: "custom", selectedFaces: [] }, expected: [] },
            { tag: "no option loses its faces", params: { selectedFaces: [1] },
              expected: [{ filter: "Face Recovery", faces: [] }] },
            { tag: "unknown option loses its faces", params: { faceOption: "most", selectedFaces: [1] },
              expected: [{ filter: "Face Recovery", faces: [] }] }
        ].map(row => {
            row.controls = { "Face Recovery": face(row.params), "autoPilotSettings": autoPilot }
            row.problems = problems
            return row
        })
    }

    function test_changes(data) {
        compare(Rules.faceIndexChanges(["Face Recovery"], data.controls, data.problems), data.expected)
    }

    function test_onlyFaceFiltersOfTheOrder() {
        const controls = {
            "Face Recovery": face({ faceOption: "none", selectedFaces: [1] }),
            "Face Recovery2": face({ faceOption: "auto", selectedFaces: [] }),
            "Denoise": { category: "Denoise", params: { faceOption: "none", selectedFaces: [1] } },
            "Unlisted": face({ faceOption: "none", selectedFaces: [1] })
        }
        compare(Rules.faceIndexChanges(["Denoise", "Missing", "Face Recovery2", "Face Recovery"], controls,
                                       { autoFaces: [0] }),
                [{ filter: "Face Recovery2", faces: [0] }, { filter: "Face Recovery", faces: [] }])
        // Without analysis results or Vureruviz settings the lists are empty.
        compare(Rules.faceIndexChanges(["A"], { A: face({ faceOption: "all", selectedFaces: [] }) }, undefined), [])
        compare(Rules.faceIndexChanges(["A"], { A: face({ faceOption: "auto", selectedFaces: [2] }) }, {}),
                [{ filter: "A", faces: [] }])
    }
}
