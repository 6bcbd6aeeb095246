import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The Recover faces and Preserve text controls on the real session
// controller and model table, and the hidden face controls of a whole stack.
TestCase {
    id: test
    name: "FaceTextControls"
    visible: true
    when: windowShown
    width: 400
    height: 900

    readonly property var settings: mainSettings // qmllint disable unqualified
    property var controls: null

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: contextComponent
        FilterContext {}
    }

    // The engine as the face control reads it: the face report, the shown
    // input and the analysis signal.
    Component {
        id: processorComponent
        QtObject {
            property var faceProblems: ({ "autoFaces": [], "subjectFaces": [], "totalFaces": 0 })
            property var inputImage: ({ "uid": "a.jpg" })
            signal autoProblemsUpdated(string uid, var problems)
        }
    }

    Component {
        id: textSelectionComponent
        QtObject {
            property bool generatingMask: false
        }
    }

    Component {
        id: faceComponent
        FaceFilterControl {
            width: 320
            allowFaceOptionChange: true
        }
    }

    Component {
        id: textComponent
        TextFilterControl {
            width: 320
        }
    }

    Component {
        id: entryComponent
        EnhancementsDelegate {
            width: 320
            currentImage: null
            inEditMode: RightPanel.EditMode.None
            originalSize: Qt.size(100, 100)
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentSetFilter: ""
        }
    }

    SignalSpy {
        id: spy
    }

    function init() {
        settings.faceParts = ["hair", "necks"]
        settings.autopilotFaceDetectOption = "subject"
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg", "b.jpg"])
        controls.setCurrentIndex(0)
    }

    function addFilter(name, params, model) {
        controls.initializeFilter(name, name)
        controls.initializeSubject(name)
        controls.setParam(name, "enabled", true)
        if (model)
            controls.setModel(name, model)
        if (params)
            controls.setParams(name, params)
        controls.setFilterOrder(controls.filterOrder.concat([name]))
    }

    function propose(category, proposal) {
        const all = {}
        all[category] = proposal
        controls.setAutopilotSettings(all)
    }

    function makeControl(component, name, extra) {
        const context = createTemporaryObject(contextComponent, test, { "controlState": controls, "filterName": name })
        const values = { "filterContext": context }
        for (const key in extra || {})
            values[key] = extra[key]
        const made = createTemporaryObject(component, test, values)
        verify(made)
        wait(0)
        return made
    }

    function makeFace(problems) {
        const processor = createTemporaryObject(processorComponent, test)
        if (problems)
            processor.faceProblems = problems
        return makeControl(faceComponent, "Face Recovery", { "imageProcessor": processor })
    }

    function child(item, objectName) {
        const found = findChild(item, objectName)
        verify(found, objectName)
        return found
    }

    function changes() {
        return controls.currentControls.changesCount
    }

    function params(name) {
        return controls.currentControls[name].params
    }

    // ---- Recover faces: the face box ---------------------------------------------

    // Three confident faces, one of them in the subject and one of low quality.
    readonly property var threeFaces: ({ "autoFaces": [2], "subjectFaces": [1], "totalFaces": 3 })

    function test_faceOptions_data() {
        return [
            { tag: "in subject", row: 2, option: "subject", faces: [1], header: "1/3", editor: 0 },
            { tag: "custom opens the editor", row: 3, option: "custom", faces: [0, 2], header: "2/3", editor: 1 },
            { tag: "none", row: 4, option: "none", faces: [], header: "0/3", editor: 0 },
            { tag: "all", row: 0, option: "all", faces: [0, 1, 2], header: "3/3", editor: 0 }
        ]
    }

    function test_faceOptions(data) {
        addFilter("Face Recovery", { "faceOption": "auto", "selectedFaces": [0, 2] })
        propose("Face Recovery", { "enabled": true, "params": { "highConfidenceFaces": [0, 1, 2] } })
        const control = makeFace(threeFaces)
        const box = child(control, "facesSelector")
        compare(box.currentIndex, 1)
        compare(child(control, "faceCountLabel").text, "2/3")
        compare(box.model.map(row => row.count), [3, 1, 1, undefined, undefined])
        spy.target = control
        spy.signalName = "editSelection"
        spy.clear()
        box.currentIndex = data.row
        box.activated(data.row)
        compare(params("Face Recovery").faceOption, data.option)
        compare(params("Face Recovery").selectedFaces, data.faces)
        compare(child(control, "faceCountLabel").text, data.header)
        compare(spy.count, data.editor)
    }

    function test_faceBoxFollowsLater() {
        addFilter("Face Recovery", { "faceOption": "none" })
        const control = makeFace()
        const box = child(control, "facesSelector")
        compare(box.currentIndex, 4)
        controls.setParam("Face Recovery", "faceOption", "all")
        compare(box.currentIndex, 4, "deferred")
        wait(0)
        compare(box.currentIndex, 0)
        controls.setParam("Face Recovery", "faceOption", "unknown")
        wait(0)
        compare(box.currentIndex, 0, "an option of no row shows the first")
    }

    function test_faceDot_data() {
        return [
            { tag: "all while subject is preferred", option: "all", preference: "subject", modified: true },
            { tag: "the preferred option", option: "subject", preference: "subject", modified: false }
        ]
    }

    function test_faceDot(data) {
        settings.autopilotFaceDetectOption = data.preference
        addFilter("Face Recovery", { "faceOption": data.option })
        const control = makeFace()
        const box = child(control, "facesSelector")
        compare(box.autoValue, data.preference)
        const dot = child(box, "fieldDot")
        verify(dot.visible)
        compare(dot.modified, data.modified, "hollow unless the preferred option is chosen")
    }

    function test_noFaceReport_data() {
        return [
            { tag: "none in the input", uid: "a.jpg", report: { "faceCount": 0 }, visible: true, enabled: false },
            { tag: "another image", uid: "b.jpg", report: { "faceCount": 0 }, visible: true, enabled: true },
            { tag: "without a count", uid: "a.jpg", report: {}, visible: true, enabled: true },
            { tag: "faces found", uid: "a.jpg", report: { "faceCount": 2 }, visible: true, enabled: true },
            { tag: "hidden", uid: "a.jpg", report: { "faceCount": 0 }, visible: false, enabled: true }
        ]
    }

    function test_noFaceReport(data) {
        addFilter("Face Recovery")
        const control = makeFace()
        control.visible = data.visible
        control.imageProcessor.autoProblemsUpdated(data.uid, data.report)
        compare(controls.currentControls["Face Recovery"].enabled, data.enabled)
    }

    function test_subjectNotice() {
        addFilter("Face Recovery")
        controls.setActiveCategory("Face Recovery")
        controls.setSubjectSettings("Face Recovery", { "model": "none", "strokes": [] })
        const control = makeFace()
        verify(child(control, "subjectNotice").visible)
        compare(child(control, "subjectNoticeText").text.indexOf("Enable "), 0)
        controls.setSubjectSettings("Face Recovery", { "model": "Subject" })
        verify(!child(control, "subjectNotice").visible)
    }

    // ---- Recover faces: version, creativity, strength and parts ----------------------

    function test_faceVersions() {
        addFilter("Face Recovery", { "version": 2, "creativity": 1 })
        const control = makeFace()
        const box = child(control, "versionSelector")
        const grid = child(control, "modeSelector")
        compare(box.currentIndex, 1)
        verify(grid.visible)
        compare(grid.selectedItem, 1)
        const log = []
        controls.currentControlsChanged.connect(() => {
            const p = controls.currentControls["Face Recovery"].params
            log.push(p.version + "/" + p.creativity)
        })
        box.activated(0)
        compare(log, ["1/1", "1/0"])
        compare(grid.selectedItem, 0, "the hidden grid follows to Realistic")
        verify(!grid.visible)
        box.activated(1)
        compare(log, ["1/1", "1/0", "2/0"])
        verify(grid.visible)
        // A version stored elsewhere only moves the row.
        const before = changes()
        controls.setParam("Face Recovery", "version", 1)
        compare(box.currentIndex, 0)
        compare(changes(), before + 1)
    }

    function test_faceStrength() {
        addFilter("Face Recovery", { "param1": 0.42, "version": 2 })
        propose("Face Recovery", { "enabled": true, "version": 2, "params": { "param1": 0.6 } })
        const control = makeFace()
        const slider = child(control, "strengthSlider")
        compare(slider.value, 42)
        compare(slider.autoValue, 60)
        compare(slider.defaultValue, 60)
        slider.value = 70
        compare(params("Face Recovery").param1, 0.7)
        controls.setParam("Face Recovery", "version", 1)
        compare(slider.autoValue, -1, "no dot for another version")
    }

    function test_faceParts_data() {
        return [
            { tag: "neck off", stored: undefined, switchName: "includeNeckSwitch", on: false, written: ["hair"] },
            { tag: "hair off", stored: undefined, switchName: "includeHairSwitch", on: false, written: ["necks"] },
            { tag: "hair back on goes last", stored: ["necks"], switchName: "includeHairSwitch", on: true,
              written: ["necks", "hair"] }
        ]
    }

    function test_faceParts(data) {
        addFilter("Face Recovery")
        controls.removeKeyFromControlParams("Face Recovery", "faceParts")
        if (data.stored)
            controls.setParam("Face Recovery", "faceParts", data.stored)
        const before = changes()
        const control = makeFace()
        compare(changes(), before, "following writes nothing")
        const part = child(control, data.switchName)
        compare(part.checked, !data.on)
        part.checked = data.on
        compare(params("Face Recovery").faceParts, data.written)
        compare(settings.faceParts, ["hair", "necks"], "the setting stays")
    }

    // Every stack entry hosts a face control bound to its own filter; the
    // hidden ones never write into their entry's filter.
    function test_hiddenFaceControlsWriteNothing() {
        const categories = ["Denoise", "RAW", "Sharpen", "Exposure Adjust", "White Balance Adjust", "Face Recovery",
                            "Text Recovery", "Enhance", "Vozid Udizi"]
        for (const category of categories) {
            controls.initializeFilter(category, category)
            controls.initializeSubject(category)
        }
        controls.setFilterOrder(categories)
        const before = changes()
        const processor = createTemporaryObject(processorComponent, test)
        const entries = categories.map(name => createTemporaryObject(entryComponent, test, {
            "controlState": controls, "filterName": name, "imageProcessor": processor,
            "subjectControls": null, "textControls": null
        }))
        // The entries are collapsed: their controls, their own too, are made
        // between frames.
        for (const e of entries)
            tryVerify(() => e.controlsMade, 5000)
        verify(child(entries[5], "FaceFilterControl").visible)
        controls.setCurrentIndex(1)
        wait(0)
        controls.setCurrentIndex(0)
        wait(0)
        compare(changes(), before)
        for (const name of categories) {
            if (name === "Face Recovery")
                continue
            const p = controls.currentControls[name].params ?? {}
            compare(p.creativity, undefined, name)
            compare(p.faceParts, undefined, name)
        }
    }

    // ---- Preserve text ----------------------------------------------------------------

    function test_textModels_data() {
        return [
            { tag: "blurry has no tile", model: "Text Refine Blurry", key: "param2_blurry", tile: -1, shown: 25 },
            { tag: "low resolution without its key", model: "Text Refine", key: "param2_normal", tile: 0, shown: 50 },
            { tag: "noisy", model: "Text Refine Noisy", key: "param2_noisy", tile: 1, shown: 25 }
        ]
    }

    function test_textModels(data) {
        addFilter("Text Recovery", {}, data.model)
        for (const key of ["param2_normal", "param2_noisy", "param2_blurry"])
            controls.removeKeyFromControlParams("Text Recovery", key)
        const before = changes()
        const control = makeControl(textComponent, "Text Recovery",
                                    { "textControls": createTemporaryObject(textSelectionComponent, test) })
        compare(child(control, "modelToggle").selectedItem, data.tile)
        const slider = child(control, "strengthSlider")
        compare(slider.value, data.shown)
        compare(changes(), before, "following writes nothing")
        slider.value = 40
        compare(params("Text Recovery")[data.key], 0.4)
        compare(Object.keys(params("Text Recovery")).filter(key => key.indexOf("param2_") === 0), [data.key])
    }

    function test_textModelChoice() {
        addFilter("Text Recovery", { "param2_normal": 0.6, "param2_noisy": 0.3 }, "Text Refine")
        propose("Text Recovery", { "enabled": true, "model": "Text Refine Noisy", "params": {} })
        const control = makeControl(textComponent, "Text Recovery",
                                    { "textControls": createTemporaryObject(textSelectionComponent, test) })
        const slider = child(control, "strengthSlider")
        compare(slider.autoValue, -1, "no dot for another model")
        child(control, "modelToggle").selectedItem = 1
        compare(controls.currentControls["Text Recovery"].model, "Text Refine Noisy")
        compare(slider.value, 30)
        compare(slider.autoValue, 25, "the read default stands for a missing proposal")
    }

    function test_textSelection() {
        addFilter("Text Recovery")
        controls.setSubjectSettings("Text Recovery", { "model": "All", "strokes": [] })
        const selection = createTemporaryObject(textSelectionComponent, test)
        const control = makeControl(textComponent, "Text Recovery", { "textControls": selection })
        const box = child(control, "subjectTypeSelector")
        compare(box.model.map(row => row.text), ["All", "Text", "Custom"])
        spy.target = control
        spy.signalName = "editSelection"
        spy.clear()
        box.currentIndex = 1
        verify(selection.generatingMask)
        compare(controls.currentControls["Text Recovery"].subjectSettings.model, "Text Recovery")
        selection.generatingMask = false
        controls.setSubjectSettings("Text Recovery", { "strokes": [[1, 2, 3]] })
        compare(box.currentIndex, 2)
        compare(spy.count, 0)
        box.activated(2)
        compare(spy.count, 1)
        compare(controls.currentControls["Text Recovery"].subjectSettings.model, "none")
        compare(controls.currentControls["Text Recovery"].subjectSettings.strokes, [])
    }
}
