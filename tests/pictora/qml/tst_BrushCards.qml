import QtQuick
import QtTest
import TMaskController
import BrisaUI
import pictora

// The brush cards over the real session controller and mask controller and
// an engine that records what it is asked: the selection card, the Remove
// card, the shared brush block with its size slider, and the mask colour
// selector.
Item {
    id: stage
    width: 400
    height: 1200

    readonly property var sessionControls: controlState // qmllint disable unqualified

    // Records every engine call the cards make, as "name" entries.
    QtObject {
        id: engine
        property var calls: []
        property var args: []
        property var maskTextures: ({})
        signal procResultChanged()
        signal canceled()
        signal totalInpaintCountChanged()
        signal paramsChanged()
        function record(name: string, value: var) {
            calls = calls.concat([name])
            args = args.concat([value])
        }
        function cacheSamEncoder(image: var) { record("cacheSamEncoder", image) }
        function calculateBoundingBox(image: var, settings: var) { record("calculateBoundingBox", settings) }
        function setTotalInpaintCount(count: int) { record("setTotalInpaintCount", count) }
        function clear() {
            calls = []
            args = []
        }
        onParamsChanged: record("paramsChanged", null)
    }

    TMaskController {
        id: mask
    }

    FilterContext {
        id: denoiseContext
        controlState: stage.sessionControls
        filterName: "Denoise"
    }

    Component {
        id: subjectComponent
        SubjectControls {
            width: 320
            height: 900
            visible: false
            filterContext: denoiseContext
            maskController: mask
            imageProcessor: engine
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
        }
    }

    Component {
        id: removeComponent
        InpaintControls {
            width: 320
            height: 900
            visible: false
            controlState: stage.sessionControls
            imageProcessor: engine
            imageData: ({ "uid": "/photos/a.jpg" })
            maskController: mask
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            inpaintBox: Qt.rect(0, 0, 0, 0)
        }
    }

    Component {
        id: selectorComponent
        MaskColorSelector {
            width: 300
        }
    }

    SignalSpy {
        id: superpixelSpy
        signalName: "procSuperpixels"
    }

    SignalSpy {
        id: closeSpy
        signalName: "close"
    }

    TestCase {
        id: test
        name: "BrushCards"
        when: windowShown

        function init() {
            const controls = stage.sessionControls
            controls.reset()
            controls.setModelParamInfo(imageProcessor.modelParamInfo) // qmllint disable unqualified
            controls.loadImages(["/photos/a.jpg", "/photos/b.jpg"])
            controls.setCurrentIndex(0)
            controls.initializeFilter("Denoise", "Denoise")
            controls.initializeFilter("Sharpen", "Sharpen")
            controls.setActiveCategory("Denoise")
            controls.setCurrentInpaintStrokes([])
            mask.mode = "basic-add"
            mask.brushSize = 0.25
            mask.basicBrushSize = 50
            const settings = mainSettings // qmllint disable unqualified
            settings.subjectMaskBrush = "basic-add"
            settings.inpaintMaskBrush = "basic-add"
            settings.aiBrush = true
            settings.maskOverlayColor = "red"
            settings.maskOverlayOpacity = 0.5
            eventTracker.events = [] // qmllint disable unqualified
            toaster.toasts = [] // qmllint disable unqualified
            engine.clear()
            engine.maskTextures = {}
            superpixelSpy.clear()
            closeSpy.clear()
        }

        function subjectCard(settings) {
            if (settings)
                stage.sessionControls.setSubjectSettings("Denoise", settings)
            const card = createTemporaryObject(subjectComponent, stage)
            verify(card)
            superpixelSpy.target = card
            return card
        }

        function subject() {
            return stage.sessionControls.getSubjectSettings("Denoise")
        }

        function removeCard(params) {
            const controls = stage.sessionControls
            controls.initializeFilter("Inpaint", "Inpaint")
            controls.setActiveCategory("Inpaint")
            if (params)
                controls.setParams("Inpaint", params)
            const card = createTemporaryObject(removeComponent, stage)
            verify(card)
            superpixelSpy.target = card
            closeSpy.target = card
            return card
        }

        function params() {
            const settings = stage.sessionControls.currentControls["Inpaint"]
            return settings && settings.params ? settings.params : {}
        }

        function paint(id) {
            const controls = stage.sessionControls
            controls.setCurrentInpaintStrokes(controls.currentInpaintStrokes.concat([{ "id": id, "mode": mask.mode }]))
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        // ---- modes ----------------------------------------------------------

        function test_modeShown_data() {
            return [
                { tag: "basic-add", mode: "basic-add", tile: 0, toggle: 0, grain: false, slider: true },
                { tag: "basic-sub", mode: "basic-sub", tile: 0, toggle: 1, grain: false, slider: true },
                { tag: "basic-add-select", mode: "basic-add-select", tile: 1, toggle: 0, grain: false, slider: false },
                { tag: "basic-sub-select", mode: "basic-sub-select", tile: 1, toggle: 1, grain: false, slider: false },
                { tag: "add", mode: "add", tile: 2, toggle: 0, grain: true, slider: false },
                { tag: "sub", mode: "sub", tile: 2, toggle: 1, grain: true, slider: false }
            ]
        }

        function test_modeShown(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.mode = data.mode
            compare(child(card, "brushTypeSelector").selectedItem, data.tile)
            compare(child(card, "modeToggle").selectedItem, data.toggle)
            compare(child(card, "grainBlock").visible, data.grain)
            compare(child(card, "basicBrushSizeSlider").visible, data.slider)
        }

        // B: Super-pixel, Regular, Object, Super-pixel, direction kept, each
        // stored; B never writes `aiBrush`.
        function test_switchBrushTypeCycle_data() {
            return [
                { tag: "add", start: "add", cycle: ["basic-add", "basic-add-select", "add"] },
                { tag: "sub", start: "sub", cycle: ["basic-sub", "basic-sub-select", "sub"] }
            ]
        }

        function test_switchBrushTypeCycle(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.mode = data.start
            for (const expected of data.cycle) {
                card.switchBrushType()
                compare(mask.mode, expected)
                compare(mainSettings.subjectMaskBrush, expected) // qmllint disable unqualified
            }
            compare(mainSettings.aiBrush, true) // qmllint disable unqualified
        }

        function test_objectRemoveToSuperpixel() {
            const card = subjectCard({ "model": "none", "strokes": [] })
            card.visible = true
            wait(0)
            mask.mode = "basic-sub-select"
            compare(child(card, "undoIcon").color, BrisaStyle.color.gray)
            superpixelSpy.clear()
            card.switchBrushType()
            compare(mask.mode, "sub")
            compare(superpixelSpy.count, 1)
            verify(card.generatingSuperpixels)
            compare(subject().strokes, [{ "mode": "sub", "grain": 0.25, "indices": [] }])
            compare(child(card, "undoIcon").color, BrisaStyle.color.white)
            verify(!child(card, "brushTypeSelector").enabled)
            mask.superpixels = testImages.solid(8, 8, "#000000") // qmllint disable unqualified
            verify(!card.generatingSuperpixels)
            verify(child(card, "brushTypeSelector").enabled)
        }

        function test_toggleObjectAdd() {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.mode = "basic-add-select"
            card.toggleMode()
            compare(mask.mode, "basic-sub-select")
            compare(mainSettings.subjectMaskBrush, "basic-sub-select") // qmllint disable unqualified
            compare(engine.calls, ["cacheSamEncoder"])
        }

        // The tiles write the mode, the card's brush setting and `aiBrush`.
        function test_tiles_data() {
            return [
                { tag: "Object", start: "basic-sub", tile: 1, mode: "basic-sub-select", aiBrush: false,
                  calls: ["cacheSamEncoder"], superpixels: 0 },
                { tag: "Super-pixel", start: "basic-add", tile: 2, mode: "add", aiBrush: true, calls: [], superpixels: 1 },
                { tag: "Regular", start: "sub", tile: 0, mode: "basic-sub", aiBrush: false, calls: [], superpixels: 0 }
            ]
        }

        function test_tiles(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.mode = data.start
            superpixelSpy.clear()
            engine.clear()
            child(card, "brushTypeSelector").selectedItem = data.tile
            compare(mask.mode, data.mode)
            compare(mainSettings.subjectMaskBrush, data.mode) // qmllint disable unqualified
            compare(mainSettings.aiBrush, data.aiBrush) // qmllint disable unqualified
            compare(engine.calls, data.calls)
            compare(superpixelSpy.count, data.superpixels)
            compare(child(card, "brushTypeSelector").selectedItem, data.tile)
        }

        // A hidden card follows the mode but stores nothing.
        function test_hiddenCardStoresNothing() {
            const card = subjectCard({ "model": "Subject", "strokes": [{ "mode": "basic-add" }] })
            mask.mode = "basic-add"
            card.switchBrushType()
            card.toggleMode()
            child(card, "brushTypeSelector").selectedItem = 2
            child(card, "modeToggle").selectedItem = 1
            compare(mask.mode, "basic-add")
            compare(mainSettings.subjectMaskBrush, "basic-add") // qmllint disable unqualified
            compare(child(card, "brushTypeSelector").selectedItem, 0)
            // The last stroke goes while the card is hidden: the model shows
            // again, and nothing is stored for it.
            stage.sessionControls.setSubjectSettings("Denoise", { "strokes": [] })
            compare(subject().model, "Subject")
            verify(!card.generatingMask)
            mask.mode = "sub"
            compare(child(card, "modeToggle").selectedItem, 1)
        }

        // ---- undo and redo -------------------------------------------------

        function test_undoPaintRedo() {
            const card = subjectCard({ "model": "none", "strokes": [{ "id": "a" }, { "id": "b" }] })
            card.visible = true
            wait(0)
            card.undo()
            compare(subject().strokes, [{ "id": "a" }])
            compare(card.strokesHistory, [{ "id": "b" }])
            // The preview appends a new stroke.
            stage.sessionControls.setSubjectSettings("Denoise", { "strokes": [{ "id": "a" }, { "id": "c" }] })
            card.redo()
            compare(subject().strokes, [{ "id": "a" }, { "id": "c" }, { "id": "b" }])
            compare(card.strokesHistory, [])
            card.redo()
            compare(subject().strokes.length, 3)
        }

        function test_redoStackAcrossSwitches_data() {
            return [
                { tag: "filter switch keeps it", image: false, kept: 1 },
                { tag: "image switch empties it", image: true, kept: 0 }
            ]
        }

        function test_redoStackAcrossSwitches(data) {
            const subjectOne = subjectCard({ "model": "none", "strokes": [{ "id": "a" }] })
            subjectOne.visible = true
            subjectOne.undo()
            const remove = removeCard()
            remove.visible = true
            wait(0)
            paint("r1")
            remove.undo()
            compare(remove.strokesHistory.length, 1)
            if (data.image)
                stage.sessionControls.setCurrentIndex(1)
            else
                stage.sessionControls.setActiveCategory("Sharpen")
            compare(subjectOne.strokesHistory.length, data.kept)
            compare(remove.strokesHistory.length, data.kept)
        }

        // ---- size ----------------------------------------------------------

        function test_sliderShowsDiameter_data() {
            return [
                { tag: "0.5", units: 0.5, px: 1 },
                { tag: "10", units: 10, px: 39.38 },
                { tag: "25", units: 25, px: 99.99 },
                { tag: "50", units: 50, px: 200 },
                { tag: "75", units: 75, px: 500 },
                { tag: "100", units: 100, px: 800 }
            ]
        }

        function test_sliderShowsDiameter(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            const slider = child(card, "basicBrushSizeSlider")
            compare(slider.to, 800)
            mask.basicBrushSize = data.units
            fuzzyCompare(slider.value, data.px, 0.01)
            fuzzyCompare(slider.defaultValue, data.px, 0.01)
        }

        function test_sizeSteps_data() {
            return [
                { tag: "down from 200 px", units: 50, up: false, expected: 47.2775 },
                { tag: "up from 200 px", units: 50, up: true, expected: 50.8333 },
                { tag: "1 px stays 1 px", units: 0.5, up: false, expected: 0.5 },
                { tag: "100 stays 100", units: 100, up: true, expected: 100 }
            ]
        }

        function test_sizeSteps(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.basicBrushSize = data.units
            if (data.up)
                card.increaseBrush()
            else
                card.decreaseBrush()
            fuzzyCompare(mask.basicBrushSize, data.expected, 0.0001)
        }

        // The Up and Down keys in the size field step in pixels as [ and ]
        // do; Enter writes the size in brush units.
        function test_sizeFieldKeys_data() {
            return [
                { tag: "Up from 200 px", units: 50, key: Qt.Key_Up, shown: "210" },
                { tag: "Down from 200 px", units: 50, key: Qt.Key_Down, shown: "190" },
                { tag: "Up from 500 px", units: 75, key: Qt.Key_Up, shown: "600" }
            ]
        }

        function test_sizeFieldKeys(data) {
            const card = subjectCard()
            card.visible = true
            wait(0)
            mask.basicBrushSize = data.units
            const slider = child(card, "basicBrushSizeSlider")
            const field = slider.openEditor()
            field.forceActiveFocus()
            keyClick(data.key)
            compare(field.text, data.shown)
            keyClick(Qt.Key_Return)
            fuzzyCompare(mask.basicBrushSize, slider.unitsOf(Number(data.shown)), 0.0001)
        }

        function test_sliderOnOtherImages() {
            const card = subjectCard()
            card.visible = true
            wait(0)
            const slider = child(card, "basicBrushSizeSlider")
            card.currentImage = testImages.solid(4000, 6000, "#808080") // qmllint disable unqualified
            compare(slider.to, 1500)
            compare(slider.value, 375)
            stage.sessionControls.setCurrentIndex(-1)
            compare(slider.diameter(50), 0)
            compare(slider.unitsOf(200), 0)
            slider.increaseBrush()
            compare(mask.basicBrushSize, 50)
        }

        // The size shown when the image arrives or grows after the card
        // opened: the whole diameter, within the new range, never cut to
        // the old range, and the field reads it without an error.
        function test_sliderFollowsALaterImage_data() {
            return [
                { tag: "first image after opening", index: -1 },
                { tag: "from a small image", small: true }
            ]
        }

        function test_sliderFollowsALaterImage(data) {
            if (data.index !== undefined)
                stage.sessionControls.setCurrentIndex(data.index)
            const card = subjectCard()
            if (data.small)
                card.currentImage = testImages.solid(40, 40, "#808080") // qmllint disable unqualified
            card.visible = true
            wait(0)
            const slider = child(card, "basicBrushSizeSlider")
            if (data.index !== undefined)
                stage.sessionControls.setCurrentIndex(0)
            else
                card.currentImage = testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            compare(slider.to, 800)
            fuzzyCompare(slider.value, 200, 0.01)
            compare(slider.shownText, "200")
            // The field, once made, reads the same text without an error.
            const field = slider.openEditor()
            compare(field.text, "200")
            verify(!field.showError)
        }

        // Super-pixel grain keys in the selection card; they stop at the ends.
        function test_grainKeys_data() {
            return [
                { tag: "[ on Small", grain: 0.5, up: false, expected: 0.5, setups: 0 },
                { tag: "] on Small", grain: 0.5, up: true, expected: 0.25, setups: 1 },
                { tag: "[ on Large", grain: 0.125, up: false, expected: 0.25, setups: 1 },
                { tag: "] on Large", grain: 0.125, up: true, expected: 0.125, setups: 0 }
            ]
        }

        function test_grainKeys(data) {
            const card = subjectCard({ "model": "none", "strokes": [] })
            card.visible = true
            wait(0)
            mask.mode = "add"
            mask.brushSize = data.grain
            superpixelSpy.clear()
            if (data.up)
                card.increaseBrush()
            else
                card.decreaseBrush()
            compare(mask.brushSize, data.expected)
            compare(superpixelSpy.count, data.setups)
            compare(mask.basicBrushSize, 50)
        }

        // ---- the selection card ---------------------------------------------

        function test_openWithSuperpixelBrush() {
            mainSettings.subjectMaskBrush = "add" // qmllint disable unqualified
            mask.mode = "add"
            const card = subjectCard({ "model": "Subject", "strokes": [] })
            compare(child(card, "selectionModelList").currentIndex, 1)
            card.visible = true
            wait(0)
            compare(superpixelSpy.count, 1)
            compare(subject().strokes, [{ "mode": "add", "grain": 0.25, "indices": [] }])
            compare(child(card, "selectionModelList").currentText, "Custom")
            compare(child(card, "undoIcon").color, BrisaStyle.color.white)
            compare(subject().model, "Subject")
        }

        function test_openWithObjectBrush() {
            mainSettings.subjectMaskBrush = "basic-add-select" // qmllint disable unqualified
            const card = subjectCard()
            card.visible = true
            wait(0)
            compare(engine.calls, ["cacheSamEncoder"])
            compare(superpixelSpy.count, 0)
        }

        function test_undoBackToTheStoredModel() {
            const card = subjectCard({ "model": "Subject", "strokes": [{ "id": "a" }, { "id": "b" }] })
            card.visible = true
            wait(0)
            const list = child(card, "selectionModelList")
            compare(list.currentText, "Custom")
            card.undo()
            verify(!card.generatingMask)
            compare(list.currentText, "Custom")
            card.undo()
            compare(list.currentText, "Subject")
            verify(card.generatingMask)
            wait(0)
            compare(subject().model, "Subject")
            compare(subject().strokes, [])
            verify(!list.enabled)
            engine.maskTextures = { "uid": "a" }
            verify(!card.generatingMask)
            verify(list.enabled)
            compare(card.strokesHistory.length, 2)
        }

        function test_pickModel_data() {
            return [
                { tag: "Sky", from: { "model": "Subject", "strokes": [] }, pick: 5,
                  expected: { "model": "Sky", "strokes": [] }, busy: true },
                { tag: "the shown one", from: { "model": "Subject", "strokes": [] }, pick: 1,
                  expected: { "model": "Subject", "strokes": [] }, busy: false },
                { tag: "Custom clears the strokes", from: { "model": "Subject", "strokes": [{ "id": "a" }] }, pick: 6,
                  expected: { "model": "none", "strokes": [] }, busy: false }
            ]
        }

        function test_pickModel(data) {
            const card = subjectCard(data.from)
            card.visible = true
            wait(0)
            const list = child(card, "selectionModelList")
            list.currentIndex = data.pick
            list.activated(data.pick)
            wait(0)
            compare(subject().model, data.expected.model)
            compare(subject().strokes, data.expected.strokes)
            compare(card.generatingMask, data.busy)
            // The cleared strokes are gone for good.
            card.redo()
            compare(subject().strokes, data.expected.strokes)
        }

        function test_feathering_data() {
            return [
                { tag: "0.1 down", from: 0.1, up: false, expected: 0.09 },
                { tag: "0.1 up", from: 0.1, up: true, expected: 0.15 },
                { tag: "0.23 down", from: 0.23, up: false, expected: 0.2 },
                { tag: "0.23 up", from: 0.23, up: true, expected: 0.25 },
                { tag: "0.25 down", from: 0.25, up: false, expected: 0.2 },
                { tag: "0.25 up", from: 0.25, up: true, expected: 0.3 },
                { tag: "1 up", from: 1, up: true, expected: 1 },
                { tag: "0 down", from: 0, up: false, expected: 0 }
            ]
        }

        function test_feathering(data) {
            const card = subjectCard({ "model": "All", "strokes": [], "feathering": data.from })
            card.visible = true
            wait(0)
            if (data.up)
                card.increaseFeathering()
            else
                card.decreaseFeathering()
            compare(subject().feathering, data.expected)
            compare(child(card, "featheringSlider").value, Math.round(data.expected * 100))
        }

        function test_noStrokeList() {
            const card = subjectCard()
            card.visible = true
            wait(0)
            compare(child(card, "selectionModelList").currentText, "All")
            compare(child(card, "featheringSlider").value, 0)
        }

        // ---- the mask colour -----------------------------------------------

        // The pulse runs a transient opacity; the stored setting never moves.
        function test_pulse() {
            const selector = createTemporaryObject(selectorComponent, stage)
            const settings = mainSettings // qmllint disable unqualified
            settings.maskOverlayOpacity = 0.9
            selector.animating = true
            verify(!selector.picker.enabled)
            let seen = []
            for (let i = 0; i < 8; ++i) {
                wait(60)
                const shown = MaskOverlayPulse.opacityFor(settings.maskOverlayOpacity)
                verify(shown >= 0.4 - 1e-6 && shown <= 0.7 + 1e-6, "overlay at " + shown)
                compare(settings.maskOverlayOpacity, 0.9)
                seen.push(shown)
            }
            verify(Math.max(...seen) > Math.min(...seen), "the overlay pulses")
            selector.animating = true
            compare(settings.maskOverlayOpacity, 0.9)
            selector.animating = false
            compare(MaskOverlayPulse.opacityFor(settings.maskOverlayOpacity), 0.9)
            compare(selector.picker.alpha, 0.9)
            verify(selector.picker.enabled)
        }

        function test_colourSharedBySelectors() {
            const first = createTemporaryObject(selectorComponent, stage)
            const second = createTemporaryObject(selectorComponent, stage)
            first.picker.value = "#00ff00"
            verify(Qt.colorEqual(mainSettings.maskOverlayColor, "#00ff00")) // qmllint disable unqualified
            verify(Qt.colorEqual(second.picker.value, "#00ff00"))
            second.picker.alpha = 0.3
            compare(mainSettings.maskOverlayOpacity, 0.3) // qmllint disable unqualified
            compare(first.picker.alpha, 0.3)
        }

        // ---- the Remove card -------------------------------------------------

        function test_passes() {
            const card = removeCard()
            card.visible = true
            wait(0)
            for (let n = 1; n <= 3; ++n) {
                paint("s" + n)
                card.erase()
                engine.procResultChanged()
            }
            compare(Object.keys(params()).filter(k => k.startsWith("apply")).sort(), ["apply1", "apply2", "apply3"])
            compare(params().apply1, { "strokes": [{ "id": "s1", "mode": "basic-add" }], "steps": 16.5, "seed": 1 })
            compare(stage.sessionControls.currentControls["Inpaint"].enabled, true)
            card.undoErase()
            verify(card.processing)
            compare(engine.calls.indexOf("paramsChanged") >= 0, true)
            verify(!("apply3" in params()))
            engine.procResultChanged()
            paint("again")
            card.erase()
            compare(params().apply3.seed, 3)
            compare(params().apply3.strokes, [{ "id": "again", "mode": "basic-add" }])
        }

        function test_gapCountsOnePass() {
            const pass = { "strokes": [{ "id": "x" }], "steps": 9.7, "seed": 1 }
            const card = removeCard({ "apply1": pass, "apply3": pass })
            compare(card.currentApplyNumber, 2)
            verify(card.isModified())
        }

        function test_stepChoice_data() {
            return [
                { tag: "Speed", index: 0, steps: 9.7 },
                { tag: "Balanced", index: -1, steps: 16.5 },
                { tag: "Quality", index: 2, steps: 25 }
            ]
        }

        function test_stepChoice(data) {
            const card = removeCard()
            card.visible = true
            wait(0)
            if (data.index >= 0)
                child(card, "stepSlider").selectedItem = data.index
            paint("a")
            card.erase()
            compare(params().apply1.steps, data.steps)
        }

        function test_removeEvent_data() {
            return [
                { tag: "two passes", passes: 2 },
                { tag: "none", passes: 0 }
            ]
        }

        function test_removeEvent(data) {
            const card = removeCard()
            card.visible = true
            wait(0)
            for (let n = 0; n < data.passes; ++n) {
                paint("s" + n)
                card.erase()
                engine.procResultChanged()
            }
            card.visible = false
            const events = eventTracker.events // qmllint disable unqualified
            compare(events.length, 1, JSON.stringify(events))
            compare(events[0].name, "Remove Tool Remove Clicks")
            compare(events[0].properties, { "os": "Linux " + osUtils.operatingSystemVersion(), // qmllint disable unqualified
                                            "number_of_removes": data.passes })
        }

        function test_largeInputToast() {
            const card = removeCard()
            card.visible = true
            wait(0)
            const boxes = [[2001, 100, 1], [2500, 100, 1], [2000, 2000, 1], [2100, 50, 2], [100, 100, 2]]
            for (const [w, h, count] of boxes) {
                card.inpaintBox = Qt.rect(0, 0, w, h)
                compare(toaster.toasts.length, count, w + " by " + h) // qmllint disable unqualified
            }
            compare(toaster.toasts[0].title, "Large model input") // qmllint disable unqualified
            compare(toaster.toasts[0].type, Toaster.Type.InpaintWarn) // qmllint disable unqualified
            card.visible = false
            card.inpaintBox = Qt.rect(0, 0, 3000, 3000)
            compare(toaster.toasts.length, 2) // qmllint disable unqualified
        }

        function test_enter_data() {
            return [
                { tag: "painted strokes make a pass", strokes: 1, passes: 0, applied: 1, closes: 0 },
                { tag: "a pass and no strokes close", strokes: 0, passes: 1, applied: 1, closes: 1 },
                { tag: "neither does nothing", strokes: 0, passes: 0, applied: 0, closes: 0 }
            ]
        }

        function test_enter(data) {
            const pass = { "strokes": [{ "id": "x" }], "steps": 16.5, "seed": 1 }
            const card = removeCard(data.passes ? { "apply1": pass } : undefined)
            card.visible = true
            wait(0)
            for (let i = 0; i < data.strokes; ++i)
                paint("s" + i)
            card.handleAccept()
            compare(card.currentApplyNumber - 1, data.applied)
            compare(closeSpy.count, data.closes)
        }

        function test_clearThenRedo() {
            const card = removeCard()
            card.visible = true
            wait(0)
            card.undo()
            card.redo()
            compare(stage.sessionControls.currentInpaintStrokes.length, 0)
            paint("a")
            paint("b")
            card.clearMask()
            compare(stage.sessionControls.currentInpaintStrokes.length, 0)
            card.redo()
            compare(stage.sessionControls.currentInpaintStrokes.map(s => s.id), ["a"])
            card.redo()
            compare(stage.sessionControls.currentInpaintStrokes.map(s => s.id), ["a", "b"])
        }

        // After Remove the controls wait for a result; a cancellation only
        // ends the processing.
        function test_processingAndResults() {
            const card = removeCard()
            card.visible = true
            wait(0)
            paint("a")
            card.erase()
            const brush = child(card, "brushSettings")
            verify(card.processing)
            verify(!brush.controlsEnabled)
            verify(!child(card, "stepSlider").enabled)
            verify(!child(card, "maskSelector").enabled)
            compare(stage.sessionControls.currentInpaintStrokes.length, 1)
            engine.canceled()
            verify(!card.processing)
            verify(!brush.controlsEnabled)
            compare(stage.sessionControls.currentInpaintStrokes.length, 0)
            engine.clear()
            engine.procResultChanged()
            verify(brush.controlsEnabled)
            compare(engine.calls, ["setTotalInpaintCount"])
            compare(engine.args, [2])
            engine.clear()
            engine.totalInpaintCountChanged()
            compare(engine.calls, ["cacheSamEncoder"])
            compare(engine.args, [{ "uid": "/photos/a.jpg" }])
        }

        function test_paintedStrokesAskForTheBox() {
            const card = removeCard()
            card.visible = true
            wait(0)
            engine.clear()
            paint("a")
            compare(engine.calls, ["calculateBoundingBox"])
            compare(engine.args[0], { "model": "None", "strokes": [{ "id": "a", "mode": "basic-add" }], "feathering": 0 })
        }

        // Cancel gives back the passes the card was opened with, exactly.
        function test_cancelRestoresExactly() {
            const first = { "strokes": [{ "id": "1" }], "steps": 16.5, "seed": 1 }
            const second = { "strokes": [{ "id": "2" }], "steps": 25, "seed": 2 }
            const card = removeCard({ "apply1": first, "apply2": second })
            card.visible = true
            wait(0)
            card.undoErase()
            engine.procResultChanged()
            paint("new2")
            card.erase()
            engine.procResultChanged()
            paint("new3")
            card.erase()
            engine.procResultChanged()
            compare(card.currentApplyNumber, 4)
            card.handleCancel()
            compare(Object.keys(params()).filter(k => k.startsWith("apply")).sort(), ["apply1", "apply2"])
            compare(params().apply1, first)
            compare(params().apply2, second)
        }

        function test_imageSwitchEmptiesPaintedStrokes() {
            const card = removeCard()
            card.visible = true
            wait(0)
            paint("a")
            paint("b")
            card.undo()
            stage.sessionControls.setCurrentIndex(1)
            compare(stage.sessionControls.currentInpaintStrokes.length, 0)
            card.redo()
            compare(stage.sessionControls.currentInpaintStrokes.length, 0)
        }

        // The Remove card keeps its own brush setting; its keys [ and ]
        // always step the Regular size.
        function test_removeBrush() {
            const card = removeCard()
            card.visible = true
            wait(0)
            child(card, "brushTypeSelector").selectedItem = 1
            compare(mainSettings.inpaintMaskBrush, "basic-add-select") // qmllint disable unqualified
            compare(mainSettings.subjectMaskBrush, "basic-add") // qmllint disable unqualified
            compare(engine.calls.indexOf("cacheSamEncoder") >= 0, true)
            child(card, "brushTypeSelector").selectedItem = 2
            compare(mask.mode, "add")
            compare(superpixelSpy.count, 1)
            const strokes = stage.sessionControls.getSubjectSettings("Inpaint").strokes
            compare(strokes[strokes.length - 1], { "mode": "add", "grain": 0.25, "indices": [] })
            card.increaseBrush()
            compare(mask.brushSize, 0.25)
            fuzzyCompare(mask.basicBrushSize, 50.8333, 0.0001)
        }
    }
}
