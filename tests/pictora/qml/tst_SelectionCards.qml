import QtQuick
import QtTest
import BrisaUI
import TMaskController
import pictora

// The text and face selection cards over the real session controller and
// mask controller, with engines that record what they are asked.
Item {
    id: stage
    width: 400
    height: 1200

    readonly property var sessionControls: controlState // qmllint disable unqualified

    // Records the engine calls of the text card.
    QtObject {
        id: engine
        property var calls: []
        property var maskTextures: ({})
        function cacheSamEncoder(image: var) {
            calls = calls.concat(["cacheSamEncoder"])
        }
    }

    // The face card's engine: the window's face analysis of the current
    // image, the current input and the analysis reports.
    QtObject {
        id: faceEngine
        property var faceProblems: ({ "autoFaces": [], "subjectFaces": [] })
        property var inputImage: ({ "uid": "/photos/a.jpg" })
        signal autoProblemsUpdated(string uid, var report)
    }

    TMaskController {
        id: mask
    }

    FilterContext {
        id: textContext
        controlState: stage.sessionControls
        filterName: "Text Recovery"
    }

    FilterContext {
        id: faceContext
        controlState: stage.sessionControls
        filterName: "Face Recovery"
    }

    Component {
        id: textComponent
        TextControls {
            width: 320
            height: 900
            visible: false
            filterContext: textContext
            maskController: mask
            imageProcessor: engine
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
        }
    }

    Component {
        id: faceComponent
        FaceSelectionControls {
            width: 320
            height: 600
            visible: false
            filterContext: faceContext
            imageProcessor: faceEngine
        }
    }

    SignalSpy {
        id: superpixelSpy
        signalName: "procSuperpixels"
    }

    SignalSpy {
        id: storeSpy
        target: stage.sessionControls
        signalName: "currentControlsChanged"
    }

    TestCase {
        id: test
        name: "SelectionCards"
        when: windowShown

        function init() {
            const controls = stage.sessionControls
            controls.reset()
            controls.setModelParamInfo(imageProcessor.modelParamInfo) // qmllint disable unqualified
            controls.loadImages(["/photos/a.jpg", "/photos/b.jpg"])
            controls.setCurrentIndex(0)
            controls.initializeFilter("Text Recovery", "Text Recovery")
            controls.initializeFilter("Face Recovery", "Face Recovery")
            controls.setActiveCategory("Text Recovery")
            mask.mode = "basic-add"
            mask.brushSize = 0.25
            mask.basicBrushSize = 50
            const settings = mainSettings // qmllint disable unqualified
            settings.subjectMaskBrush = "basic-add"
            settings.textMaskBrush = "basic-add"
            settings.aiBrush = false
            engine.calls = []
            engine.maskTextures = {}
            faceEngine.faceProblems = { "autoFaces": [], "subjectFaces": [] }
            superpixelSpy.clear()
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // ---- the text card ----------------------------------------------------

        function textCard(settings, shown) {
            if (settings)
                stage.sessionControls.setSubjectSettings("Text Recovery", settings)
            const card = createTemporaryObject(textComponent, stage)
            verify(card)
            superpixelSpy.target = card
            if (shown) {
                card.visible = true
                wait(0)
            }
            return card
        }

        function text() {
            return stage.sessionControls.getSubjectSettings("Text Recovery")
        }

        function test_textModels() {
            const card = textCard({ "model": "Text Recovery", "strokes": [] }, true)
            const list = child(card, "selectionModelList")
            compare(list.count, 3)
            compare([0, 1, 2].map(i => list.textAt(i)), ["All", "Text", "Custom"])
            compare(list.currentText, "Text")
        }

        // One stroke shows "Custom"; undoing it stores the model again and
        // waits for its mask; redo brings the stroke back.
        function test_textUndoRedo() {
            const card = textCard({ "model": "Text Recovery", "strokes": [{ "id": "a" }] }, true)
            const list = child(card, "selectionModelList")
            compare(list.currentText, "Custom")
            card.undo()
            compare(list.currentText, "Text")
            verify(card.generatingMask)
            wait(0)
            compare(text().model, "Text Recovery")
            compare(text().strokes, [])
            verify(!list.enabled)
            engine.maskTextures = { "uid": "a" }
            verify(!card.generatingMask)
            card.redo()
            compare(text().strokes, [{ "id": "a" }])
            compare(list.currentText, "Custom")
            compare(text().model, "Text Recovery")
        }

        function test_textPickModel_data() {
            return [
                { tag: "All", from: { "model": "Text Recovery", "strokes": [] }, pick: 0,
                  expected: { "model": "All", "strokes": [] }, busy: true },
                { tag: "Custom clears the strokes", from: { "model": "Text Recovery", "strokes": [{ "id": "a" }] },
                  pick: 2, expected: { "model": "none", "strokes": [] }, busy: false }
            ]
        }

        function test_textPickModel(data) {
            const card = textCard(data.from, true)
            const list = child(card, "selectionModelList")
            list.currentIndex = data.pick
            list.activated(data.pick)
            wait(0)
            compare(text().model, data.expected.model)
            compare(text().strokes, data.expected.strokes)
            compare(card.generatingMask, data.busy)
        }

        // X writes the text card's brush setting only.
        function test_textToggleObject() {
            const card = textCard(null, true)
            mask.mode = "basic-add-select"
            card.toggleMode()
            compare(mask.mode, "basic-sub-select")
            compare(mainSettings.textMaskBrush, "basic-sub-select") // qmllint disable unqualified
            compare(mainSettings.subjectMaskBrush, "basic-add") // qmllint disable unqualified
            compare(engine.calls, ["cacheSamEncoder"])
        }

        // [ and ] step the Regular size with any brush; the grain stays.
        function test_textSizeKeys_data() {
            return [
                { tag: "] with Super-pixel", mode: "add", up: true, expected: 50.8333 },
                { tag: "[ with Super-pixel", mode: "sub", up: false, expected: 47.2775 },
                { tag: "] with Regular", mode: "basic-add", up: true, expected: 50.8333 }
            ]
        }

        function test_textSizeKeys(data) {
            const card = textCard({ "model": "none", "strokes": [] }, true)
            mask.mode = data.mode
            mask.brushSize = 0.5
            if (data.up)
                card.increaseBrush()
            else
                card.decreaseBrush()
            fuzzyCompare(mask.basicBrushSize, data.expected, 0.0001)
            compare(mask.brushSize, 0.5)
            compare(superpixelSpy.count, 0)
        }

        // The Super-pixel tile: the mode with its direction, `aiBrush`, a
        // superpixel request and a placeholder stroke; the list stays usable.
        function test_textSuperpixelTile_data() {
            return [
                { tag: "adding", start: "basic-add", mode: "add" },
                { tag: "removing", start: "basic-sub", mode: "sub" }
            ]
        }

        function test_textSuperpixelTile(data) {
            const card = textCard({ "model": "none", "strokes": [] }, true)
            mask.mode = data.start
            child(card, "brushTypeSelector").selectedItem = 2
            compare(mask.mode, data.mode)
            compare(mainSettings.textMaskBrush, data.mode) // qmllint disable unqualified
            compare(mainSettings.subjectMaskBrush, "basic-add") // qmllint disable unqualified
            compare(mainSettings.aiBrush, true) // qmllint disable unqualified
            compare(superpixelSpy.count, 1)
            verify(card.generatingSuperpixels)
            compare(text().strokes, [{ "mode": data.mode, "grain": 0.25, "indices": [] }])
            verify(child(card, "selectionModelList").enabled)
        }

        // Showing the card prepares no brush, whatever is stored.
        function test_textOpenPreparesNothing_data() {
            return [
                { tag: "Super-pixel", brush: "add" },
                { tag: "Object", brush: "basic-add-select" }
            ]
        }

        function test_textOpenPreparesNothing(data) {
            mainSettings.textMaskBrush = data.brush // qmllint disable unqualified
            mask.mode = data.brush
            textCard({ "model": "Text Recovery", "strokes": [] }, true)
            compare(superpixelSpy.count, 0)
            compare(engine.calls, [])
            compare(text().strokes, [])
        }

        // Shift+[ and Shift+] do nothing in the text card.
        function test_textNoFeatheringKeys() {
            const card = textCard({ "model": "All", "strokes": [], "feathering": 0.25 }, true)
            card.decreaseFeathering()
            card.increaseFeathering()
            compare(text().feathering, 0.25)
            compare(child(card, "featheringSlider").value, 25)
        }

        // ---- the face card ------------------------------------------------------

        // A face card over a stored choice and Vureruviz's confident faces.
        function faceCard(params, high, shown) {
            const controls = stage.sessionControls
            controls.setActiveCategory("Face Recovery")
            for (const key in params)
                controls.setParam("Face Recovery", key, params[key])
            controls.setAutopilotSettings({ "Face Recovery": { "params": { "highConfidenceFaces": high } } })
            const card = createTemporaryObject(faceComponent, stage)
            verify(card)
            if (shown) {
                card.visible = true
                wait(0)
            }
            storeSpy.clear()
            return card
        }

        function faceParams() {
            return stage.sessionControls.currentControls["Face Recovery"].params
        }

        function test_faceChoice_data() {
            return [
                { tag: "Custom again stores nothing", option: "custom", faces: [1, 3], high: [1, 2, 3], pick: 3,
                  expected: { "faceOption": "custom", "selectedFaces": [1, 3] }, stores: 0 },
                { tag: "All faces stores the option and the faces", option: "custom", faces: [1, 3], high: [1, 2, 3],
                  pick: 0, expected: { "faceOption": "all", "selectedFaces": [1, 2, 3] }, stores: 2 },
                { tag: "10 sorts before 2: the same faces, only the option", option: "custom", faces: [10, 2],
                  high: [2, 10], pick: 0, expected: { "faceOption": "all", "selectedFaces": [10, 2] }, stores: 1 },
                { tag: "None empties the list", option: "all", faces: [1, 2], high: [1, 2], pick: 4,
                  expected: { "faceOption": "none", "selectedFaces": [] }, stores: 2 },
                { tag: "Custom keeps the faces", option: "all", faces: [1, 2], high: [1, 2], pick: 3,
                  expected: { "faceOption": "custom", "selectedFaces": [1, 2] }, stores: 1 }
            ]
        }

        function test_faceChoice(data) {
            const card = faceCard({ "faceOption": data.option, "selectedFaces": data.faces }, data.high, true)
            const grid = child(card, "faceChoices")
            grid.selectedItem = data.pick
            compare(faceParams().faceOption, data.expected.faceOption)
            compare(faceParams().selectedFaces, data.expected.selectedFaces)
            compare(storeSpy.count, data.stores)
            compare(grid.selectedItem, data.pick)
        }

        function test_faceHiddenStoresNothing() {
            const card = faceCard({ "faceOption": "custom", "selectedFaces": [1] }, [1, 2], false)
            child(card, "faceChoices").selectedItem = 0
            compare(faceParams().faceOption, "custom")
            compare(storeSpy.count, 0)
        }

        // The grid follows the stored option, however it changes.
        function test_faceFollowsStoredOption() {
            const card = faceCard({ "faceOption": "all", "selectedFaces": [1, 2] }, [1, 2], true)
            const grid = child(card, "faceChoices")
            compare(grid.selectedItem, 0)
            stage.sessionControls.setParam("Face Recovery", "faceOption", "custom")
            compare(grid.selectedItem, 3)
            stage.sessionControls.setParam("Face Recovery", "faceOption", "bogus")
            compare(grid.selectedItem, -1)
        }

        // A report of no faces for the current image switches the filter off
        // while the card is shown, and only then.
        function test_noFaces_data() {
            return [
                { tag: "shown, current, 0 faces", shown: true, uid: "/photos/a.jpg", report: { "faceCount": 0 }, on: false },
                { tag: "hidden", shown: false, uid: "/photos/a.jpg", report: { "faceCount": 0 }, on: true },
                { tag: "another image", shown: true, uid: "/photos/b.jpg", report: { "faceCount": 0 }, on: true },
                { tag: "no face count", shown: true, uid: "/photos/a.jpg", report: { "subjectFaces": [] }, on: true },
                { tag: "faces found", shown: true, uid: "/photos/a.jpg", report: { "faceCount": 2 }, on: true }
            ]
        }

        function test_noFaces(data) {
            faceCard({ "faceOption": "all", "enabled": true }, [1], data.shown)
            faceEngine.autoProblemsUpdated(data.uid, data.report)
            compare(stage.sessionControls.currentControls["Face Recovery"].enabled, data.on)
        }

        function test_faceCounts() {
            faceEngine.faceProblems = { "autoFaces": [1, 2], "subjectFaces": [3] }
            const card = faceCard({ "faceOption": "custom", "selectedFaces": [] }, [1, 2, 3], true)
            const rows = child(card, "faceChoices").model
            compare(rows.map(r => r.text), ["All faces", "Low quality", "In subject", "Custom", "None"])
            compare(rows.map(r => r.count), [3, 2, 1, undefined, undefined])
            compare(rows.map(r => r.showValue), [true, true, true, false, false])
            compare(child(card, "faceCountLabel").text, "0/3")
            stage.sessionControls.setParam("Face Recovery", "selectedFaces", [2, 3])
            compare(child(card, "faceCountLabel").text, "2/3")
        }

        // The box asking for subject detection: no face in the subject, no
        // painted selection and the model "none", all three.
        function test_infoBox_data() {
            return [
                { tag: "all three", subject: [], settings: { "model": "none", "strokes": [] }, shown: true },
                { tag: "one clearing stroke is no painting", subject: [],
                  settings: { "model": "none", "strokes": [{ "mode": "empty" }] }, shown: true },
                { tag: "a face in the subject", subject: [1], settings: { "model": "none", "strokes": [] }, shown: false },
                { tag: "painted", subject: [], settings: { "model": "none", "strokes": [{ "mode": "basic-add" }] },
                  shown: false },
                { tag: "a model", subject: [], settings: { "model": "Subject", "strokes": [] }, shown: false }
            ]
        }

        function test_infoBox(data) {
            faceEngine.faceProblems = { "autoFaces": [], "subjectFaces": data.subject }
            const card = faceCard({ "faceOption": "all" }, [1, 2], true)
            stage.sessionControls.setSubjectSettings("Face Recovery", data.settings)
            compare(child(card, "faceInfoBox").visible, data.shown)
        }

        function test_infoBoxOnThePanel_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        // The box differs from the panel it stands on, and its text from the
        // box, in either theme.
        function test_infoBoxOnThePanel(data) {
            const wasDark = BrisaStyle.darkMode
            BrisaStyle.darkMode = data.dark
            try {
                faceEngine.faceProblems = { "autoFaces": [], "subjectFaces": [] }
                const card = faceCard({ "faceOption": "all" }, [1, 2], true)
                stage.sessionControls.setSubjectSettings("Face Recovery", { "model": "none", "strokes": [] })
                const box = child(card, "faceInfoBox")
                verify(box.visible)
                verify(!Qt.colorEqual(box.color, BrisaStyle.color.panelBkg), String(box.color))
                verify(!Qt.colorEqual(box.color, baseTheme.color.base20)) // qmllint disable unqualified
            } finally {
                BrisaStyle.darkMode = wasDark
            }
        }
    }
}
