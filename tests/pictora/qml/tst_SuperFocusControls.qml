import QtQuick
import QtTest
import TMaskController
import pictora

// The Vozid udizi card over the real session controller and mask controller,
// with an engine that records what the card asks of it and sends the
// signals a test gives it.
Item {
    id: stage
    width: 400
    height: 1000

    readonly property var sessionControls: controlState // qmllint disable unqualified

    QtObject {
        id: engine
        property var inputImage: ({ "uid": "/photos/a.jpg" })
        property var procResult: ({})
        property var roiCalls: []
        property int cancels: 0
        signal generativePreviewFinished(string uid, var imageData)
        signal cancelProc()
        signal saveNetworkRequestId(string filter, string requestId)
        onCancelProc: cancels += 1
        function procCurrentRoi(force: var) {
            roiCalls = roiCalls.concat([force === true])
        }
    }

    TMaskController {
        id: mask
        property bool generatingGenerativePreview: false
        property var generativePreviewTextures: ({})
    }

    Component {
        id: cardComponent
        SuperFocusControls {
            width: 360
            height: 900
            visible: false
            controlState: stage.sessionControls
            imageProcessor: engine
            imageData: ({ "uid": "/photos/a.jpg" })
            maskController: mask
            currentImage: testImages.solid(2000, 3000, "#808080") // qmllint disable unqualified
        }
    }

    SignalSpy {
        id: removeSpy
        signalName: "removeFilter"
    }

    SignalSpy {
        id: completedSpy
        signalName: "renderCompleted"
    }

    SignalSpy {
        id: collectSpy
        signalName: "openImageCollection"
    }

    // Every change of the controls map, as the filter's JSON text.
    property var history: []
    Connections {
        target: stage.sessionControls
        function onCurrentControlsChanged() {
            const filter = stage.sessionControls.currentControls["Vozid Udizi"]
            stage.history = stage.history.concat([filter ? JSON.stringify(filter) : ""])
        }
    }

    TestCase {
        id: test
        name: "SuperFocusControls"
        when: windowShown

        function init() {
            const controls = stage.sessionControls
            controls.reset()
            controls.setModelParamInfo(imageProcessor.modelParamInfo) // qmllint disable unqualified
            controls.loadImages(["/photos/a.jpg", "/photos/b.jpg"])
            controls.setCurrentIndex(0)
            controls.initializeFilter("Vozid Udizi", "Vozid Udizi")
            controls.setActiveCategory("Vozid Udizi")
            mask.clearGeneratedPreviews()
            mask.generatingGenerativePreview = false
            mask.generativePreviewTextures = {}
            mask.downscaling = 0
            engine.procResult = {}
            engine.roiCalls = []
            engine.cancels = 0
            eventTracker.events = [] // qmllint disable unqualified
            tCloud.estimates = [] // qmllint disable unqualified
            superFocusProgressDialogLoader.active = false // qmllint disable unqualified
            const settings = mainSettings // qmllint disable unqualified
            settings.allowEventTracking = true
            settings.neverShowAgainImageCollection = false
            settings.numPendingCollect = 0
            settings.neverShowSuperFocusTip = false
            removeSpy.clear()
            completedSpy.clear()
            collectSpy.clear()
            stage.history = []
        }

        function filter() {
            return stage.sessionControls.currentControls["Vozid Udizi"]
        }

        function params() {
            return filter().params
        }

        function card(image, settings) {
            if (settings)
                stage.sessionControls.setParams("Vozid Udizi", settings)
            const properties = image ? { "currentImage": image } : {}
            const made = createTemporaryObject(cardComponent, stage, properties)
            verify(made)
            removeSpy.target = made
            completedSpy.target = made
            collectSpy.target = made
            return made
        }

        function shown(image, settings) {
            const made = card(image, settings)
            made.visible = true
            return made
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function rendered(extra) {
            const p = { "hasRendered": true, "seed": 7, "downscaling": 1, "superFocusStrength": 0.5, "detail": 0.5 }
            for (const key in extra || {})
                p[key] = extra[key]
            return { "model": "SuperFocusV2", "enabled": true, "params": p }
        }

        // ---- focus boost -------------------------------------------------

        function test_focusBoostGrid_data() {
            return [
                { tag: "1100 V2", w: 1100, h: 1400, model: "SuperFocusV2", values: [1, 0.989091] },
                { tag: "1209 V2", w: 1300, h: 1209, model: "SuperFocusV2", values: [1, 0.949959, 0.899917] },
                { tag: "3000 V1", w: 3000, h: 3000, model: "SuperFocusDec", values: [1, 0.681333, 0.362667] },
                { tag: "3000 V2", w: 3000, h: 3000, model: "SuperFocusV2", values: [1, 0.75, 0.5] }
            ]
        }

        function test_focusBoostGrid(data) {
            const c = shown(testImages.solid(data.w, data.h, "#808080"), { "model": data.model }) // qmllint disable unqualified
            const grid = child(c, "extraFocusSelector")
            verify(grid.visible)
            compare(grid.model.length, data.values.length)
            for (let i = 0; i < data.values.length; ++i)
                verify(Math.abs(grid.model[i].value - data.values[i]) < 5e-7, i + ": " + grid.model[i].value)
            // Choosing the last entry writes its value and name.
            grid.selectedItem = data.values.length - 1
            verify(Math.abs(params().downscaling - data.values[data.values.length - 1]) < 5e-7, String(params().downscaling))
            compare(params().focusBoost, data.values.length === 3 ? "Major" : "Minor")
        }

        function test_smallImageHasNoGrid() {
            const c = shown(testImages.solid(1088, 1500, "#808080"), { "params": { "downscaling": 0.8 } }) // qmllint disable unqualified
            verify(!child(c, "extraFocusSelector").visible)
            verify(!child(c, "instructionTitle").visible)
            compare(params().downscaling, 0.8)
            // The estimate asks with the stored boost.
            const last = tCloud.estimates[tCloud.estimates.length - 1] // qmllint disable unqualified
            compare(last[3], 0.8)
        }

        // ---- showing -----------------------------------------------------

        function test_showNeverRendered() {
            stage.sessionControls.setParams("Vozid Udizi", { "model": "" })
            const c = card()
            const before = JSON.stringify(filter())
            c.visible = true
            compare(filter().model, "SuperFocusV2")
            compare(filter().enabled, false)
            compare(c.hasRendered(), false)
            compare(mask.generativePreviewSize, 1024)
            const last = tCloud.estimates[tCloud.estimates.length - 1] // qmllint disable unqualified
            compare(last[0], Qt.size(2000, 3000))
            compare(last[1], "Vozid Udizi V2")
            compare(last[2], "Sharpen")
            compare(last[3], 1)
            compare(last[4], Qt.size(2000, 3000))
            // The cancel removes the filter it was shown for.
            c.handleCancel()
            compare(removeSpy.count, 1)
            compare(removeSpy.signalArguments[0][0], "Vozid Udizi")
            verify(before.length > 0)
        }

        function test_showRendered() {
            const c = shown(null, rendered())
            compare(params().seed, 8)
            compare(filter().enabled, false)
            verify(c.hasRendered())
        }

        function test_versionChoice() {
            const c = shown(null, { "model": "SuperFocusDec", "subjectSettings": { "model": "Subject" } })
            compare(c.previewSize, 504)
            compare(mask.generativePreviewSize, 504)
            verify(child(c, "strengthSelector").visible)
            verify(!child(c, "strengthSlider").visible)
            const selector = child(c, "superFocusVersionSelector")
            compare(selector.currentIndex, 0)
            selector.activated(1)
            compare(filter().model, "SuperFocusV2")
            compare(mask.generativePreviewSize, 1024)
            tryVerify(() => filter().subjectSettings.model === "All")
            compare(filter().subjectSettings.strokes, [])
            compare(tCloud.estimates[tCloud.estimates.length - 1][1], "Vozid Udizi V2") // qmllint disable unqualified
            verify(!child(c, "strengthSelector").visible)
            verify(child(c, "strengthSlider").visible)
        }

        // ---- render need and button text ----------------------------------

        function test_renderNeed_data() {
            return [
                { tag: "never rendered", settings: { "model": "SuperFocusV2" }, tab: true, change: null,
                  needs: true, text: "Render on computer" },
                { tag: "V1 controls", settings: { "model": "SuperFocusDec", "params": rendered().params }, tab: true,
                  change: null, needs: true, text: "Regenerate image" },
                { tag: "V2 controls", settings: rendered(), tab: true, change: null, needs: true, text: "Render on computer" },
                { tag: "V2 selection", settings: rendered(), tab: false, change: null, needs: false, text: "Update selection" },
                { tag: "boost changed, selection", settings: rendered(), tab: false, change: ["downscaling", 0.75],
                  needs: true, text: "Render on computer" },
                { tag: "strength changed", settings: { "model": "SuperFocusDec", "params": rendered().params }, tab: false,
                  change: ["superFocusStrength", 1], needs: true, text: "Render on computer" }
            ]
        }

        function test_renderNeed(data) {
            const c = shown(testImages.solid(3000, 3000, "#808080"), data.settings) // qmllint disable unqualified
            c.controlsTab = data.tab
            if (data.change)
                stage.sessionControls.setParam("Vozid Udizi", data.change[0], data.change[1])
            compare(c.requiresRender, data.needs)
            compare(c.renderButtonText(), data.text)
        }

        function test_tabSeeds() {
            const c = shown(null, rendered())
            compare(params().seed, 8)
            c.controlsTab = false
            compare(params().seed, 7)
            c.controlsTab = true
            compare(params().seed, 8)
        }

        // ---- render --------------------------------------------------------

        function changedKeys() {
            const keys = []
            for (let i = 1; i < stage.history.length; ++i) {
                const a = JSON.parse(stage.history[i - 1])
                const b = JSON.parse(stage.history[i])
                for (const key of ["model", "category", "enabled"])
                    if (JSON.stringify(a[key]) !== JSON.stringify(b[key]))
                        keys.push(key)
                for (const key of ["process_id", "hasRendered"])
                    if (JSON.stringify(a.params[key]) !== JSON.stringify(b.params[key]))
                        keys.push(key)
            }
            return keys
        }

        function test_renderWrites_data() {
            return [
                { tag: "V1 local", model: "SuperFocusDec", cloud: false, expectModel: "SuperFocusDec",
                  keys: ["category", "process_id", "enabled", "hasRendered"] },
                { tag: "V1 cloud", model: "SuperFocusDec", cloud: true, expectModel: "SuperFocusV1",
                  keys: ["model", "category", "process_id", "enabled", "hasRendered"] },
                { tag: "V2 cloud", model: "SuperFocusV2", cloud: true, expectModel: "SuperFocusV2",
                  keys: ["category", "process_id", "enabled", "hasRendered"] }
            ]
        }

        function test_renderWrites(data) {
            // Rendered elsewhere before, so that the category changes too.
            stage.sessionControls.setParams("Vozid Udizi", { "category": data.cloud ? "Vozid Udizi" : "Cloud", "model": data.model,
                                                              "params": { "process_id": "old" } })
            const c = shown(null)
            stage.history = [JSON.stringify(filter())]
            c.render(data.cloud)
            compare(changedKeys(), data.keys)
            compare(filter().model, data.expectModel)
            compare(filter().category, data.cloud ? "Cloud" : "Vozid Udizi")
            compare(params().process_id, "")
            compare(filter().enabled, true)
            compare(params().hasRendered, true)
            const events = eventTracker.events.filter(e => e.name === "Cloud Render") // qmllint disable unqualified
            compare(events.length, data.cloud ? 1 : 0)
            if (data.cloud)
                compare(events[0].properties.model, "SuperFocusDec")
        }

        function test_renderOnlyReenables() {
            const c = shown(null, rendered())
            c.controlsTab = false
            compare(c.requiresRender, false)
            stage.history = [JSON.stringify(filter())]
            c.render(false)
            compare(changedKeys(), ["enabled"])
            compare(params().seed, 7)
        }

        function test_completion() {
            const c = shown(null)
            superFocusProgressDialogLoader.active = true // qmllint disable unqualified
            c.render(false)
            const id = stage.sessionControls.currentControls.changesCount
            engine.procResult = { "changesCount": id - 1 }
            engine.procResultChanged()
            compare(superFocusProgressDialogLoader.active, true) // qmllint disable unqualified
            compare(completedSpy.count, 0)
            engine.procResult = { "changesCount": id }
            engine.procResultChanged()
            compare(superFocusProgressDialogLoader.active, false) // qmllint disable unqualified
            compare(completedSpy.count, 1)
            compare(mainSettings.numPendingCollect, 1) // qmllint disable unqualified
            verify(!c.superFocusFeedbackTimer.running)
            // A result while the dialog is closed changes nothing.
            engine.procResultChanged()
            compare(completedSpy.count, 1)
        }

        // A cloud render's request id is stored one write after the commit;
        // the render's result then carries that count.
        function test_cloudCompletionAfterTheRequestId() {
            const c = shown(null)
            superFocusProgressDialogLoader.active = true // qmllint disable unqualified
            c.render(true)
            const id = stage.sessionControls.currentControls.changesCount
            stage.sessionControls.saveNetworkRequestId(c.filterName, "job-1")
            engine.saveNetworkRequestId(c.filterName, "job-1")
            engine.procResult = { "changesCount": id + 1 }
            engine.procResultChanged()
            compare(superFocusProgressDialogLoader.active, false) // qmllint disable unqualified
            compare(completedSpy.count, 1)
        }

        function test_feedbackEveryThirdFirstRender_data() {
            return [
                { tag: "third", pending: 2, rendered: false, tracking: true, starts: true, count: 3 },
                { tag: "second", pending: 1, rendered: false, tracking: true, starts: false, count: 2 },
                { tag: "rendered before", pending: 2, rendered: true, tracking: true, starts: false, count: 2 },
                { tag: "no tracking", pending: 2, rendered: false, tracking: false, starts: false, count: 2 }
            ]
        }

        function test_feedbackEveryThirdFirstRender(data) {
            mainSettings.numPendingCollect = data.pending // qmllint disable unqualified
            mainSettings.allowEventTracking = data.tracking // qmllint disable unqualified
            const c = shown(null, data.rendered ? rendered() : { "model": "SuperFocusV2" })
            c.superFocusFeedbackTimer.interval = 20
            superFocusProgressDialogLoader.active = true // qmllint disable unqualified
            c.render(false)
            engine.procResult = { "changesCount": stage.sessionControls.currentControls.changesCount }
            engine.procResultChanged()
            compare(mainSettings.numPendingCollect, data.count) // qmllint disable unqualified
            compare(c.superFocusFeedbackTimer.running, data.starts)
            if (data.starts) {
                tryCompare(collectSpy, "count", 1)
                compare(collectSpy.signalArguments[0][0], "Vozid udizi V2")
            }
        }

        // ---- cancels -------------------------------------------------------

        function test_cancelNeverRenderedCountsPreviews() {
            const c = shown(null)
            for (let i = 0; i < 3; ++i) {
                mask.generatingGenerativePreview = true
                engine.generativePreviewFinished("box" + i, testImages.solid(8, 8, "#ffffff")) // qmllint disable unqualified
            }
            c.handleCancel()
            compare(removeSpy.count, 1)
            const events = eventTracker.events.filter(e => e.name === "Vozid Udizi Canceled") // qmllint disable unqualified
            compare(events.length, 1)
            compare(events[0].properties, { "previews": 3 })
        }

        function test_cancelRenderedRestoresMap() {
            stage.sessionControls.setParams("Vozid Udizi", rendered({ "detail": 0.3 }))
            const saved = JSON.stringify(filter())
            const c = shown(null)
            child(c, "extraFocusSelector").selectedItem = 2
            stage.sessionControls.setParam("Vozid Udizi", "detail", 0.9)
            c.render(false)
            c.cancelRender()
            compare(filter().enabled, false)
            c.handleCancel()
            compare(JSON.parse(JSON.stringify(filter())), JSON.parse(saved))
            compare(removeSpy.count, 0)
        }

        // Leaving the card for another image puts the rendered filter back in
        // the image it was shown for and leaves the new image alone.
        function test_imageSwitchRestoresShownImage() {
            const controls = stage.sessionControls
            controls.setCurrentIndex(1)
            controls.initializeFilter("Vozid Udizi", "Vozid Udizi")
            controls.setParams("Vozid Udizi", rendered({ "seed": 40 }))
            const other = JSON.stringify(controls.getControls(1)["Vozid Udizi"])
            controls.setCurrentIndex(0)
            controls.setParams("Vozid Udizi", rendered())
            const saved = JSON.stringify(filter())
            const c = shown(null)
            compare(filter().enabled, false)
            controls.setCurrentIndex(1)
            c.visible = false
            compare(JSON.parse(JSON.stringify(controls.getControls(0)["Vozid Udizi"])), JSON.parse(saved))
            compare(JSON.parse(JSON.stringify(controls.getControls(1)["Vozid Udizi"])), JSON.parse(other))
        }

        function test_settledHideKeepsRender() {
            const c = shown(null, rendered())
            superFocusProgressDialogLoader.active = true // qmllint disable unqualified
            c.render(false)
            engine.procResult = { "changesCount": stage.sessionControls.currentControls.changesCount }
            engine.procResultChanged()
            const after = JSON.stringify(filter())
            c.visible = false
            compare(JSON.stringify(filter()), after)
            compare(params().seed, 8)
            compare(filter().enabled, true)
        }

        // ---- previews ------------------------------------------------------

        function test_sliderBurstRegeneratesOnce() {
            const c = shown(null, { "model": "SuperFocusV2" })
            mask.addGeneratedPreview("/photos/a.jpg", Qt.point(100, 100), 1)
            mask.addGeneratedPreview("/photos/a.jpg", Qt.point(400, 300), 0.5)
            const before = mask.generativePreviews.map(b => [b.center.x, b.center.y, b.scale])
            engine.roiCalls = []
            const slider = child(c, "strengthSlider")
            for (let i = 1; i <= 20; ++i) {
                slider.value = 50 + i
                wait(10)
            }
            tryCompare(engine, "roiCalls", [true], 2000)
            compare(mask.generativePreviews.map(b => [b.center.x, b.center.y, b.scale]), before)
            compare(params().detail, 0.7)
            // Nothing more follows the burst.
            wait(c.regenerationTimer.interval + 100)
            compare(engine.roiCalls, [true])
        }

        function test_previewFinishedAndCanceled() {
            shown(null)
            mask.addGeneratedPreview("/photos/a.jpg", Qt.point(10, 10), 1)
            mask.generatingGenerativePreview = true
            const uid = mask.generativePreviews[0].uid
            const image = testImages.solid(8, 8, "#ffffff") // qmllint disable unqualified
            engine.generativePreviewFinished(uid, image)
            verify(mask.generativePreviewTextures[uid] !== undefined)
            compare(mask.generatingGenerativePreview, false)
            compare(engine.roiCalls, [false])
            // A cancel while generating removes the box being generated.
            mask.addGeneratedPreview("/photos/a.jpg", Qt.point(50, 50), 1)
            mask.generatingGenerativePreview = true
            engine.cancelProc()
            compare(mask.generativePreviews.length, 1)
            compare(mask.generativePreviews[0].uid, uid)
            compare(mask.generatingGenerativePreview, false)
            // Not generating: nothing is removed.
            engine.cancelProc()
            compare(mask.generativePreviews.length, 1)
        }

        function test_gridChoiceCancelsGeneration() {
            const c = shown(null, { "model": "SuperFocusDec" })
            mask.addGeneratedPreview("/photos/a.jpg", Qt.point(10, 10), 1)
            mask.generatingGenerativePreview = true
            child(c, "strengthSelector").selectedItem = 2
            compare(params().superFocusStrength, 1)
            compare(mask.generativePreviews.length, 0)
            compare(engine.cancels, 1)
        }

        function test_tipsHiddenForGood() {
            const c = shown(null)
            const tip = child(c, "superFocusTip")
            compare(tip.height, 186)
            c.superFocusTipCollapsed = true
            compare(tip.height, 64)
            c.superFocusTipCollapsed = false
            child(c, "neverShowTipCheck").checked = true
            compare(mainSettings.neverShowSuperFocusTip, true) // qmllint disable unqualified
            compare(tip.height, 0)
        }
    }
}
