import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The filter controls on the real session controller and model table: what
// a control shows of the stored settings, what it writes and when, and one
// render through the real engine.
TestCase {
    id: test
    name: "FilterControls"
    visible: true
    when: windowShown
    width: 400
    height: 900

    readonly property var settings: mainSettings // qmllint disable unqualified
    property var controls: null
    property var subject: null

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

    Component {
        id: subjectComponent
        QtObject {
            property bool generatingMask: false
        }
    }

    Component {
        id: denoiseComponent
        DenoiseFilterControl {
            width: 320
        }
    }

    Component {
        id: rawComponent
        RAWFilterControl {
            width: 320
        }
    }

    Component {
        id: sharpenComponent
        SharpenFilterControl {
            width: 320
        }
    }

    Component {
        id: expoComponent
        ExpoFilterControl {
            width: 320
        }
    }

    Component {
        id: wbComponent
        WBFilterControl {
            width: 320
        }
    }

    Component {
        id: entryComponent
        EnhancementsDelegate {
            width: 320
            imageProcessor: null
            currentImage: null
            inEditMode: RightPanel.EditMode.None
            originalSize: Qt.size(100, 100)
            currentCropRect: Qt.rect(0, 0, 1, 1)
            textControls: null
            currentSetFilter: ""
        }
    }

    Component {
        id: engineComponent
        TEngineController {}
    }

    SignalSpy {
        id: spy
    }

    function init() {
        settings.showMinorSettings = false
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg", "b.jpg"])
        controls.setCurrentIndex(0)
        subject = createTemporaryObject(subjectComponent, test)
    }

    function cleanup() {
        settings.showMinorSettings = false
    }

    // A filter of the current image: `params` and `model` written over the
    // table's defaults, its selection initialised, appended to the order.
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
        if (component !== rawComponent)
            values.subjectControls = subject
        for (const key in extra || {})
            values[key] = extra[key]
        const made = createTemporaryObject(component, test, values)
        verify(made)
        wait(0)
        return made
    }

    function child(item, objectName) {
        const found = findChild(item, objectName)
        verify(found, objectName)
        return found
    }

    function changes() {
        return controls.currentControls.changesCount
    }

    function stored(name) {
        return controls.currentControls[name]
    }

    // Snapshots of `keys` of the filter after each change of the controls.
    function recordChanges(name, keys) {
        const log = []
        controls.currentControlsChanged.connect(() => {
            const filter = controls.currentControls[name] ?? {}
            const entry = {}
            for (const key of keys)
                entry[key] = key === "model" ? filter.model : (filter.params ?? {})[key]
            log.push(JSON.stringify(entry))
        })
        return log
    }

    // ---- The slider scale and write guard ------------------------------------

    function test_writeGuard_data() {
        return [
            { tag: "stored 0 shows 1", component: denoiseComponent, name: "Denoise",
              params: { "param1_normalv2": 0 }, slider: "strengthSlider", shown: 1, key: "param1_normalv2" },
            { tag: "1.5 shows 100 and stays, 99 writes 0.99", component: denoiseComponent, name: "Denoise",
              params: { "param1_normalv2": 1.5 }, slider: "strengthSlider", shown: 100, key: "param1_normalv2",
              move: 99, written: 0.99 },
            { tag: "recover_detail 0.123 shows 12", component: denoiseComponent, name: "Denoise",
              params: { "recover_detail": 0.123 }, slider: "recoverDetailSlider", shown: 12, key: "recover_detail" },
            { tag: "Original detail to 0 writes 0", component: denoiseComponent, name: "Denoise",
              params: { "recover_detail": 0.3 }, slider: "recoverDetailSlider", shown: 30, key: "recover_detail",
              move: 0, written: 0 },
            { tag: "v1 strength -0.2 shows -20", component: expoComponent, name: "Exposure Adjust",
              params: { "param1": -0.2 }, slider: "strengthSlider", shown: -20, key: "param1" },
            { tag: "v1 strength 0.8 shows 75", component: expoComponent, name: "Exposure Adjust",
              params: { "param1": 0.8 }, slider: "strengthSlider", shown: 75, key: "param1" },
            { tag: "Exposure dragged to -0.45", component: expoComponent, name: "Exposure Adjust",
              model: "Color Light General", params: { "lighting": 1 }, slider: "exposureSlider", shown: 0,
              key: "lighting", move: -0.45, written: 0.55 },
            { tag: "temperature 0.003 followed is written back as 0.01", component: wbComponent,
              name: "White Balance Adjust", params: { "temperature": 0.5 }, slider: "temperatureSlider", shown: 50,
              key: "temperature", follow: 0.003, written: 0.01 }
        ]
    }

    function test_writeGuard(data) {
        addFilter(data.name, data.params, data.model)
        const before = changes()
        const control = makeControl(data.component, data.name)
        const slider = child(control, data.slider)
        fuzzyCompare(slider.value, data.shown, 1e-9)
        compare(changes(), before, "following the stored value writes nothing")
        compare(stored(data.name).params[data.key], data.params[data.key])
        if (data.follow !== undefined) {
            controls.setParam(data.name, data.key, data.follow)
            wait(0)
            fuzzyCompare(stored(data.name).params[data.key], data.written, 1e-9)
            compare(changes(), before + 2)
        }
        if (data.move !== undefined) {
            slider.value = data.move
            fuzzyCompare(stored(data.name).params[data.key], data.written, 1e-9)
            compare(changes(), before + 1)
            fuzzyCompare(slider.value, data.move, 1e-9)
        }
    }

    // ---- Hidden instances never write ----------------------------------------

    readonly property var firstImage: ({
        "Denoise": { "model": "Low Light Zidi",
                     "params": { "param1_normalv2": 0.3, "param2_normalv2": 0.2, "recover_detail": 0.1 } },
        "RAW": { "model": "RAW Native", "params": { "param1_native": 0.2, "param2_native": 0.15 } },
        "Sharpen": { "model": "Sharpen Standard v2",
                     "params": { "param2": 0.4, "std_blur": 0.4, "param1": 0.2, "std_noise": 0.2, "strength": 0.9 } },
        "Exposure Adjust": { "model": "Exposure G", "params": { "param1": 0.3 } },
        "White Balance Adjust": { "model": "White Balance", "params": { "temperature": 0.3, "strength": 0.9 } }
    })
    readonly property var secondImage: ({
        "Denoise": { "model": "Severe Noise Zidi",
                     "params": { "param1_strongv2": 0.6, "param2_strongv2": 0.5, "recover_detail": 0.4 } },
        "RAW": { "model": "RAW Standard",
                 "params": { "param1_standard": 0.7, "param2_standard": 0.65, "param3_standard": 0.3 } },
        "Sharpen": { "model": "Sharpen Strong",
                     "params": { "param2": 0.7, "stg_blur": 0.7, "param1": 0, "stg_noise": 0, "strength": 0.5 } },
        "Exposure Adjust": { "model": "Color Light General",
                             "params": { "lighting": 1.4, "highlight": 0.7, "shadow": 1.2, "adjustColor": true } },
        "White Balance Adjust": { "model": "White Balance", "params": { "temperature": 0.8, "strength": 0.6 } }
    })

    // What each control shows of the image's filters: [control, child, property, value].
    function shownOf(image) {
        const d = image["Denoise"].params, r = image["RAW"].params, s = image["Sharpen"].params
        const e = image["Exposure Adjust"].params, w = image["White Balance Adjust"].params
        const strongDenoise = image["Denoise"].model === "Severe Noise Zidi"
        const standardRaw = image["RAW"].model === "RAW Standard"
        const strongSharpen = image["Sharpen"].model === "Sharpen Strong"
        const v2 = image["Exposure Adjust"].model === "Color Light General"
        return [
            ["Denoise", "DenoiseFilterControl", "modelGridSelection", "selectedItem", strongDenoise ? 1 : 0],
            ["Denoise", "DenoiseFilterControl", "strengthSlider", "value",
             Math.round(100 * (strongDenoise ? d.param1_strongv2 : d.param1_normalv2))],
            ["Denoise", "DenoiseFilterControl", "detailSlider", "value",
             Math.round(100 * (strongDenoise ? d.param2_strongv2 : d.param2_normalv2))],
            ["Denoise", "DenoiseFilterControl", "recoverDetailSlider", "value", Math.round(100 * d.recover_detail)],
            ["RAW", "RAWFilterControl", "modelToggle", "selectedItem", standardRaw ? 1 : 0],
            ["RAW", "RAWFilterControl", "strengthSlider", "value",
             Math.round(100 * (standardRaw ? r.param1_standard : r.param1_native))],
            ["RAW", "RAWFilterControl", "detailSlider", "value",
             Math.round(100 * (standardRaw ? r.param2_standard : r.param2_native))],
            ["RAW", "RAWFilterControl", "noisesizeSlider", "visible", standardRaw],
            ["Sharpen", "SharpenFilterControl", "blurTypeToggle", "selectedItem", strongSharpen ? 1 : 0],
            ["Sharpen", "SharpenFilterControl", "strengthSlider", "value", Math.round(100 * s.param2)],
            ["Sharpen", "SharpenFilterControl", "claritySlider", "visible", !strongSharpen],
            ["Sharpen", "SharpenFilterControl", "opSlider", "value", Math.round(100 * s.strength)],
            ["Exposure Adjust", "ExpoFilterControl", "modelSelector", "currentIndex", v2 ? 1 : 0],
            ["Exposure Adjust", "ExpoFilterControl", v2 ? "exposureSlider" : "strengthSlider", "value",
             v2 ? e.lighting - 1 : Math.round(100 * e.param1)],
            ["Exposure Adjust", "ExpoFilterControl", "adjustColorSwitch", "checked", v2 && e.adjustColor === true],
            ["White Balance Adjust", "WBFilterControl", "temperatureSlider", "value", Math.round(100 * w.temperature)],
            ["White Balance Adjust", "WBFilterControl", "blendSlider", "value", Math.round(100 * w.strength)]
        ]
    }

    function test_switchingImagesWritesNothing() {
        settings.showMinorSettings = true
        const names = Object.keys(firstImage)
        for (const [index, image] of [[1, secondImage], [0, firstImage]]) {
            controls.setCurrentIndex(index)
            for (const name of names)
                addFilter(name, image[name].params, image[name].model)
        }
        const entries = {}
        for (const name of names)
            entries[name] = createTemporaryObject(entryComponent, test, { "controlState": controls, "filterName": name,
                                                                          "subjectControls": subject })
        for (const name of names)
            entries[name].expand()
        wait(0)
        const counts = [controls.getControls(0).changesCount, controls.getControls(1).changesCount]
        for (const [index, image] of [[1, secondImage], [0, firstImage], [1, secondImage]]) {
            controls.setCurrentIndex(index)
            wait(0)
            for (const [name, control, item, property, value] of shownOf(image)) {
                const hosted = child(entries[name], control)
                verify(hosted.visible, control)
                const shown = child(hosted, item)[property]
                if (typeof value === "number")
                    fuzzyCompare(shown, value, 1e-9, [index, control, item].join(" "))
                else
                    compare(shown, value, [index, control, item].join(" "))
            }
        }
        compare([controls.getControls(0).changesCount, controls.getControls(1).changesCount], counts)
    }

    // ---- Denoise ---------------------------------------------------------------

    function test_denoiseModelSwitch() {
        settings.showMinorSettings = true
        addFilter("Denoise", { "param1_normalv2": 0.3, "param2_normalv2": 0.2,
                               "param1_strongv2": 0.6, "param2_strongv2": 0.5 })
        const control = makeControl(denoiseComponent, "Denoise")
        const grid = child(control, "modelGridSelection")
        const before = changes()
        grid.selectedItem = 1
        compare(changes(), before + 1, "only the model is written")
        compare(stored("Denoise").model, "Severe Noise Zidi")
        compare(child(control, "strengthSlider").value, 60)
        compare(child(control, "detailSlider").value, 50)
        grid.selectedItem = 0
        compare(changes(), before + 2)
        compare(child(control, "strengthSlider").value, 30)
        compare(child(control, "detailSlider").value, 20)
        compare(stored("Denoise").params.param1_normalv2, 0.3)
    }

    function test_denoiseReset() {
        settings.showMinorSettings = true
        addFilter("Denoise", { "param1_normalv2": 0.3, "param2_normalv2": 0.2 })
        propose("Denoise", { "enabled": true, "model": "Severe Noise Zidi",
                             "params": { "param1_normalv2": 0.45, "param2_normalv2": 0.25, "param1_strongv2": 0.8 } })
        const control = makeControl(denoiseComponent, "Denoise")
        compare(child(control, "strengthSlider").autoValue, -1, "no dot for another model")
        const grid = child(control, "modelGridSelection")
        compare(grid.model.map(row => row.showAuto), [false, true, false])
        const reset = child(control, "resetLink")
        verify(reset.visible)
        verify(!reset.areAllSettingsAlreadyAutoPilot)
        const log = recordChanges("Denoise", ["model", "param1_normalv2", "param2_normalv2"])
        mouseClick(child(reset, "resetArea"))
        compare(log, [
            JSON.stringify({ "model": "Low Light Zidi", "param1_normalv2": 0.45, "param2_normalv2": 0.2 }),
            JSON.stringify({ "model": "Low Light Zidi", "param1_normalv2": 0.45, "param2_normalv2": 0.25 }),
            JSON.stringify({ "model": "Severe Noise Zidi", "param1_normalv2": 0.45, "param2_normalv2": 0.25 })
        ])
    }

    function test_denoiseMinorSetting_data() {
        return [
            { tag: "off writes 0", from: true, to: false, proposal: { "param2_normalv2": 0.35 }, written: 0 },
            { tag: "on writes the suggestion", from: false, to: true, proposal: { "param2_normalv2": 0.35 }, written: 0.35 },
            { tag: "on without a suggestion writes 0.01", from: false, to: true, proposal: {}, written: 0.01 }
        ]
    }

    function test_denoiseMinorSetting(data) {
        settings.showMinorSettings = data.from
        addFilter("Denoise", { "param2_normalv2": 0.2 })
        propose("Denoise", { "enabled": true, "model": "Low Light Zidi", "params": data.proposal })
        const control = makeControl(denoiseComponent, "Denoise")
        settings.showMinorSettings = data.to
        fuzzyCompare(stored("Denoise").params.param2_normalv2, data.written, 1e-9)
        compare(child(control, "detailSlider").visible, data.to)
    }

    // A Minor deblur the user tuned is kept when the stack is rebuilt or an
    // edit mode hides the control for a while.
    function test_denoiseMinorSurvives_data() {
        return [{ tag: "rebuilt", rebuild: true }, { tag: "hidden and shown", rebuild: false }]
    }

    function test_denoiseMinorSurvives(data) {
        settings.showMinorSettings = true
        addFilter("Denoise", { "param2_normalv2": 0.2 })
        propose("Denoise", { "enabled": true, "model": "Low Light Zidi", "params": { "param2_normalv2": 0.4 } })
        let control = makeControl(denoiseComponent, "Denoise")
        child(control, "detailSlider").value = 37
        fuzzyCompare(stored("Denoise").params.param2_normalv2, 0.37, 1e-9)
        const before = changes()
        if (data.rebuild) {
            control.destroy()
            wait(0)
            control = makeControl(denoiseComponent, "Denoise")
        } else {
            control.visible = false
            wait(0)
            control.visible = true
            wait(0)
        }
        fuzzyCompare(stored("Denoise").params.param2_normalv2, 0.37, 1e-9)
        compare(child(control, "detailSlider").value, 37)
        compare(changes(), before)
    }

    // ---- RAW denoise ------------------------------------------------------------

    function test_rawLinear() {
        addFilter("RAW", { "param1_native": 0.4, "param2_native": 0.3 }, "Linear RAW")
        const control = makeControl(rawComponent, "RAW")
        verify(!child(control, "modelToggle").visible)
        compare(control.aiModelTip,
                "The RAW Normal and RAW Strong models do not support this file, so a single specialized model is used.")
        compare(child(control, "strengthSlider").value, 40)
        compare(child(control, "detailSlider").value, 30)
        const before = changes()
        mouseDoubleClickSequence(child(control, "aiModelArea"))
        compare(changes(), before)
        compare(stored("RAW").model, "Linear RAW")
    }

    function test_rawAutoModel_data() {
        return [
            { tag: "no proposal marks RAW Normal", proposal: null, marks: [true, false], selects: "RAW Native" },
            { tag: "proposed strong, not enabled", proposal: { "model": "RAW Standard" }, marks: [false, true],
              selects: "RAW Standard" },
            { tag: "proposed linear", proposal: { "enabled": true, "model": "Linear RAW" }, marks: [false, false],
              selects: "RAW Native" }
        ]
    }

    function test_rawAutoModel(data) {
        addFilter("RAW", {}, data.selects === "RAW Native" ? "RAW Standard" : "RAW Native")
        if (data.proposal)
            propose("RAW", data.proposal)
        const control = makeControl(rawComponent, "RAW")
        verify(control.aiModelTip.indexOf("The various RAW models") === 0)
        compare(child(control, "modelToggle").model.map(row => row.showAuto), data.marks)
        const before = changes()
        mouseDoubleClickSequence(child(control, "aiModelArea"))
        compare(stored("RAW").model, data.selects)
        compare(changes(), before + 1)
    }

    function test_rawGrain_data() {
        return [
            { tag: "native hides it", model: "RAW Native", params: {}, shown: false, value: 0 },
            { tag: "standard without a value shows 1", model: "RAW Standard", params: {}, shown: true, value: 1 },
            { tag: "standard", model: "RAW Standard", params: { "param3_standard": 0.42 }, shown: true, value: 42 }
        ]
    }

    function test_rawGrain(data) {
        addFilter("RAW", {}, data.model)
        controls.removeKeyFromControlParams("RAW", "param3_standard")
        controls.setParams("RAW", data.params)
        const before = changes()
        const control = makeControl(rawComponent, "RAW")
        const grain = child(control, "noisesizeSlider")
        compare(grain.visible, data.shown)
        if (data.shown)
            compare(grain.value, data.value)
        compare(changes(), before)
    }

    function test_rawNote() {
        addFilter("RAW")
        const control = makeControl(rawComponent, "RAW")
        const note = child(control, "rawNote")
        verify(note.visible, "shown with one filter")
        controls.setFilterOrder(["RAW", "Denoise"])
        verify(!note.visible, "hidden with two")
        controls.setFilterOrder(["RAW"])
        verify(note.visible)
        mouseClick(child(control, "dismissLink"))
        verify(!note.visible, "dismissed")
        controls.setFilterOrder(["RAW", "Denoise"])
        controls.setFilterOrder(["RAW"])
        verify(!note.visible, "dismissed for good")
    }

    // ---- Sharpen -------------------------------------------------------------

    function test_sharpenTypeChoice_data() {
        return [
            { tag: "lens blur v2", model: "Sharpen Standard v2", params: { "slens2_blur": 0.3, "slens2_noise": 0.2 },
              tile: 3, written: { "model": "Lens Blur v2", "param2": 0.3, "param1": 0.2, "isLens": true } },
            { tag: "refocus restores its copies", model: "Sharpen Natural",
              params: { "srf_blur": 0.6, "srf_noise": 0.45, "snat_blur": 0.1 },
              tile: 6, written: { "model": "Sharpen Refocus", "param2": 0.6, "param1": 0.45, "isLens": false } },
            { tag: "copies never stored", model: "Sharpen Standard v2", params: {},
              tile: 5, written: { "model": "Sharpen Natural", "param2": 0.01, "param1": 0.01, "isLens": false } }
        ]
    }

    function test_sharpenTypeChoice(data) {
        addFilter("Sharpen", data.params, data.model)
        const control = makeControl(sharpenComponent, "Sharpen")
        const before = changes()
        child(control, "blurTypeToggle").selectedItem = data.tile
        compare(changes(), before + 1, "one write")
        const filter = stored("Sharpen")
        compare(filter.model, data.written.model)
        for (const key of ["param2", "param1", "isLens"])
            compare(filter.params[key], data.written[key], key)
        compare(child(control, "blurTypeToggle").selectedItem, data.tile)
    }

    function test_sharpenStrengthOnRefocus() {
        addFilter("Sharpen", { "srf_blur": 0.6, "param2": 0.6 }, "Sharpen Refocus")
        const control = makeControl(sharpenComponent, "Sharpen")
        child(control, "strengthSlider").value = 40
        compare(stored("Sharpen").params.param2, 0.4)
        compare(stored("Sharpen").params.srf_blur, 0.4)
    }

    function test_sharpenStrongHidesMinor() {
        settings.showMinorSettings = true
        addFilter("Sharpen", { "std_noise": 0.3, "param1": 0.3, "stg_noise": 0.2 })
        const control = makeControl(sharpenComponent, "Sharpen")
        const grid = child(control, "blurTypeToggle")
        verify(child(control, "claritySlider").visible)
        grid.selectedItem = 1
        compare(stored("Sharpen").model, "Sharpen Strong")
        compare(stored("Sharpen").params.param1, 0)
        compare(stored("Sharpen").params.stg_noise, 0)
        verify(!child(control, "claritySlider").visible)
        grid.selectedItem = 0
        compare(stored("Sharpen").params.param1, 0.01, "no suggestion")
        compare(stored("Sharpen").params.std_noise, 0.01)
        verify(child(control, "claritySlider").visible)
    }

    function test_sharpenUnmappedSuggestion() {
        addFilter("Sharpen", {}, "Sharpen Standard v2")
        propose("Sharpen", { "enabled": true, "model": "Sharpen Standard v2 Animals", "params": { "animal_blur": 0.5 } })
        ignoreWarning("Could not map AP suggested model: 'Sharpen Standard v2 Animals'")
        const control = makeControl(sharpenComponent, "Sharpen")
        compare(child(control, "blurTypeToggle").model.filter(row => row.showAuto).length, 0)
        compare(child(control, "strengthSlider").autoValue, -1)
    }

    function test_sharpenOpacity_data() {
        return [
            { tag: "portrait without strength", model: "Sharpen Standard v2 Portrait", shown: 80 },
            { tag: "natural without strength", model: "Sharpen Natural", shown: 100 }
        ]
    }

    function test_sharpenOpacity(data) {
        addFilter("Sharpen", {}, data.model)
        controls.removeKeyFromControlParams("Sharpen", "strength")
        const control = makeControl(sharpenComponent, "Sharpen")
        const before = changes()
        const opacity = child(control, "opSlider")
        compare(opacity.value, data.shown)
        compare(stored("Sharpen").params.strength, undefined, "nothing written")
        opacity.value = 50
        compare(stored("Sharpen").params.strength, 0.5)
        compare(opacity.value, 50)
        compare(changes(), before + 1)
    }

    // ---- Adjust lighting and Balance color ----------------------------------------

    function test_expoVersions() {
        addFilter("Exposure Adjust", { "param1": 0.5 }, "Exposure G")
        for (const key of ["lighting", "highlight", "shadow", "adjustColor"])
            controls.removeKeyFromControlParams("Exposure Adjust", key)
        const control = makeControl(expoComponent, "Exposure Adjust")
        const box = child(control, "modelSelector")
        compare(child(control, "strengthSlider").value, 50)
        const keys = ["model", "lighting", "highlight", "shadow", "adjustColor"]
        const log = recordChanges("Exposure Adjust", keys)
        box.activated(1)
        compare(log, [
            JSON.stringify({ "model": "Color Light General" }),
            JSON.stringify({ "model": "Color Light General", "lighting": 1 }),
            JSON.stringify({ "model": "Color Light General", "lighting": 1, "highlight": 1 }),
            JSON.stringify({ "model": "Color Light General", "lighting": 1, "highlight": 1, "shadow": 1 }),
            JSON.stringify({ "model": "Color Light General", "lighting": 1, "highlight": 1, "shadow": 1,
                             "adjustColor": false })
        ])
        compare(box.currentIndex, 1)

        // v2 values survive a trip through v1, even when the keys change meanwhile.
        child(control, "exposureSlider").value = 0.3
        child(control, "adjustColorSwitch").checked = true
        fuzzyCompare(stored("Exposure Adjust").params.lighting, 1.3, 1e-9)
        box.activated(0)
        compare(stored("Exposure Adjust").model, "Exposure G")
        compare(stored("Exposure Adjust").params.param1, 0.5)
        controls.setParams("Exposure Adjust", { "lighting": 1, "adjustColor": false })
        box.activated(1)
        fuzzyCompare(stored("Exposure Adjust").params.lighting, 1.3, 1e-9)
        compare(stored("Exposure Adjust").params.adjustColor, true)

        // v3 starts neutral and v2 keeps its values.
        box.activated(2)
        compare(stored("Exposure Adjust").model, "Color Light Underexposed")
        compare(stored("Exposure Adjust").params.lighting, 1)
        compare(stored("Exposure Adjust").params.adjustColor, false)
        compare(control.modelParams["Color Light General"].adjustColor, true)
        fuzzyCompare(control.modelParams["Color Light General"].lighting, 1.3, 1e-9)
    }

    function test_expoReset() {
        addFilter("Exposure Adjust", { "lighting": 1.2 }, "Color Light General")
        propose("Exposure Adjust", { "enabled": true, "model": "Exposure G", "params": { "param1": 0.9 } })
        const control = makeControl(expoComponent, "Exposure Adjust")
        compare(child(control, "strengthSlider").autoValue, 75)
        verify(!control.areAllSettingsAlreadyAutoPilot)
        const log = recordChanges("Exposure Adjust", ["model", "param1"])
        mouseClick(child(child(control, "resetLink"), "resetArea"))
        compare(log, [JSON.stringify({ "model": "Color Light General", "param1": 0.75 }),
                      JSON.stringify({ "model": "Exposure G", "param1": 0.75 })])
        verify(control.areAllSettingsAlreadyAutoPilot)
    }

    function test_wbReset() {
        addFilter("White Balance Adjust", { "temperature": 0.5, "strength": 1.0 })
        propose("White Balance Adjust", { "enabled": true, "params": { "temperature": 0.7, "strength": 0.85 } })
        const control = makeControl(wbComponent, "White Balance Adjust")
        const log = recordChanges("White Balance Adjust", ["strength", "temperature"])
        mouseClick(child(child(control, "resetLink"), "resetArea"))
        compare(log, [JSON.stringify({ "strength": 0.85, "temperature": 0.5 }),
                      JSON.stringify({ "strength": 0.85, "temperature": 0.7 })])
        verify(control.areAllSettingsAlreadyAutoPilot)
    }

    function test_wbDots_data() {
        return [
            { tag: "without temperature", params: { "strength": 1.0 }, temperatureDot: false, blendDot: true },
            { tag: "both", params: { "strength": 1.0, "temperature": 0.5 }, temperatureDot: true, blendDot: true },
            { tag: "not enabled", enabled: false, params: { "strength": 1.0, "temperature": 0.5 }, temperatureDot: false,
              blendDot: false }
        ]
    }

    function test_wbDots(data) {
        addFilter("White Balance Adjust", { "temperature": 0.5 })
        propose("White Balance Adjust", { "enabled": data.enabled ?? true, "params": data.params })
        const control = makeControl(wbComponent, "White Balance Adjust")
        compare(child(child(control, "temperatureSlider"), "autoPilotDot").visible, data.temperatureDot)
        compare(child(child(control, "blendSlider"), "autoPilotDot").visible, data.blendDot)
    }

    // ---- The subject-selection box -----------------------------------------------

    function test_selectionBox() {
        addFilter("Denoise")
        controls.setSubjectSettings("Denoise", { "model": "All", "strokes": [] })
        const control = makeControl(denoiseComponent, "Denoise")
        const box = child(control, "subjectTypeSelector")
        compare(box.currentIndex, 0)
        spy.target = control
        spy.signalName = "editSelection"
        spy.clear()
        let before = changes()

        // "Sky": busy, written with an empty stroke list.
        box.currentIndex = 5
        box.activated(5)
        verify(subject.generatingMask)
        verify(!box.enabled, "disabled while the mask is made")
        compare(stored("Denoise").subjectSettings.model, "Sky")
        compare(stored("Denoise").subjectSettings.strokes, [])
        compare(changes(), before + 1)
        subject.generatingMask = false
        verify(box.enabled)

        // "Sky" again writes nothing.
        box.currentIndex = 5
        box.activated(5)
        compare(changes(), before + 1)
        verify(!subject.generatingMask)

        // A drawn stroke turns the box to "Custom" without a write of its own.
        controls.setSubjectSettings("Denoise", { "strokes": [[1, 2, 3]] })
        compare(box.currentIndex, 6)
        compare(changes(), before + 2)
        compare(spy.count, 0)

        // "Custom", also when current: the editor, and a new drawing.
        box.activated(6)
        compare(spy.count, 1)
        compare(stored("Denoise").subjectSettings.model, "none")
        compare(stored("Denoise").subjectSettings.strokes, [])
        compare(changes(), before + 3)
        box.currentIndex = 0
        compare(stored("Denoise").subjectSettings.model, "All")
        box.currentIndex = 6
        box.activated(6)
        compare(spy.count, 2)
        compare(stored("Denoise").subjectSettings.model, "none")
    }

    // ---- A render through the real engine ------------------------------------------

    function test_denoiseRender() {
        const photo = testImages.noisyPhoto(192, 128, 18) // qmllint disable unqualified
        controls.reset()
        controls.loadImages([photo.filepath])
        controls.setCurrentIndex(0)
        addFilter("Denoise", { "param1_normalv2": 0.1 })
        controls.setSubjectSettings("Denoise", { "model": "All", "strokes": [] })
        const engine = createTemporaryObject(engineComponent, test, { "inputImage": photo })
        engine.params = Qt.binding(() => test.controls ? test.controls.currentControls : ({}))
        const control = makeControl(denoiseComponent, "Denoise")
        compare(child(control, "strengthSlider").value, 10)
        const results = createTemporaryObject(spyComponent, test, { "target": engine, "signalName": "procResultChanged" })

        // As the window asks: the image's region through the filter order,
        // the result carrying the settings' change count.
        function render() {
            const count = controls.currentControls.changesCount
            engine.procRequest(Qt.rect(0, 0, 192, 128), controls.filterOrder)
            tryVerify(() => engine.procResult.changesCount === count, 60000, "a result of count " + count)
            return testImages.noiseLevel(engine.procResult.image) // qmllint disable unqualified
        }

        const weak = render()
        const before = changes()
        child(control, "strengthSlider").value = 60
        compare(changes(), before + 1)
        compare(stored("Denoise").params.param1_normalv2, 0.6)
        const strong = render()
        verify(strong < weak, "noise " + weak + " then " + strong)
        verify(results.count >= 2)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
