import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The Upscale control on the real session controller and model table: its
// limits, the scale and size entries, the display unit, the model choice
// with Dudiradi ZER, and a render through the real engine.
TestCase {
    id: test
    name: "UpscaleControl"
    visible: true
    when: windowShown
    width: 400
    height: 900

    readonly property var settings: mainSettings // qmllint disable unqualified
    readonly property var host: tIntegrations // qmllint disable unqualified
    readonly property var loader: standardMaxProgressDialogLoader // qmllint disable unqualified
    readonly property var account: tAuth // qmllint disable unqualified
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

    Component {
        id: upscaleComponent
        ResolutionFilterControl {
            width: 320
            currentImage: null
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
        settings.resolutionUnit = 1
        settings.allowCloud = true
        settings.allowGenAi = true
        settings.standardMaxRenderOption = ""
        host.pluginDisplayName = ""
        host.pluginType = 0
        account.features = {}
        loader.filterName = ""
        loader.previousModelSelection = ""
        loader.skipProcessSelection = false
        loader.active = false
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg", "b.jpg"])
        controls.setCurrentIndex(0)
    }

    function cleanup() {
        settings.resolutionUnit = 1
        settings.allowGenAi = true
        host.pluginDisplayName = ""
        host.pluginType = 0
    }

    function addFilter(name, params, model, category) {
        controls.initializeFilter(name, category ?? "Enhance")
        controls.setParam(name, "enabled", true)
        if (model)
            controls.setModel(name, model)
        if (params)
            controls.setParams(name, params)
        controls.setFilterOrder(controls.filterOrder.concat([name]))
    }

    function makeControl(original, crop, extra) {
        const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                        "filterName": "Enhance" })
        const values = { "filterContext": context, "originalSize": original, "currentCropRect": crop ?? Qt.rect(0, 0, 1, 1) }
        for (const key in extra || {})
            values[key] = extra[key]
        const made = createTemporaryObject(upscaleComponent, test, values)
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

    function filter(name) {
        return controls.currentControls[name ?? "Enhance"]
    }

    // ---- Limits and "Max" -----------------------------------------------------------

    function test_limits_data() {
        return [
            { tag: "8000x6000", w: 8000, h: 6000, max: 4, maxW: 32000, maxH: 24000, cell: 2 },
            { tag: "6000x4000", w: 6000, h: 4000, max: 5.333, maxW: 31998, maxH: 21332, cell: 3 },
            { tag: "6000x4000 automation", w: 6000, h: 4000, automation: true, max: 5, maxW: 30000, maxH: 20000,
              cell: 3 },
            { tag: "8000x6000 Lightroom", w: 8000, h: 6000, plugin: "Lightroom Classic", max: 3.266, maxW: 26128,
              maxH: 19596, cell: 3 },
            { tag: "12000x9000", w: 12000, h: 9000, max: 2.667, maxW: 32003, maxH: 24003, cell: 3 },
            { tag: "100x100", w: 100, h: 100, max: 6, maxW: 600, maxH: 600, cell: 3 },
            { tag: "5000x4000", w: 5000, h: 4000, max: 6, maxW: 30000, maxH: 24000, cell: 3 },
            { tag: "empty crop", w: 100, h: 100, crop: Qt.rect(0, 0, 0, 0), max: 1, maxW: 0, maxH: 0, cell: 0 }
        ]
    }

    function test_limits(data) {
        host.pluginDisplayName = data.plugin ?? ""
        host.pluginType = data.automation ? 1 : 0
        addFilter("Enhance", { "scale": 1, "mode": "scale" }, "Standard V2")
        const control = makeControl(Qt.size(data.w, data.h), data.crop)
        compare(control.maxScale, data.max)
        compare(control.maxWidth, data.maxW)
        compare(control.maxHeight, data.maxH)
        mouseClick(child(control, "maxButton"))
        compare(filter().params.scale, data.max)
        compare(filter().params.mode, "scale")
        if (data.maxW > 0)
            compare(filter().params.width, data.maxW)
        compare(child(control, "scaleGrid").selectedItem, data.cell)
    }

    function test_minWidth() {
        addFilter("Enhance", { "scale": 1, "mode": "scale" }, "Standard V2")
        const control = makeControl(Qt.size(1001, 500))
        compare(control.minWidth, 200)
        compare(control.minHeight, 100)
    }

    // ---- Scale and size --------------------------------------------------------------

    function test_widthEntry() {
        addFilter("Enhance", { "scale": 1, "mode": "scale", "width": 2000, "height": 1000 }, "Standard V2")
        const control = makeControl(Qt.size(2000, 1000))
        compare(child(control, "scaleGrid").selectedItem, 0)
        const modes = []
        controls.currentControlsChanged.connect(() => modes.push(filter().params.mode))
        child(control, "widthField").value = 4000
        tryVerify(() => filter().params.width === 4000 && filter().params.mode === "scale")
        const p = filter().params
        compare(p.scale, 2)
        compare(p.width, 4000)
        compare(p.height, 2000)
        compare(modes, ["width", "scale"])
        compare(child(control, "scaleGrid").selectedItem, 1)
    }

    function test_crop_data() {
        return [
            { tag: "by scale", mode: "scale", scale: 2 },
            { tag: "by width", mode: "width", scale: 1.5 }
        ]
    }

    function test_crop(data) {
        addFilter("Enhance", { "scale": data.scale, "mode": data.mode, "width": 2000 * data.scale,
                               "height": 1000 * data.scale }, "Standard V2")
        const control = makeControl(Qt.size(2000, 1000))
        control.currentCropRect = Qt.rect(0.25, 0.25, 0.5, 0.5)
        const p = filter().params
        compare(p.scale, data.scale)
        compare(p.mode, data.mode)
        compare(p.width, 1000 * data.scale)
        compare(p.height, 500 * data.scale)
        compare(p.resolution, 72)
        compare(p.resolutionUnit, 1)
    }

    function test_followingWritesNothing() {
        addFilter("Enhance", { "scale": 2, "mode": "scale" }, "Standard V2")
        controls.setCurrentIndex(1)
        addFilter("Enhance", { "scale": 4, "mode": "scale" }, "Low Resolution")
        controls.setCurrentIndex(0)
        const counts = [controls.getControls(0).changesCount, controls.getControls(1).changesCount]
        const control = makeControl(Qt.size(300, 200))
        for (const [index, scale, cell] of [[1, 4, 2], [0, 2, 1], [1, 4, 2]]) {
            controls.setCurrentIndex(index)
            wait(0)
            compare(child(control, "scaleBox").value, scale)
            compare(child(control, "scaleGrid").selectedItem, cell)
        }
        compare([controls.getControls(0).changesCount, controls.getControls(1).changesCount], counts)
    }

    function test_storedScaleBeyondLimit() {
        addFilter("Enhance", { "scale": 3, "mode": "scale", "width": 300, "height": 300 }, "Standard V2")
        const control = makeControl(Qt.size(100, 100))
        compare(child(control, "scaleBox").value, 3)
        controls.setParam("Enhance", "scale", 9)
        compare(child(control, "scaleBox").value, 6)
        tryVerify(() => filter().params.scale === 6, 5000, "written back at the limit")
        compare(filter().params.width, 600)
    }

    // ---- Display unit ---------------------------------------------------------------------

    function test_unitChange_data() {
        return [
            { tag: "centimetres to inches", units: [3, 2], visible: true, resolution: 25.4 },
            { tag: "inches to centimetres", units: [2, 3], visible: true, resolution: 10 / 2.54 },
            { tag: "through pixels", units: [3, 1, 2], visible: true, resolution: 10 },
            { tag: "hidden", units: [3, 2], visible: false, resolution: 10 }
        ]
    }

    function test_unitChange(data) {
        addFilter("Enhance", { "scale": 1, "mode": "scale", "width": 300, "height": 200, "resolution": 10,
                               "resolutionUnit": 1 }, "Standard V2")
        const control = makeControl(Qt.size(300, 200))
        control.visible = data.visible
        for (const unit of data.units)
            settings.resolutionUnit = unit
        fuzzyCompare(filter().params.resolution, data.resolution, 1e-9)
        compare(filter().params.width, 300, "the size stays")
    }

    function test_unitDisplay() {
        addFilter("Enhance", { "scale": 1, "mode": "scale", "width": 300, "height": 200, "resolution": 100 },
                  "Standard V2")
        const control = makeControl(Qt.size(300, 200))
        const width = child(control, "widthField")
        verify(!child(control, "resolutionRow").visible)
        compare(width.units, "PX")
        compare(width.value, 300)
        settings.resolutionUnit = 2
        compare(width.units, "IN")
        compare(width.decimals, 2)
        compare(width.value, 3)
        verify(child(control, "resolutionRow").visible)
        compare(child(control, "resolutionField").units, "px/in")
        const before = changes()
        width.value = 4
        tryVerify(() => filter().params.width === 400 && filter().params.mode === "scale")
        compare(changes(), before + 2, "the width, then the scale box's mode")
    }

    // ---- Model choice -----------------------------------------------------------------------

    function pickStandardMax() {
        const grid = child(controlItem, "modelGridSelection")
        grid.selectedItem = 0
    }

    property var controlItem: null

    function test_standardMax_data() {
        return [
            { tag: "cloud not allowed", allowCloud: false, option: "cloud", enabled: true, skip: true, active: true,
              category: "Enhance" },
            { tag: "ask every time", option: "", enabled: false, skip: false, active: true, category: "Enhance" },
            { tag: "cloud, 6000x4000 asks", option: "cloud", big: true, enabled: false, skip: false, active: true,
              category: "Enhance" },
            { tag: "cloud", option: "cloud", enabled: true, skip: true, active: true, category: "Cloud",
              last: "cloud", process: "" },
            { tag: "local", option: "local", enabled: true, skip: true, active: true, category: "Enhance",
              last: "local" },
            { tag: "rendered in the cloud, asks", option: "", rendered: "cloud", enabled: true, skip: false,
              active: false, category: "Cloud", process: "p-1" },
            { tag: "rendered, cloud remembered", option: "cloud", rendered: "cloud", enabled: true, skip: true,
              active: false, category: "Cloud", process: "" },
            { tag: "rendered locally, asks", option: "", rendered: "local", enabled: true, skip: false,
              active: false, category: "Enhance" }
        ]
    }

    function test_standardMax(data) {
        settings.allowCloud = data.allowCloud ?? true
        settings.standardMaxRenderOption = data.option
        const image = data.big ? testImages.solid(6000, 4000, "black") // qmllint disable unqualified
                               : testImages.solid(300, 200, "black") // qmllint disable unqualified
        addFilter("Enhance", { "scale": 2, "mode": "scale", "strength": 0.4, "process_id": "p-1" }, "Low Resolution")
        if (data.rendered)
            controls.setParams("Enhance", { "hasRendered": true, "lastRenderOption": data.rendered })
        controlItem = makeControl(Qt.size(300, 200), undefined, { "currentImage": image })
        spy.target = controlItem
        spy.signalName = "assignDelegate"
        spy.clear()
        pickStandardMax()
        compare(spy.count, 1)
        compare(loader.filterName, "Enhance")
        compare(loader.previousModelSelection, "Low Resolution")
        compare(loader.skipProcessSelection, data.skip)
        compare(loader.active, data.active)
        const f = filter()
        compare(f.model, "StandardMax")
        compare(f.category, data.category)
        compare(f.enabled, data.enabled)
        compare(f.params.strength, 1)
        compare(f.params.flattened, true)
        if (data.last !== undefined)
            compare(f.params.lastRenderOption, data.last)
        if (data.process !== undefined)
            compare(f.params.process_id, data.process)
        compare(child(controlItem, "opacitySlider").value, 100)
        verify(child(controlItem, "opacitySlider").visible)
        verify(!child(controlItem, "noiseSlider").visible)
        controlItem = null
    }

    function test_otherModelDuringCloudRender() {
        addFilter("Enhance", { "scale": 2, "mode": "scale", "hasRendered": true, "lastRenderOption": "cloud" },
                  "StandardMax")
        controls.setParam("Enhance", "category", "Cloud")
        controls.setParam("Enhance", "enabled", false)
        const control = makeControl(Qt.size(300, 200))
        const grid = child(control, "modelGridSelection")
        compare(grid.selectedItem, 0)
        grid.selectedItem = 2
        compare(filter().category, "Enhance")
        compare(filter().enabled, true)
        compare(filter().model, "Low Resolution")
        verify(!loader.active)
    }

    function test_withoutGenAi_data() {
        return [
            { tag: "offered", allow: true, features: {}, rows: 7, zer: true },
            { tag: "not allowed", allow: false, features: {}, rows: 6, zer: false },
            { tag: "not in the account", allow: true, features: { "genai": false }, rows: 6, zer: false }
        ]
    }

    function test_withoutGenAi(data) {
        settings.allowGenAi = data.allow
        account.features = data.features
        addFilter("Enhance", { "scale": 1 }, "Standard V2")
        const control = makeControl(Qt.size(300, 200))
        const grid = child(control, "modelGridSelection")
        compare(grid.model.length, data.rows)
        compare(grid.model[grid.selectedItem].value, "Standard V2")
        compare(control.aiModelTip.indexOf("Dudiradi ZER") >= 0, data.zer)
        verify(!child(control, "neuralEngineRow").visible)
    }

    function test_brisaModel_data() {
        return [
            { tag: "an Upscale filter drops it", order: ["Enhance"] },
            { tag: "a Brisa filter before it keeps it", order: ["Brisa", "Enhance"] }
        ]
    }

    function test_brisaModel(data) {
        if (data.order.length > 1)
            addFilter("Brisa", { "scale": 3, "mode": "scale" }, "irwn")
        addFilter("Enhance", { "scale": 1, "mode": "scale" }, data.order.length > 1 ? "Standard V2" : "irwn")
        const control = makeControl(Qt.size(300, 200))
        wait(0)
        compare(filter("Enhance").model, "Standard V2")
        mouseClick(child(control, "maxButton"))
        compare(filter("Enhance").params.scale, 6)
        if (data.order.length > 1) {
            compare(filter("Brisa").model, "irwn")
            compare(filter("Brisa").params.scale, 3)
        }
    }

    // ---- A render through the real engine -------------------------------------------------

    function test_upscaleRender() {
        const photo = testImages.noisyPhoto(300, 200, 6) // qmllint disable unqualified
        controls.reset()
        controls.loadImages([photo.filepath])
        controls.setCurrentIndex(0)
        addFilter("Enhance", { "scale": 1, "mode": "scale", "width": 300, "height": 200 }, "Standard V2")
        const engine = createTemporaryObject(engineComponent, test, { "inputImage": photo })
        engine.params = Qt.binding(() => test.controls ? test.controls.currentControls : ({}))
        const control = makeControl(Qt.size(300, 200), undefined, { "currentImage": photo })

        function render() {
            const count = controls.currentControls.changesCount
            engine.procRequest(Qt.rect(0, 0, 300, 200), controls.filterOrder)
            tryVerify(() => engine.procResult.changesCount === count, 60000, "a result of count " + count)
            return engine.procResult
        }

        child(control, "scaleGrid").selectedItem = 1
        compare(filter().params.scale, 2)
        const standard = render()
        compare(imageDataUtils.imageSize(standard.image), Qt.size(600, 400)) // qmllint disable unqualified
        compare(standard.scale, 2)
        const standardLevel = testImages.noiseLevel(standard.image) // qmllint disable unqualified

        child(control, "modelGridSelection").selectedItem = 2
        compare(filter().model, "Low Resolution")
        const low = render()
        compare(imageDataUtils.imageSize(low.image), Qt.size(600, 400)) // qmllint disable unqualified
        verify(Math.abs(testImages.noiseLevel(low.image) - standardLevel) > 1e-6, // qmllint disable unqualified
               "the model changes the pixels")
    }
}
