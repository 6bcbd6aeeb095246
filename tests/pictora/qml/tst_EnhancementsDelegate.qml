import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// Stack entries on the real session controller; the engine is a double whose
// finishedFilter a test sets, the right panel's calls are recorded.
TestCase {
    id: test
    name: "EnhancementsDelegate"
    visible: true
    when: windowShown
    width: 400
    height: 600

    readonly property var calls: panelCalls // qmllint disable unqualified

    property var controls: null
    property var engine: null

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: engineComponent
        QtObject {
            property string finishedFilter: ""
        }
    }

    Component {
        id: workingEngineComponent
        QtObject {
            property string finishedFilter: ""
            property bool processing: true
        }
    }

    Component {
        id: entryComponent
        EnhancementsDelegate {
            width: 300
            imageProcessor: test.engine
            currentImage: null
            inEditMode: RightPanel.EditMode.None
            originalSize: Qt.size(100, 100)
            currentCropRect: Qt.rect(0, 0, 1, 1)
            subjectControls: null
            textControls: null
            currentSetFilter: ""
        }
    }

    SignalSpy {
        id: spy
    }

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        engine = createTemporaryObject(engineComponent, test)
        calls.clear()
    }

    // The filters of the image in order; `settings` maps a name to what is
    // written over its defaults.
    function makeStack(names, settings) {
        for (const name of names) {
            controls.initializeFilter(name, name.replace(/[0-9]+$/, ""))
            controls.setParam(name, "enabled", true)
            if (settings && settings[name])
                controls.setParams(name, settings[name])
        }
        controls.setFilterOrder(names)
    }

    function entry(name, properties) {
        const values = { "controlState": controls, "filterName": name }
        for (const key in properties || {})
            values[key] = properties[key]
        const made = createTemporaryObject(entryComponent, test, values)
        verify(made)
        return made
    }

    function child(item, objectName) {
        const found = findChild(item, objectName)
        verify(found, objectName)
        return found
    }

    readonly property var hostedNames: ["DenoiseFilterControl", "ExpoFilterControl", "FaceFilterControl",
                                        "RAWFilterControl", "ResolutionFilterControl", "SharpenFilterControl",
                                        "TextFilterControl", "WBFilterControl", "SuperFocusFilterControl"]

    // The names of the entry's hosted controls made so far.
    function madeControls(e) {
        return hostedNames.filter(n => findChild(e, n) !== null)
    }

    // Waits until the entry's hidden controls, made after it, all exist.
    function waitForControls(e) {
        tryVerify(() => e.controlsMade, 5000, "controls made: " + madeControls(e))
        compare(madeControls(e), hostedNames)
    }

    function test_header_data() {
        return [
            { tag: "denoise", stack: ["Denoise"], name: "Denoise", settings: {},
              label: "Denoise", icon: BrisaStyle.icon.blur, arrow: true, eye: false, editMode: RightPanel.EditMode.Subject },
            { tag: "raw", stack: ["RAW", "Denoise"], name: "RAW", settings: {},
              label: "RAW denoise", icon: BrisaStyle.icon.raw, arrow: false, eye: false, editMode: RightPanel.EditMode.None },
            { tag: "disabled sharpen shows the crossed eye", stack: ["Sharpen"], name: "Sharpen",
              settings: { "Sharpen": { "enabled": false } },
              label: "Sharpen", icon: BrisaStyle.icon.triangle, arrow: true, eye: true, editMode: RightPanel.EditMode.Subject },
            { tag: "locked upscale has no arrow", stack: ["Enhance", "Denoise"], name: "Enhance",
              settings: { "Enhance": { "locked": true } },
              label: "Upscale", icon: BrisaStyle.icon.resize, arrow: false, eye: false, editMode: RightPanel.EditMode.None },
            { tag: "cloud upscale", stack: ["Enhance"], name: "Enhance", settings: { "Enhance": { "category": "Cloud" } },
              label: "Upscale", icon: BrisaStyle.icon.resize, arrow: true, eye: false, editMode: RightPanel.EditMode.SuperFocus },
            { tag: "unknown filter", stack: ["Denoise"], name: "Gone", settings: {},
              label: "", icon: "", arrow: true, eye: true, editMode: RightPanel.EditMode.None }
        ]
    }

    function test_header(data) {
        makeStack(data.stack, data.settings)
        const e = entry(data.name)
        compare(child(e, "label").text, data.label)
        compare(String(child(e, "categoryIcon").source), data.icon)
        compare(child(e, "arrow").parent.visible, data.arrow)
        compare(child(e, "eye").parent.visible, data.eye)
        compare(e.editMode, data.editMode)
        compare(e.height, 44)
    }

    // Hide and show write through the controller; a Dudiradi ZER upscale
    // falls back to "Standard V2" first, one stored as "Cloud" is made
    // "Enhance" again before that.
    function test_hideAndShow_data() {
        return [
            { tag: "hide denoise", name: "Denoise", settings: { "enabled": true },
              log: ["enabled false"] },
            { tag: "show StandardMax", name: "Enhance", settings: { "enabled": false, "model": "StandardMax" },
              log: ["resetUpscaleModel Standard V2", "enabled true"] },
            { tag: "hide StandardMax", name: "Enhance", settings: { "enabled": true, "model": "StandardMax" },
              log: ["resetUpscaleModel Standard V2", "enabled false"] },
            { tag: "hide cloud StandardMax", name: "Enhance",
              settings: { "enabled": true, "model": "StandardMax", "category": "Cloud" },
              log: ["category Enhance", "resetUpscaleModel Standard V2", "enabled false"] },
            { tag: "show cloud StandardMax", name: "Enhance",
              settings: { "enabled": false, "model": "StandardMax", "category": "Cloud" },
              log: ["category Enhance", "resetUpscaleModel Standard V2", "enabled true"] }
        ]
    }

    function test_hideAndShow(data) {
        const settings = {}
        settings[data.name] = data.settings
        makeStack([data.name], settings)
        const e = entry(data.name)
        let last = controls.currentControls[data.name]
        controls.currentControlsChanged.connect(() => {
            const now = test.controls.currentControls[data.name]
            if (now.category !== last.category)
                test.calls.add("category " + now.category)
            if (now.enabled !== last.enabled)
                test.calls.add("enabled " + now.enabled)
            last = now
        })
        calls.clear()
        e.makeMenu()
        child(e, "toggleItem").triggered()
        compare(calls.log, data.log)
    }

    function test_eyeShowsAHiddenFilter() {
        makeStack(["Denoise"], { "Denoise": { "enabled": false } })
        const e = entry("Denoise")
        const eye = child(e, "eye")
        mouseClick(eye)
        compare(controls.currentControls["Denoise"].enabled, true)
        compare(e.isExpanded, false, "showing a filter leaves the entry collapsed")
    }

    function test_menu_data() {
        return [
            { tag: "denoise", stack: ["Denoise", "Sharpen"], name: "Denoise", settings: {},
              texts: ["Hide denoise", "Duplicate denoise", "Remove enhancement", "Remove all enhancements"],
              shown: [true, true, true, true], enabled: [true, true, true, true] },
            { tag: "hidden upscale", stack: ["Enhance"], name: "Enhance", settings: { "Enhance": { "enabled": false } },
              texts: ["Show upscale", "Duplicate upscale", "Remove enhancement", "Remove all enhancements"],
              shown: [true, false, true, true], enabled: [true, true, true, false] },
            { tag: "raw alone", stack: ["RAW"], name: "RAW", settings: {},
              texts: ["Hide raw denoise", "Duplicate raw denoise", "Remove enhancement", "Remove all enhancements"],
              shown: [false, false, false, true], enabled: [true, true, true, false] },
            { tag: "raw with another", stack: ["RAW", "Denoise"], name: "RAW", settings: {},
              texts: ["Hide raw denoise", "Duplicate raw denoise", "Remove enhancement", "Remove all enhancements"],
              shown: [false, false, false, true], enabled: [true, true, true, true] }
        ]
    }

    function test_menu(data) {
        makeStack(data.stack, data.settings)
        const e = entry(data.name)
        const menu = e.makeMenu()
        compare(child(e, "menu"), menu)
        const items = ["toggleItem", "duplicateItem", "removeItem", "removeAllItem"].map(n => child(e, n))
        menu.popup()
        tryCompare(menu, "opened", true)
        compare(items.map(i => i.text), data.texts)
        compare(items.map(i => i.visible), data.shown)
        compare(items.map(i => i.enabled), data.enabled)
        menu.close()
    }

    function test_menuSignals() {
        makeStack(["Denoise", "Sharpen"])
        const e = entry("Denoise")
        const fired = []
        e.duplicateFilter.connect(() => fired.push("duplicate"))
        e.removeFilter.connect(() => fired.push("remove"))
        e.removeAll.connect(() => fired.push("removeAll"))
        e.makeMenu()
        child(e, "duplicateItem").triggered()
        child(e, "removeItem").triggered()
        child(e, "removeAllItem").triggered()
        compare(fired, ["duplicate", "remove", "removeAll"])
    }

    // A right click opens the menu on an unlocked entry only.
    function test_rightClickMenu_data() {
        return [
            { tag: "unlocked", locked: false, opens: true },
            { tag: "locked", locked: true, opens: false }
        ]
    }

    function test_rightClickMenu(data) {
        makeStack(["Denoise", "Enhance"], { "Denoise": { "locked": data.locked } })
        const e = entry("Denoise")
        // The menu is made on the first right click.
        verify(findChild(e, "menu") === null)
        mouseClick(child(e, "header"), 40, 16, Qt.RightButton)
        if (data.opens)
            tryVerify(() => findChild(e, "menu") !== null && findChild(e, "menu").visible, 5000, "the menu shown")
        else
            wait(50)
        const menu = findChild(e, "menu")
        compare(menu !== null && menu.visible, data.opens)
        if (menu)
            menu.close()
    }

    function test_spinner_data() {
        return [
            { tag: "names the second entry", text: "p3-Denoise2-Denoise", spinning: [false, true] },
            { tag: "one dash names none", text: "a-Denoise", spinning: [false, false] },
            { tag: "names the first entry", text: "x-Denoise-y", spinning: [true, false] }
        ]
    }

    function test_spinner(data) {
        makeStack(["Denoise", "Denoise2"])
        const entries = [entry("Denoise"), entry("Denoise2")]
        engine.finishedFilter = data.text
        compare(entries.map(e => child(e, "spinner").visible), data.spinning)
        compare(entries.map(e => child(e, "categoryIcon").visible), data.spinning.map(s => !s))
    }

    // The engine's step name outlives its render: the spinner stops when the
    // engine is idle and turns again at the next render's step.
    function test_spinnerStopsWhenIdle() {
        makeStack(["Denoise"])
        engine = createTemporaryObject(workingEngineComponent, test)
        const denoise = entry("Denoise")
        engine.finishedFilter = "p4-Denoise-Denoise"
        verify(child(denoise, "spinner").visible)
        engine.processing = false
        verify(!child(denoise, "spinner").visible)
        verify(child(denoise, "categoryIcon").visible)
        engine.processing = true
        engine.finishedFilter = "p5-Denoise-Denoise"
        verify(child(denoise, "spinner").visible)
    }

    function test_selectionLine_data() {
        return [
            { tag: "faces auto", name: "Face Recovery",
              settings: { "params": { "faceOption": "auto", "selectedFaces": [0, 1] } }, shown: true, text: "2 low quality faces" },
            { tag: "faces subject", name: "Face Recovery",
              settings: { "params": { "faceOption": "subject", "selectedFaces": [0] } }, shown: true, text: "1 face in subject" },
            { tag: "sky with a mask", name: "Denoise",
              settings: { "params": { "mask": true }, "subjectSettings": { "model": "Sky", "strokes": [] } },
              shown: true, text: "Sky" },
            { tag: "nothing selected", name: "Denoise",
              settings: { "params": { "mask": true }, "subjectSettings": { "model": "none", "strokes": [] } },
              shown: true, text: "Nothing selected" },
            { tag: "locked", name: "Denoise",
              settings: { "locked": true, "params": { "mask": true }, "subjectSettings": { "model": "Sky", "strokes": [] } },
              shown: false, text: "Sky" }
        ]
    }

    function test_selectionLine(data) {
        const settings = {}
        settings[data.name] = data.settings
        makeStack([data.name, "Enhance"], settings)
        const e = entry(data.name)
        const line = child(e, "selectionLine")
        compare(line.visible, data.shown)
        compare(line.text, data.text)
        if (data.shown) {
            spy.target = e
            spy.signalName = "editSelection"
            spy.clear()
            mouseClick(line)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][0], e.filterContext)
        }
    }

    // 44 collapsed, 52 plus the area open, 37 more with the flatten row;
    // making a filter current opens its entry and closes the others.
    function test_expansionAndHeights() {
        makeStack(["Denoise", "Sharpen", "Enhance"])
        const upscale = entry("Enhance", { "lastFlattenLayer": true, "lastFlattenIndex": 0, "draggingIndex": 0 })
        const denoise = entry("Denoise", { "draggingIndex": 2 })
        compare(denoise.height, 44)
        compare(upscale.height, 44 + 37)
        spy.target = denoise
        spy.signalName = "filterFocused"
        spy.clear()
        denoise.currentSetFilter = "Denoise"
        upscale.currentSetFilter = "Denoise"
        verify(denoise.isExpanded)
        compare(spy.count, 1)
        verify(!upscale.isExpanded)
        tryCompare(denoise, "height", 52)
        denoise.currentSetFilter = "Enhance"
        upscale.currentSetFilter = "Enhance"
        verify(!denoise.isExpanded)
        verify(upscale.isExpanded)
        tryCompare(upscale, "height", 52 + 37)
        tryCompare(denoise, "height", 44)
        denoise.visible = false
        compare(denoise.height, 0)
    }

    function test_disabledFilterNeverExpands() {
        makeStack(["Denoise"], { "Denoise": { "enabled": false } })
        const e = entry("Denoise")
        e.currentSetFilter = "Denoise"
        verify(!e.isExpanded)
        mouseClick(child(e, "header"), 40, 16)
        verify(!e.isExpanded)
        controls.setParam("Denoise", "enabled", true)
        verify(!e.isExpanded, "enabling it afterwards leaves it collapsed")
        e.expand()
        verify(e.isExpanded)
        controls.setParam("Denoise", "enabled", false)
        verify(!e.isExpanded, "hidden from elsewhere, the open entry collapses")
    }

    function test_headerClickToggles() {
        makeStack(["Inpaint"])
        const e = entry("Inpaint")
        spy.target = e
        spy.signalName = "filterFocused"
        spy.clear()
        mouseClick(child(e, "header"), 40, 16)
        verify(e.isExpanded, "an entry without an arrow still opens")
        compare(spy.count, 1)
        mouseClick(child(e, "header"), 40, 16)
        verify(!e.isExpanded)
        compare(spy.count, 1, "collapsing emits nothing")
    }

    function test_flattenRow_data() {
        return [
            { tag: "one older", stack: ["Denoise", "Enhance"], name: "Enhance", text: "1 filter flattened" },
            { tag: "two older", stack: ["Denoise", "Sharpen", "Inpaint"], name: "Inpaint", text: "2 filters flattened" }
        ]
    }

    function test_flattenRow(data) {
        makeStack(data.stack)
        const e = entry(data.name, { "lastFlattenLayer": true, "lastFlattenIndex": 0 })
        verify(child(e, "flattenRow").visible)
        compare(child(e, "flattenText").text, data.text)
        const link = child(e, "historyLink")
        compare(link.text, "View history")
        spy.target = e
        spy.signalName = "viewHistory"
        spy.clear()
        mouseClick(link)
        compare(link.text, "Hide history")
        mouseClick(link)
        compare(link.text, "View history")
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], true)
        compare(spy.signalArguments[1][0], false)
    }

    // The filter's own control shows, only while no edit mode is on, and its
    // selection editor opens through the entry.
    function test_hostedControls() {
        makeStack(["Denoise"])
        const e = entry("Denoise")
        const names = ["DenoiseFilterControl", "ExpoFilterControl", "FaceFilterControl", "RAWFilterControl",
                       "ResolutionFilterControl", "SharpenFilterControl", "TextFilterControl", "WBFilterControl",
                       "SuperFocusFilterControl"]
        waitForControls(e)
        compare(names.map(n => child(e, n).visible), [true, false, false, false, false, false, false, false, false])
        const denoise = child(e, "DenoiseFilterControl")
        compare(denoise.filterContext, e.filterContext)
        spy.target = e
        spy.signalName = "changeEditMode"
        spy.clear()
        denoise.editSelection()
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], e.filterContext)
        compare(spy.signalArguments[0][1], RightPanel.EditMode.Subject)
        e.inEditMode = RightPanel.EditMode.Subject
        compare(names.map(n => child(e, n).visible).indexOf(true), -1)
    }

    function test_upscaleHandsItselfToItsDialog() {
        makeStack(["Enhance"])
        const e = entry("Enhance")
        e.expand()
        const loader = standardMaxProgressDialogLoader // qmllint disable unqualified
        loader.delegate = null
        verify(child(e, "ResolutionFilterControl").visible)
        child(e, "ResolutionFilterControl").assignDelegate()
        compare(loader.delegate, e)
        loader.delegate = null
    }

    // An expanded entry's own control exists as soon as the entry does; the
    // other eight follow between frames, every one on the entry's context, and
    // none of them writes, while made or after.
    function test_hiddenControlsFollowWithoutWriting_data() {
        return [
            { tag: "denoise", stack: ["Denoise"], name: "Denoise", own: "DenoiseFilterControl" },
            { tag: "upscale", stack: ["Enhance"], name: "Enhance", own: "ResolutionFilterControl" },
            { tag: "faces", stack: ["Face Recovery"], name: "Face Recovery", own: "FaceFilterControl" },
            { tag: "sharpen", stack: ["Sharpen"], name: "Sharpen", own: "SharpenFilterControl" },
            { tag: "exposure", stack: ["Exposure Adjust"], name: "Exposure Adjust", own: "ExpoFilterControl" },
            { tag: "no control", stack: ["Inpaint"], name: "Inpaint", own: "" }
        ]
    }

    function test_hiddenControlsFollowWithoutWriting(data) {
        makeStack(data.stack)
        const count = controls.currentControls.changesCount
        const e = entry(data.name)
        e.expand()
        compare(madeControls(e), data.own === "" ? [] : [data.own])
        verify(!e.controlsMade)
        waitForControls(e)
        for (const name of hostedNames) {
            const hosted = child(e, name)
            compare(hosted.filterContext, e.filterContext, name)
            compare(hosted.visible, name === data.own, name)
        }
        // A change of the filter reaches every instance; only the call's own
        // write counts.
        controls.setParam(data.name, "enabled", false)
        controls.setParam(data.name, "enabled", true)
        wait(0)
        compare(controls.currentControls.changesCount, count + 2)
    }

    // An expanded entry whose category changes before its hidden controls
    // are made shows the new category's control at once.
    function test_categoryChangeFinishesItsControl_data() {
        return [
            { tag: "none made yet", settle: false },
            { tag: "after all are made", settle: true }
        ]
    }

    function test_categoryChangeFinishesItsControl(data) {
        makeStack(["Denoise", "Sharpen"])
        const e = entry("Denoise")
        e.expand()
        if (data.settle)
            waitForControls(e)
        else
            verify(findChild(e, "SharpenFilterControl") === null, "made before the change")
        e.filterName = "Sharpen"
        const sharpen = findChild(e, "SharpenFilterControl")
        verify(sharpen !== null, "the Sharpen control right after the change; made: " + madeControls(e))
        verify(sharpen.visible)
        compare(sharpen.filterContext, e.filterContext)
        compare(child(sharpen, "strengthSlider").visible, true)
        verify(!child(e, "DenoiseFilterControl").visible)
        waitForControls(e)
    }

    // The Upscale control's dimensions, model and sliders are made on their
    // own after a hidden control; an expanded entry that takes the Upscale
    // category shows them at once, whether the control was made already or not.
    function test_upscaleSectionsShownAtOnce_data() {
        return [
            { tag: "nothing made yet", settle: false },
            { tag: "after all are made", settle: true }
        ]
    }

    function test_upscaleSectionsShownAtOnce(data) {
        makeStack(["Denoise", "Enhance"], { "Enhance": { "scale": 2, "mode": "scale", "width": 200, "height": 200 } })
        const e = entry("Denoise")
        e.expand()
        if (data.settle)
            waitForControls(e)
        e.filterName = "Enhance"
        const upscale = child(e, "ResolutionFilterControl")
        verify(upscale.visible)
        verify(upscale.sectionsMade, "sections made right after the change")
        compare(["widthField", "heightField", "modelGridSelection", "noiseSlider", "blurSlider"]
                .filter(n => findChild(upscale, n) === null), [])
        compare(child(upscale, "widthField").value, 200)
        // The grid shows the stored model.
        controls.setModel("Enhance", "High Fidelity V2")
        compare(upscale.modelRows[child(upscale, "modelGridSelection").selectedItem].value, "High Fidelity V2")
        waitForControls(e)
    }

    // The Sharpen, Adjust lighting and Denoise controls make their selection
    // box, their model or type choice and their sliders on their own after a
    // hidden control, like the Upscale control; an expanded entry that takes
    // the category shows every section at once, with the stored values, whether
    // the control was made already or not. Made later while hidden, the
    // sections write nothing.
    function test_sectionsShownAtOnce_data() {
        const rows = [
            { name: "Sharpen", control: "SharpenFilterControl", model: "Sharpen Standard v2", settings: { "param2": 0.42, "std_blur": 0.42 },
              parts: ["subjectSelection", "blurTypeToggle", "strengthSlider", "opSlider"], strength: 42 },
            { name: "Denoise", control: "DenoiseFilterControl", model: "Low Light Zidi", settings: { "param1_normalv2": 0.37 },
              parts: ["subjectSelection", "modelGridSelection", "strengthSlider", "recoverDetailSlider"], strength: 37 },
            { name: "Exposure Adjust", control: "ExpoFilterControl", model: "Exposure G", settings: { "param1": 0.31 },
              parts: ["subjectSelection", "modelSelector", "strengthSlider", "resetLink"], strength: 31 }
        ]
        const table = []
        for (const row of rows) {
            for (const settle of [false, true]) {
                const data = Object.assign({ settle: settle }, row)
                data.tag = row.name + (settle ? ", after all are made" : ", nothing made yet")
                table.push(data)
            }
        }
        return table
    }

    function test_sectionsShownAtOnce(data) {
        makeStack(["Text Recovery", data.name], { [data.name]: data.settings })
        controls.setModel(data.name, data.model)
        const count = controls.currentControls.changesCount
        const e = entry("Text Recovery")
        e.expand()
        if (data.settle) {
            waitForControls(e)
            compare(controls.currentControls.changesCount, count, "written by hidden sections")
        }
        e.filterName = data.name
        const control = child(e, data.control)
        verify(control.visible)
        verify(control.sectionsMade, "sections made right after the change")
        compare(data.parts.filter(n => findChild(control, n) === null), [])
        compare(child(control, "strengthSlider").value, data.strength)
        compare(child(control, "strengthSlider").visible, true)
        waitForControls(e)
    }

    // A collapsed entry holds no control when it is made: its own control is
    // made between frames, with its sections, like the other eight. Expanding
    // it, whether nothing, the own control alone or everything is made yet,
    // shows the complete control with every section at once, with the stored
    // values, and nothing is written.
    function test_collapsedEntryShowsItsControlOnExpanding_data() {
        const rows = [
            { name: "Sharpen", control: "SharpenFilterControl", model: "Sharpen Standard v2", settings: { "param2": 0.42, "std_blur": 0.42 },
              parts: ["subjectSelection", "blurTypeToggle", "strengthSlider", "opSlider"], slider: "strengthSlider", value: 42 },
            { name: "Denoise", control: "DenoiseFilterControl", model: "Low Light Zidi", settings: { "param1_normalv2": 0.37 },
              parts: ["subjectSelection", "modelGridSelection", "strengthSlider", "recoverDetailSlider"], slider: "strengthSlider", value: 37 },
            { name: "Exposure Adjust", control: "ExpoFilterControl", model: "Exposure G", settings: { "param1": 0.31 },
              parts: ["subjectSelection", "modelSelector", "strengthSlider", "resetLink"], slider: "strengthSlider", value: 31 },
            { name: "Enhance", control: "ResolutionFilterControl", model: "", settings: { "scale": 2, "mode": "scale", "width": 200, "height": 200 },
              parts: ["widthField", "heightField", "modelGridSelection", "noiseSlider", "blurSlider"], slider: "widthField", value: 200 }
        ]
        const table = []
        for (const row of rows) {
            for (const made of ["nothing", "own", "all"]) {
                const data = Object.assign({ made: made }, row)
                data.tag = row.name + ", " + made + " made"
                table.push(data)
            }
        }
        return table
    }

    function test_collapsedEntryShowsItsControlOnExpanding(data) {
        makeStack([data.name], { [data.name]: data.settings })
        if (data.model !== "")
            controls.setModel(data.name, data.model)
        const count = controls.currentControls.changesCount
        const e = entry(data.name)
        compare(madeControls(e), [])
        if (data.made === "own") {
            // Looked at after every turn of the loop: the own control is
            // among the first made (one turn may make more than one).
            const until = Date.now() + 5000
            while (madeControls(e).length === 0 && Date.now() < until)
                wait(0)
            verify(madeControls(e).indexOf(data.control) >= 0, "made first: " + madeControls(e))
        }
        else if (data.made === "all")
            waitForControls(e)
        e.expand()
        const control = child(e, data.control)
        verify(control.visible)
        verify(control.sectionsMade, "sections made right after expanding")
        compare(data.parts.filter(n => findChild(control, n) === null), [])
        compare(child(control, data.slider).value, data.value)
        verify(child(control, data.slider).visible)
        waitForControls(e)
        compare(controls.currentControls.changesCount, count, "written")
    }

    // Entries destroyed while their hidden controls are being made leave
    // nothing behind: later entries are made in full, and nothing is written.
    function test_destroyedWhileMaking() {
        failOnWarning(/.*/)
        makeStack(["Denoise", "Sharpen"])
        const count = controls.currentControls.changesCount
        for (let i = 0; i < 5; ++i) {
            const gone = entry(i % 2 ? "Sharpen" : "Denoise")
            if (i === 2)
                tryVerify(() => madeControls(gone).length > 1, 5000, "made: " + madeControls(gone))
            gone.destroy()
            wait(0)
        }
        const e = entry("Sharpen")
        waitForControls(e)
        compare(controls.currentControls.changesCount, count)
    }

    // Made controls leave the keyboard where it was: a stored scale off the
    // grid's cells puts no field of the scale box or the dimensions in focus,
    // whether the Upscale control is the entry's own or made later, hidden.
    function test_controlsTakeNoFocus_data() {
        return [
            { tag: "upscale, 3.3", name: "Enhance", scale: 3.3, expand: false },
            { tag: "upscale expanded, 1.37", name: "Enhance", scale: 1.37, expand: true },
            { tag: "upscale expanded, on a cell", name: "Enhance", scale: 2, expand: true },
            { tag: "denoise, hidden upscale at 3.3", name: "Denoise", scale: 3.3, expand: true }
        ]
    }

    function test_controlsTakeNoFocus(data) {
        makeStack([data.name], { [data.name]: { "scale": data.scale, "mode": "scale" } })
        forceActiveFocus(test)
        const e = entry(data.name)
        if (data.expand)
            e.expand()
        waitForControls(e)
        const box = child(e, "scaleBox")
        // The scale box's deferred calls run on the next turns of the loop.
        for (let i = 0; i < 3; ++i)
            wait(0)
        const focused = test.Window.window.activeFocusItem
        verify(focused === test, "the focus moved to " + focused + " " + (focused ? focused.objectName : ""))
        compare(box.isEditing, false)
    }
}
