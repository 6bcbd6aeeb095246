import QtQuick
import QtTest
import TControls
import TImageSettings
import TImageProcessor
import pictora

// The right panel on the real session controller, with an engine double and
// card doubles that have the members the panel calls.
TestCase {
    id: test
    name: "RightPanel"

    readonly property var preview: previewPanel // qmllint disable unqualified

    // The engine's model list, so that the controller can make filters.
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
            property var inputImage: ({ "uid": "a.jpg" })
            property bool recommendFilters: false
            property var masks: []
            signal autoProblemsUpdated(string uid, var problems)
            signal embeddingIntelligenceFinished(string uid, var intelligence)
            function editSubjectMask(image: var, settings: var) {
                masks = masks.concat([settings])
            }
        }
    }

    Component {
        id: panelComponent
        RightPanel {
            width: 300
            height: 600
            imageData: ({})
            maskController: null
            maskTextures: ({})
            currentImage: null
            currentSource: ""
            imageIsLoading: false
            isLoadingImage: false
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentRotation: 0
            currentCropRatio: Qt.size(1, 1)
            canLensCorrect: false
            shiftHeld: false
            previewPanel: test.preview
            filesListHeight: 0
            inputSize: Qt.size(100, 100)
            isPanelCollapsed: false
        }
    }

    // The Remove card: the members the panel uses of it.
    Component {
        id: inpaintCardComponent
        QtObject {
            property var controlState: null
            property var imageProcessor: null
            property var imageData: ({})
            property var maskController: null
            property var currentImage: null
            property string filterName: ""
            property rect inpaintBox
            property int passes: 0
            signal close()
            function isModified(): bool {
                return passes > 0
            }
            function handleCancel() {
                panelCalls.add("remove card cancel") // qmllint disable unqualified
            }
            function erase() {
                passes += 1
            }
            function clearMask() {}
        }
    }

    // The Vozid udizi card: a never-rendered filter is removed by its cancel.
    Component {
        id: focusCardComponent
        QtObject {
            property var controlState: null
            property var imageProcessor: null
            property var imageData: ({})
            property var maskController: null
            property var currentImage: null
            property string filterName: "Vozid Udizi"
            property bool visible: false
            property bool controlsTab: true
            property bool rendered: false
            readonly property bool requiresRender: !rendered || controlsTab
            signal procSuperpixels()
            signal removeFilter(string filter)
            signal toggleHoverPreview(bool hovered)
            signal openImageCollection(string filterToCollect)
            function hasRendered(): bool {
                return rendered
            }
            function renderButtonText(): string {
                return "Render on computer"
            }
            function render(useCloud: bool) {}
            function cancelRender() {
                panelCalls.add("cancel render") // qmllint disable unqualified
            }
            function handleCancel() {
                panelCalls.add("focus card cancel") // qmllint disable unqualified
                if (!rendered)
                    removeFilter(filterName)
            }
        }
    }

    // The add-enhancement picker.
    Component {
        id: pickerComponent
        QtObject {
            property var controlState: null
            property bool shiftHeld: false
            property int filesListHeight: 0
            property bool visible: false
            property int hidden: 0
            signal editPreset(string name)
            signal deletePreset(string name)
            signal upscaleAdded()
            function clearFocus() {}
            function hide() {
                visible = false
                hidden += 1
            }
            function focusFirstItem() {}
            function focusPreset(preset: string) {}
        }
    }

    property TControls controls: null
    property QtObject engine: null
    property RightPanel panel: null
    property var events: []

    SignalSpy { id: requestSpy; signalName: "requestProc" }
    SignalSpy { id: faceDetectionSpy; signalName: "runFaceDetection" }
    SignalSpy { id: duplicateSpy; signalName: "warnAboutDuplicateFilters" }
    SignalSpy { id: presetSpy; signalName: "presetTriggered" }

    function st(): var {
        return findChild(panel, "_state")
    }

    function priv(): var {
        return findChild(panel, "_private")
    }

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg", "b.jpg"])
        controls.setCurrentIndex(0)
        engine = createTemporaryObject(engineComponent, test)
        panel = createTemporaryObject(panelComponent, test, { "controlState": controls, "imageProcessor": engine })
        verify(panel)
        for (const spy of [requestSpy, faceDetectionSpy, duplicateSpy, presetSpy]) {
            spy.target = panel
            spy.clear()
        }
        panelCalls.clear() // qmllint disable unqualified
        toaster.toasts = [] // qmllint disable unqualified
        eventTracker.events = [] // qmllint disable unqualified
        runAutopilotWarning.opened = 0 // qmllint disable unqualified
        previewPanel.faceSizes = [] // qmllint disable unqualified
        superFocusProgressDialogLoader.active = false // qmllint disable unqualified
        superFocusProgressDialogLoader.item.cancelling = false // qmllint disable unqualified
        brisaProgressDialogLoader.active = false // qmllint disable unqualified
        dustRemovalProgressDialogLoader.active = false // qmllint disable unqualified
        mainSettings.autopilotSubjectType = "Auto" // qmllint disable unqualified
        events = []
        panel.editModeChanged.connect(() => test.events.push("mode " + test.panel.editMode))
        controls.filterOrderChanged.connect(() => test.events.push("order " + test.controls.filterOrder.join(",")))
    }

    // ---- Fixtures ---------------------------------------------------------

    // Filters named "Category" or "Category<n>" made directly in the
    // controller, in this order.
    function makeStack(names) {
        for (const name of names)
            controls.initializeFilter(name, name.replace(/[0-9]+$/, ""))
        controls.setFilterOrder(names)
    }

    function settingsOf(name) {
        return controls.currentControls[name]
    }

    function lockedNames() {
        return controls.filterOrder.filter(name => settingsOf(name) && settingsOf(name).locked === true)
    }

    function report(changes) {
        engine.autoProblemsUpdated(engine.inputImage.uid, changes)
    }

    function proposals(categories) {
        const map = {}
        for (const category of categories)
            map[category] = { "enabled": true }
        controls.setAutopilotSettings(map)
    }

    // ---- Adding, placing and locking -------------------------------------

    function test_addFilter_data() {
        return [
            { tag: "dust after Inpaint", stack: ["RAW", "Denoise", "Inpaint", "Sharpen"], add: "Dust Removal",
              order: ["RAW", "Denoise", "Inpaint", "Dust Removal", "Sharpen"] },
            { tag: "dust after the last anchor", stack: ["Vozid Udizi", "Denoise", "GAN Removal", "Sharpen"],
              add: "Dust Removal", order: ["Vozid Udizi", "Denoise", "GAN Removal", "Dust Removal", "Sharpen"] },
            { tag: "dust after RAW", stack: ["RAW", "Denoise"], add: "Dust Removal",
              order: ["RAW", "Dust Removal", "Denoise"] },
            { tag: "dust first", stack: ["Denoise"], add: "Dust Removal", order: ["Dust Removal", "Denoise"] },
            { tag: "Enhance locks before it", stack: ["RAW", "Denoise"], add: "Enhance",
              order: ["RAW", "Denoise", "Enhance"], locked: ["RAW", "Denoise"] },
            { tag: "Sharpen locks nothing", stack: ["RAW", "Denoise"], add: "Sharpen",
              order: ["RAW", "Denoise", "Sharpen"], locked: [] },
            { tag: "a second Denoise", stack: ["Denoise", "Denoise3"], add: "Denoise",
              order: ["Denoise", "Denoise3", "Denoise2"], warned: 1 },
            { tag: "RAW first", stack: ["Denoise"], add: "RAW", order: ["RAW", "Denoise"] }
        ]
    }

    function test_addFilter(data) {
        makeStack(data.stack)
        const name = st().addFilterToHistory(data.add)
        compare(controls.filterOrder, data.order)
        verify(settingsOf(name), "the new filter has settings")
        if (data.locked !== undefined)
            compare(lockedNames(), data.locked)
        compare(duplicateSpy.count, data.warned || 0)
        if (data.add === "Dust Removal") {
            compare(settingsOf(name).enabled, false)
            compare(settingsOf(name).params.hasRendered, false)
            compare(dustRemovalProgressDialogLoader.filterName, name) // qmllint disable unqualified
            verify(dustRemovalProgressDialogLoader.active) // qmllint disable unqualified
        } else {
            compare(settingsOf(name).enabled, true)
        }
    }

    function test_addThenSharpenLocksNothingMore() {
        makeStack(["RAW", "Denoise"])
        st().addFilterToHistory("Enhance")
        st().addFilterToHistory("Sharpen")
        compare(controls.filterOrder, ["RAW", "Denoise", "Enhance", "Sharpen"])
        compare(lockedNames(), ["RAW", "Denoise"])
        compare(settingsOf("Enhance").params.flattened, true)
    }

    // A Brisa filter is never enabled on its own, with or without a proposal.
    function test_brisa_data() {
        return [{ tag: "no proposal", proposed: false }, { tag: "proposed", proposed: true }]
    }

    function test_brisa(data) {
        if (data.proposed)
            proposals(["Brisa", "Enhance"])
        makeStack(["Denoise"])
        const name = st().addFilterToHistory("Brisa")
        compare(name, "Brisa")
        const settings = settingsOf("Brisa")
        compare(settings.category, "Enhance")
        compare(settings.model, "irwn")
        compare(settings.enabled, false)
        compare(settings.params.flattened, true)
        compare(settings.params.hasRendered, false)
        compare(duplicateSpy.count, 1)
        compare(brisaProgressDialogLoader.filterName, "Brisa") // qmllint disable unqualified
        verify(brisaProgressDialogLoader.active) // qmllint disable unqualified
        compare(lockedNames(), ["Denoise"])
    }

    function test_removeUnlocksBackToThePreviousFlattening() {
        // The stack's locking alone: no Remove card takes its filter away
        // when the panel leaves the Remove mode (the card the panel builds
        // is detached from it).
        priv().buildCard("remove")
        priv().inpaintControls = null
        makeStack([])
        for (const category of ["RAW", "Denoise", "Inpaint", "Sharpen", "Enhance"])
            st().addFilterToHistory(category)
        compare(controls.filterOrder, ["RAW", "Denoise", "Inpaint", "Sharpen", "Enhance"])
        compare(lockedNames(), ["RAW", "Denoise", "Inpaint", "Sharpen"])
        panel.removeFilter("Enhance")
        compare(controls.filterOrder, ["RAW", "Denoise", "Inpaint", "Sharpen"])
        compare(lockedNames(), ["RAW", "Denoise"])
        verify(!settingsOf("Enhance"))
        panel.removeFilter("Inpaint")
        compare(lockedNames(), [])
        compare(panel.editMode, RightPanel.EditMode.None)
        compare(panel.currentFilterName, "")
    }

    function test_removeFocusFilterTellsTheTracker_data() {
        return [{ tag: "local", category: "Vozid Udizi", cloud: false }, { tag: "cloud", category: "Cloud", cloud: true }]
    }

    function test_removeFocusFilterTellsTheTracker(data) {
        makeStack(["Denoise", "Vozid Udizi"])
        controls.setParam("Vozid Udizi", "category", data.category)
        panel.removeFilter("Vozid Udizi")
        compare(eventTracker.events.length, 1) // qmllint disable unqualified
        compare(eventTracker.events[0].name, "Vozid Udizi Deleted") // qmllint disable unqualified
        compare(eventTracker.events[0].properties.cloud_rendered, data.cloud) // qmllint disable unqualified
    }

    function test_duplicate() {
        makeStack(["RAW", "Denoise", "Sharpen"])
        controls.setSubjectSettings("Denoise", { "model": "Sky" })
        controls.setParam("Denoise", "strength", 0.77)
        st().duplicateFilter(1)
        compare(controls.filterOrder, ["RAW", "Denoise", "Sharpen", "Denoise2"])
        compare(settingsOf("Denoise2").model, settingsOf("Denoise").model)
        compare(settingsOf("Denoise2").params.strength, 0.77)
        compare(settingsOf("Denoise2").subjectSettings.model, "Sky")
        compare(panel.currentFilterName, "Denoise2")
    }

    function test_removeAll_data() {
        return [{ tag: "raw pipeline", raw: true, order: ["RAW"] }, { tag: "no raw pipeline", raw: false, order: [] }]
    }

    function test_removeAll(data) {
        panel.imageData = { "canOpenInRAWPipeline": data.raw }
        makeStack(["RAW", "Denoise", "Enhance"])
        st().markLockFilter(controls.filterOrder)
        st().removeAllFilters()
        compare(controls.filterOrder, data.order)
        verify(!settingsOf("Denoise") && !settingsOf("Enhance"))
        verify(settingsOf("RAW"), "RAW's settings stay")
        if (data.raw)
            compare(settingsOf("RAW").locked, false)
    }

    // ---- Vureruviz's proposal ---------------------------------------------

    function test_autopilotProposal_data() {
        return [
            { tag: "in order", sizes: [], order: ["Denoise", "Face Recovery", "Enhance"],
              locked: ["Denoise", "Face Recovery"] },
            { tag: "a small face: Enhance first", sizes: [90000, 39999], order: ["Denoise", "Enhance", "Face Recovery"],
              locked: ["Denoise"] }
        ]
    }

    function test_autopilotProposal(data) {
        previewPanel.faceSizes = data.sizes // qmllint disable unqualified
        proposals(["Denoise", "Face Recovery", "Enhance"])
        panel.clearAndAddAutopilotFilters()
        compare(controls.filterOrder, data.order)
        compare(lockedNames(), data.locked)
        verify(controls.isAutopilotEnabled(controls.currentImage))
        compare(panel.currentFilterName, "")
    }

    function test_tinySubjectTakesAll_data() {
        return [
            { tag: "tiny subject", report: { "salientRatio": 0.005 }, type: "Subject", all: true },
            { tag: "no ratio", report: {}, type: "Subject", all: false },
            { tag: "tiny, other setting", report: { "salientRatio": 0.005 }, type: "Sky", all: false }
        ]
    }

    function test_tinySubjectTakesAll(data) {
        mainSettings.autopilotSubjectType = data.type // qmllint disable unqualified
        report(data.report)
        proposals(["Sharpen", "Enhance"])
        panel.clearAndAddAutopilotFilters()
        compare(controls.filterOrder, ["Sharpen", "Enhance"])
        for (const name of controls.filterOrder) {
            const subject = controls.getSubjectSettings(name)
            compare(subject.model === "All" && subject.strokes.length === 0, data.all, name)
        }
    }

    // The subject decision arriving after Vureruviz's filters were added
    // under "Auto": the filters still on the "All" fallback take it.
    function test_lateSubjectDecision_data() {
        const landscape = { "subjectDecision": "Landscape" }
        const all = { "Sharpen": "All", "White Balance Adjust": "All", "Denoise": "All" }
        const taken = { "Sharpen": "Landscape", "White Balance Adjust": "Landscape", "Denoise": "All" }
        const later = { "Sharpen": "Sky", "White Balance Adjust": "Sky", "Denoise": "All" }
        return [
            { tag: "untouched filters take it", uid: "a.jpg", intelligence: landscape, models: taken, after: taken },
            { tag: "painted strokes keep All", uid: "a.jpg", intelligence: landscape,
              change: { "name": "Sharpen", "subject": { "model": "All", "strokes": [{ "mode": "add" }] } },
              models: { "Sharpen": "All", "White Balance Adjust": "Landscape", "Denoise": "All" },
              after: { "Sharpen": "All", "White Balance Adjust": "Landscape", "Denoise": "All" } },
            { tag: "a picked model stays", uid: "a.jpg", intelligence: landscape,
              change: { "name": "White Balance Adjust", "subject": { "model": "Sky", "strokes": [] } },
              models: { "Sharpen": "Landscape", "White Balance Adjust": "Sky", "Denoise": "All" },
              after: { "Sharpen": "Landscape", "White Balance Adjust": "Sky", "Denoise": "All" } },
            // Not the image on show: nothing changes, and the filters still
            // take the image's own decision when it comes.
            { tag: "another image's decision", uid: "b.jpg", intelligence: landscape, models: all, after: later },
            { tag: "an earlier read's decision", uid: "a.jpg|old", intelligence: landscape, models: all,
              after: later },
            { tag: "no decision", uid: "a.jpg", intelligence: {}, models: all, after: later },
            { tag: "setting All", type: "All", uid: "a.jpg", intelligence: landscape, models: all, after: all }
        ]
    }

    function test_lateSubjectDecision(data) {
        mainSettings.autopilotSubjectType = data.type || "Auto" // qmllint disable unqualified
        proposals(["White Balance Adjust", "Denoise", "Sharpen"])
        panel.clearAndAddAutopilotFilters()
        compare(controls.filterOrder, ["White Balance Adjust", "Denoise", "Sharpen"])
        if (data.change)
            controls.setSubjectSettings(data.change.name, data.change.subject)
        engine.embeddingIntelligenceFinished(data.uid, data.intelligence)
        for (const name in data.models)
            compare(controls.getSubjectSettings(name).model, data.models[name], name)
        // A second decision for the image reaches only filters that were
        // still waiting.
        engine.embeddingIntelligenceFinished("a.jpg", { "subjectDecision": "Sky" })
        for (const name in data.after)
            compare(controls.getSubjectSettings(name).model, data.after[name], name + ", second decision")
    }

    function test_autopilotOverAStack() {
        makeStack(["Denoise"])
        proposals(["Denoise"])
        verify(!st().loadNewFiltersIntoEdits(true))
        compare(runAutopilotWarning.opened, 1) // qmllint disable unqualified
        compare(controls.filterOrder, ["Denoise"])
        panel.clearAndAddAutopilotFilters()
        compare(controls.filterOrder, ["Denoise2"])
        compare(duplicateSpy.count, 1)
        verify(settingsOf("Denoise"), "the earlier filter's settings stay")
    }

    // ---- Loading an image's stack -----------------------------------------

    function test_loadStack_data() {
        return [
            { tag: "case 1: own stack", applied: true, manual: false, recommend: true, stack: ["Denoise"],
              order: ["Denoise"], result: true },
            { tag: "case 2: manual, empty", applied: true, manual: true, recommend: false, stack: [],
              order: ["Denoise"], result: true },
            { tag: "case 2: manual, confirmation", applied: false, manual: true, recommend: false, stack: ["Sharpen"],
              order: ["Sharpen"], result: false, confirm: 1 },
            { tag: "case 2: recommended, empty", applied: false, manual: false, recommend: true, stack: [],
              order: ["Denoise"], result: true },
            { tag: "case 2: recommended, confirmation", applied: false, manual: false, recommend: true,
              stack: ["Sharpen"], order: ["Sharpen"], result: false, confirm: 1 },
            { tag: "case 3: RAW added", applied: false, manual: false, recommend: false, stack: ["Sharpen"],
              raw: true, order: ["RAW", "Sharpen"], result: true },
            { tag: "case 3: nothing", applied: false, manual: false, recommend: false, stack: ["Sharpen"],
              order: ["Sharpen"], result: true },
            { tag: "case 1: RAW put first", applied: true, manual: false, recommend: false, stack: ["Sharpen"],
              raw: true, order: ["RAW", "Sharpen"], result: true }
        ]
    }

    function test_loadStack(data) {
        panel.imageData = { "canOpenInRAWPipeline": data.raw === true }
        engine.recommendFilters = data.recommend
        proposals(["Denoise"])
        makeStack(data.stack)
        if (data.applied)
            controls.markInitialFiltersApplied()
        compare(st().loadNewFiltersIntoEdits(data.manual), data.result)
        compare(controls.filterOrder, data.order)
        compare(runAutopilotWarning.opened, data.confirm || 0) // qmllint disable unqualified
        compare(controls.currentControls.initialFiltersApplied === true, data.result || data.applied)
    }

    // Face Recovery leaves a reloaded stack only when this image's record
    // says no face was found.
    function test_faceRecoveryOnReload_data() {
        return [
            { tag: "no faces", report: { "faceCount": 0 }, order: ["Denoise"] },
            { tag: "not detected", report: { "faceCount": -1 }, order: ["Denoise", "Face Recovery"] },
            { tag: "no count yet", report: { "currentStep": "subject" }, order: ["Denoise", "Face Recovery"] },
            { tag: "another image's 0", other: true, order: ["Denoise", "Face Recovery"] }
        ]
    }

    function test_faceRecoveryOnReload(data) {
        if (data.other) {
            // The first image found no face; the second has no count yet.
            report({ "faceCount": 0 })
            controls.setCurrentIndex(1)
            engine.inputImage = { "uid": "b.jpg" }
        } else {
            report(data.report)
        }
        makeStack(["Denoise", "Face Recovery"])
        controls.markInitialFiltersApplied()
        verify(st().loadNewFiltersIntoEdits(false))
        compare(controls.filterOrder, data.order)
        verify(settingsOf("Face Recovery"), "its settings stay")
    }

    // The record is the current image's: a switch empties it, reports of
    // another image never reach it, and a report keeps the keys it lacks.
    function test_record() {
        report({ "faceCount": 3, "salientRatio": 0.4, "currentStep": "params" })
        report({ "currentStep": "faces" })
        compare(panel.problems, { "faceCount": 3, "salientRatio": 0.4, "currentStep": "faces" })
        compare(panel.faceCount, 3)
        engine.autoProblemsUpdated("other.jpg", { "faceCount": 9 })
        compare(panel.faceCount, 3)

        controls.setCurrentIndex(1)
        compare(panel.faceCount, -1)
        compare(panel.problems, {})
        engine.inputImage = { "uid": "b.jpg" }
        engine.autoProblemsUpdated("a.jpg", { "faceCount": 2 })
        compare(panel.faceCount, -1, "a late report of the previous image")
        report({ "currentStep": "init" })
        compare(panel.faceCount, -1, "-1 until the new report carries it")
        report({ "faceCount": 1 })
        compare(panel.faceCount, 1)
    }

    function test_readyToAddFilters_data() {
        return [
            { tag: "in None", mode: RightPanel.EditMode.None, loaded: true },
            { tag: "in Crop", mode: RightPanel.EditMode.Crop, loaded: false }
        ]
    }

    function test_readyToAddFilters(data) {
        panel.imageData = { "canOpenInRAWPipeline": false }
        // Vureruviz asked for before its analysis finished.
        controls.applyAutopilotToImage(controls.currentImage, false)
        verify(controls.currentControls.applyAutopilotOnceCalculated)
        proposals(["Denoise"])
        panel.toggleMode(data.mode)
        panel.readyToAddFilters()
        compare(controls.filterOrder, data.loaded ? ["Denoise"] : [])
        compare(controls.currentControls.applyAutopilotOnceCalculated, !data.loaded)
    }

    // ---- Presets ------------------------------------------------------------

    function test_unreadablePreset_data() {
        return [
            { tag: "empty file", text: "" },
            { tag: "empty object", text: "{}" },
            { tag: "order as text", text: "{\"version\": 1, \"filterOrder\": \"Denoise\", \"controls\": {}}" },
            { tag: "no controls", text: "{\"version\": 1, \"filterOrder\": [\"Denoise\"]}" }
        ]
    }

    function test_unreadablePreset(data) {
        verify(testFiles.write("presets/broken.json", data.text)) // qmllint disable unqualified
        makeStack(["Denoise", "Sharpen"])
        const before = controls.currentControls
        st().loadPreset("broken")
        compare(toaster.toasts.length, 1) // qmllint disable unqualified
        compare(toaster.toasts[0].title, "Could not apply preset") // qmllint disable unqualified
        compare(toaster.toasts[0].message, "The preset could not be read.") // qmllint disable unqualified
        compare(toaster.toasts[0].type, Toaster.Type.Warn) // qmllint disable unqualified
        compare(controls.filterOrder, ["Denoise", "Sharpen"])
        compare(controls.currentControls, before)
        compare(presetSpy.count, 0)
    }

    function test_preset() {
        makeStack(["Denoise", "Enhance", "Sharpen"])
        const stored = { "version": 1, "name": "Mine", "filterOrder": controls.filterOrder,
                         "controls": controls.currentControls }
        verify(presetsManager.savePreset(stored)) // qmllint disable unqualified
        controls.setCurrentIndex(1)
        st().loadPreset("Mine")
        compare(controls.filterOrder, ["Denoise", "Enhance", "Sharpen"])
        compare(lockedNames(), ["Denoise"])
        compare(presetSpy.count, 1)
        compare(toaster.toasts.length, 0) // qmllint disable unqualified
    }

    // ---- Making a filter current ------------------------------------------

    function test_setCurrentFilter_data() {
        const M = RightPanel.EditMode
        return [
            { tag: "disabled Denoise is enabled", name: "Denoise", enabled: true, mode: M.None },
            { tag: "disabled healing stays disabled", name: "GAN Removal", enabled: false, mode: M.GanRemoval, current: "" },
            { tag: "disabled focus stays disabled", name: "Vozid Udizi", enabled: false, mode: M.SuperFocus,
              model: "SuperFocusV2" },
            { tag: "Remove opens its card", name: "Inpaint", enabled: true, mode: M.Inpaint }
        ]
    }

    function test_setCurrentFilter(data) {
        makeStack([data.name])
        controls.setModel(data.name, "SomethingElse")
        controls.setParam(data.name, "enabled", false)
        st().setCurrentFilter(data.name)
        compare(settingsOf(data.name).enabled, data.enabled)
        compare(panel.editMode, data.mode)
        compare(panel.currentFilterName, data.current ?? data.name)
        compare(controls.currentCategory, data.name)
        if (data.model)
            compare(settingsOf(data.name).model, data.model)
        compare(engine.masks.length, 1, "the selection of the current category is asked for")
    }

    function test_brisaCurrentAlwaysDisabled() {
        makeStack(["Brisa"])
        controls.setParam("Brisa", "category", "Enhance")
        controls.setParam("Brisa", "enabled", true)
        st().setCurrentFilter("Brisa")
        compare(settingsOf("Brisa").enabled, false)
        verify(brisaProgressDialogLoader.active) // qmllint disable unqualified
    }

    // ---- Edit modes ---------------------------------------------------------

    function test_facesBeforeDetection_data() {
        const M = RightPanel.EditMode
        return [
            { tag: "from None, not detected", from: M.None, faces: -1, mode: M.None, detect: 1, hidden: 0 },
            { tag: "from Crop, not detected", from: M.Crop, faces: -1, mode: M.None, detect: 1, hidden: 1 },
            { tag: "no face still opens", from: M.None, faces: 0, mode: M.Faces, detect: 0, hidden: 1 }
        ]
    }

    function test_facesBeforeDetection(data) {
        const picker = createTemporaryObject(pickerComponent, test)
        priv().enhancementsPanel = picker
        if (data.faces >= 0)
            report({ "faceCount": data.faces })
        panel.toggleMode(data.from)
        picker.hidden = 0
        panel.toggleMode(RightPanel.EditMode.Faces)
        compare(faceDetectionSpy.count, data.detect)
        compare(panel.editMode, data.mode)
        compare(picker.hidden, data.hidden)
    }

    // Leaving Remove without a removal: the mode is set before the filter
    // is removed, so the close inside the removal finds it switched.
    function test_leaveRemoveUnpainted() {
        const card = createTemporaryObject(inpaintCardComponent, test)
        priv().inpaintControls = card
        makeStack(["Denoise"])
        panel.addInpaintFilter()
        compare(panel.editMode, RightPanel.EditMode.Inpaint)
        compare(card.filterName, "Inpaint")
        test.events = []
        panel.toggleMode(RightPanel.EditMode.None)
        compare(test.events, ["mode 0", "order Denoise"])
        verify(!settingsOf("Inpaint"))
        compare(panel.currentFilterName, "")
    }

    function test_leaveRemovePainted() {
        const card = createTemporaryObject(inpaintCardComponent, test)
        priv().inpaintControls = card
        makeStack(["Denoise"])
        panel.addInpaintFilter()
        card.erase()
        panel.toggleMode(RightPanel.EditMode.None)
        compare(controls.filterOrder, ["Denoise", "Inpaint"])
        compare(panel.editMode, RightPanel.EditMode.None)
        compare(panel.currentFilterName, "")
    }

    function test_cancelRemove() {
        const card = createTemporaryObject(inpaintCardComponent, test)
        priv().inpaintControls = card
        panel.addInpaintFilter()
        test.events = []
        panel.cancelEdits()
        compare(panelCalls.log, ["remove card cancel"]) // qmllint disable unqualified
        compare(test.events, ["mode 0", "order "])
    }

    // Closing a never-rendered focus filter while its first render runs: the
    // dialog closes first, the render stops, the filter goes once.
    function test_closeFocusWhileRendering() {
        const card = createTemporaryObject(focusCardComponent, test)
        priv().superFocusControls = card
        makeStack(["Denoise"])
        panel.addSuperFocusFilter()
        compare(panel.editMode, RightPanel.EditMode.SuperFocus)
        compare(card.filterName, "Vozid Udizi")
        compare(settingsOf("Vozid Udizi").model, "SuperFocusV2")
        superFocusProgressDialogLoader.active = true // qmllint disable unqualified
        panelCalls.clear() // qmllint disable unqualified
        test.events = []
        panel.closeRefineMode()
        compare(controls.filterOrder, ["Denoise"])
        verify(!settingsOf("Vozid Udizi"))
        compare(panelCalls.log.slice(0, 3), ["render dialog false", "cancel render", "focus card cancel"]) // qmllint disable unqualified
        compare(panelCalls.log.filter(e => e === "cancel render").length, 1) // qmllint disable unqualified
        compare(test.events.filter(e => e.startsWith("order")).length, 1, "removed once")
        compare(panel.editMode, RightPanel.EditMode.None)
    }

    function test_cancelFocusRender() {
        const card = createTemporaryObject(focusCardComponent, test)
        priv().superFocusControls = card
        panel.addSuperFocusFilter()
        superFocusProgressDialogLoader.active = true // qmllint disable unqualified
        panelCalls.clear() // qmllint disable unqualified
        panel.cancelEdits(false)
        compare(panelCalls.log, ["dialog asks to cancel"]) // qmllint disable unqualified
        verify(superFocusProgressDialogLoader.active) // qmllint disable unqualified
        panel.cancelEdits(false)
        compare(panelCalls.log, ["dialog asks to cancel", "cancel render", "render dialog false"]) // qmllint disable unqualified
        compare(panel.editMode, RightPanel.EditMode.SuperFocus)
        verify(settingsOf("Vozid Udizi"), "the filter stays")
    }

    function test_focusEntriesCount() {
        panel.toggleMode(RightPanel.EditMode.SuperFocus)
        panel.toggleMode(RightPanel.EditMode.SuperFocusSelection)
        panel.toggleMode(RightPanel.EditMode.SuperFocus)
        compare(panel.numOfSuperFocusEntered, 2)
    }

    function test_cancelOutsideTheEnumeration() {
        priv().editMode = 42
        panel.cancelEdits()
        compare(panel.editMode, RightPanel.EditMode.None)
    }

    function test_derivedFlags() {
        makeStack(["Denoise"])
        panel.toggleMode(RightPanel.EditMode.Crop)
        verify(panel.cardOpen && panel.shouldShowCrop && !panel.saveButtonActive, "crop")
        panel.toggleMode(RightPanel.EditMode.Subject)
        verify(panel.shouldShowSubject && !panel.shouldShowCrop, "subject")
        report({ "faceCount": 2 })
        panel.toggleMode(RightPanel.EditMode.Faces)
        verify(panel.shouldShowFaces, "faces")
        panel.manualHideFaces = true
        verify(!panel.shouldShowFaces, "hidden faces")
        panel.toggleMode(RightPanel.EditMode.None)
        verify(!panel.saveButtonActive && !panel.cardOpen, "a new image is analysed")
        controls.setAutoPilotStatus(TImageSettings.On)
        verify(panel.saveButtonActive, "none")
    }

    // The overlay's strokes: an "All" selection is drawn as a whole-image
    // fill, but a repair mode draws its own strokes only, and no model mask,
    // so the photograph stays visible before the first stroke.
    function test_strokesDrawnOverTheImage_data() {
        return [
            { tag: "selection", filter: "Denoise", mode: RightPanel.EditMode.Subject, shown: ["fill", "add"],
              model: "All" },
            { tag: "dust", filter: "Dust Removal", mode: RightPanel.EditMode.DustRemoval, shown: ["add"], model: "None" },
            { tag: "spot healing", filter: "GAN Removal", mode: RightPanel.EditMode.GanRemoval, shown: ["add"],
              model: "None" },
            { tag: "remove", filter: "Inpaint", mode: RightPanel.EditMode.Inpaint, shown: ["add"], model: "None" }
        ]
    }

    function test_strokesDrawnOverTheImage(data) {
        makeStack([data.filter])
        controls.setActiveCategory(data.filter)
        controls.setSubjectSettings(data.filter, { "model": "All", "strokes": [{ "mode": "add" }] })
        controls.currentDustStrokes = [{ "mode": "add" }]
        controls.currentHealStrokes = [{ "mode": "add" }]
        controls.currentInpaintStrokes = [{ "mode": "add" }]
        priv().editMode = data.mode
        compare(panel.subjectModel, data.model)
        compare(panel.subjectStrokes.map(stroke => stroke.mode), data.shown)
    }

    // ---- Hover previews -----------------------------------------------------

    function test_hoverAsksForMissingMasks_data() {
        return [
            { tag: "missing model", model: "Sky", hashes: { "Subject": "h1" }, asked: 1 },
            { tag: "model at hand", model: "Subject", hashes: { "Subject": "h1" }, asked: 0 },
            { tag: "no mask result", model: "Sky", hashes: undefined, asked: 1 },
            { tag: "All never", model: "All", hashes: {}, asked: 0 }
        ]
    }

    function test_hoverAsksForMissingMasks(data) {
        panel.maskTextures = data.hashes === undefined ? {} : { "uid": "a.jpg", "maskHashes": data.hashes }
        makeStack(["Denoise"])
        controls.setSubjectSettings("Denoise", { "model": data.model, "strokes": [] })
        st().toggleHoverPreview(RightPanel.EditMode.Subject, "Denoise")
        compare(engine.masks.length, data.asked)
        verify(panel.shouldShowSubject)
        compare(panel.subjectModel, data.model)
        compare(controls.currentCategory, "Denoise")
    }

    function test_hoverEndsWithoutModel() {
        makeStack(["Denoise", "Sharpen"])
        st().setCurrentFilter("Sharpen")
        st().setSubjectHoverPreview("Sky", [])
        verify(panel.shouldShowSubject)
        st().setSubjectHoverPreview("", [])
        verify(!panel.shouldShowSubject)
        compare(controls.currentCategory, "Sharpen")
    }

    // ---- The picker and the filter context --------------------------------

    function test_picker() {
        const picker = createTemporaryObject(pickerComponent, test)
        priv().enhancementsPanel = picker
        makeStack(["Denoise"])
        st().setCurrentFilter("Denoise")
        panel.toggleEnhancementsPanel()
        verify(panel.enhancementsPanelOpen)
        compare(panel.currentFilterName, "", "showing the picker closes the current filter")
        panel.toggleEnhancementsPanel()
        verify(!panel.enhancementsPanelOpen)
        panel.toggleMode(RightPanel.EditMode.Crop)
        panel.focusFirstItem()
        verify(!panel.enhancementsPanelOpen, "nothing while a card is open")
        panel.toggleMode(RightPanel.EditMode.None)

        // Vureruviz's proposal leaves the picker open while Shift is held.
        panel.shiftHeld = true
        proposals(["Denoise"])
        panel.clearAndAddAutopilotFilters()
        verify(panel.enhancementsPanelOpen)
        panel.shiftHeld = false
        panel.clearAndAddAutopilotFilters()
        verify(!panel.enhancementsPanelOpen)
    }

    function test_filterContext() {
        makeStack(["Denoise"])
        controls.setAutopilotSettings({ "Denoise": { "enabled": true } })
        const context = panel.filterContext
        compare(context.filterName, "")
        compare(context.currentControls, {})
        compare(context.category, "")
        compare(context.autoControls, {})
        context.filterName = "Denoise"
        compare(context.category, "Denoise")
        compare(context.model, settingsOf("Denoise").model)
        compare(context.autoControls.enabled, true)
        controls.removeFilterControl("Denoise")
        compare(context.currentControls, {})
        compare(context.model, "")
    }

    // ---- One notification per added filter --------------------------------

    function test_addFilterNotifiesOnce_data() {
        return [
            { tag: "Denoise with a proposal", add: "Denoise" },
            { tag: "Enhance locks the filters before it", add: "Enhance" },
            { tag: "Sharpen with its selection", add: "Sharpen" },
            { tag: "Dust Removal, disabled", add: "Dust Removal" },
            { tag: "Brisa with its model", add: "Brisa" }
        ]
    }

    // The new filter's writes reach the stack as one change of the controls
    // map, before one change of the order, and the rebuild that follows the
    // order sees the finished settings.
    function test_addFilterNotifiesOnce(data) {
        makeStack(["RAW", "Denoise", "Sharpen"])
        proposals(["Denoise", "Sharpen", "Enhance"])
        const seen = []
        let builtFrom = null
        controls.currentControlsChanged.connect(() => seen.push("controls"))
        controls.filterOrderChanged.connect(() => {
            seen.push("order")
            builtFrom = JSON.stringify(test.controls.currentControls)
        })
        const name = st().addFilterToHistory(data.add)
        compare(seen, ["controls", "order"])
        compare(builtFrom, JSON.stringify(controls.currentControls))
        verify(settingsOf(name), "the new filter has settings")
        verify(controls.filterOrder.indexOf(name) >= 0)
        compare(st().currentFilter, name)
    }

    // Every other operation that writes a group of filters: the stack sees
    // one change of the controls map, then one of the order, built from the
    // finished settings.
    function test_stackWritesNotifyOnce_data() {
        return [
            { tag: "duplicating", stack: ["RAW", "Denoise", "Sharpen"],
              run: () => test.st().duplicateFilter(1), order: ["RAW", "Denoise", "Sharpen", "Denoise2"] },
            { tag: "Vureruviz's proposal", stack: ["Denoise"],
              run: () => test.panel.clearAndAddAutopilotFilters(), order: ["Denoise2", "Sharpen", "Enhance"] },
            { tag: "a stored stack, RAW put first", stack: ["Sharpen", "Enhance"], raw: true, applied: true,
              run: () => test.st().loadNewFiltersIntoEdits(false), order: ["RAW", "Sharpen", "Enhance"] },
            { tag: "an image without a stack takes the proposal", stack: [], recommend: true,
              run: () => test.st().loadNewFiltersIntoEdits(false), order: ["Denoise", "Sharpen", "Enhance"] },
            { tag: "a preset", stack: [], preset: ["Denoise", "Enhance", "Sharpen"],
              run: () => test.st().loadPreset("Batched"), order: ["Denoise", "Enhance", "Sharpen"] }
        ]
    }

    function test_stackWritesNotifyOnce(data) {
        if (data.preset) {
            makeStack(data.preset)
            const stored = { "version": 1, "name": "Batched", "filterOrder": controls.filterOrder,
                             "controls": controls.currentControls }
            verify(presetsManager.savePreset(stored)) // qmllint disable unqualified
            controls.setCurrentIndex(1)
        }
        panel.imageData = { "canOpenInRAWPipeline": data.raw === true }
        engine.recommendFilters = data.recommend === true
        proposals(["Denoise", "Sharpen", "Enhance"])
        makeStack(data.stack)
        if (data.applied)
            controls.markInitialFiltersApplied()
        const seen = []
        let builtFrom = null
        controls.currentControlsChanged.connect(() => seen.push("controls"))
        controls.filterOrderChanged.connect(() => {
            seen.push("order")
            builtFrom = JSON.stringify(test.controls.currentControls)
        })
        data.run()
        compare(controls.filterOrder, data.order)
        compare(seen, ["controls", "order"])
        compare(builtFrom, JSON.stringify(controls.currentControls))
    }

    // ---- Display list -------------------------------------------------------

    function test_displayList() {
        makeStack(["RAW", "Denoise", "Enhance"])
        compare(priv().lastFlattenFilter, "Enhance")
        compare(priv().lastFlattenIndex, 0)
        priv().showHistory = true
        requestSpy.clear()
        controls.setFilterOrder(controls.filterOrder)
        compare(requestSpy.count, 1)
        verify(priv().showHistory, "an unchanged order leaves the list alone")
        controls.setFilterOrder(["Denoise", "Enhance"])
        verify(!priv().showHistory)
        compare(priv().lastFlattenFilter, "Enhance")
        compare(priv().lastFlattenIndex, 0)
    }

    // ---- The crop card ------------------------------------------------------

    function test_cropCard_data() {
        return [
            { tag: "apply unchanged", rotation: 0, apply: true, expected: ["mode 0"] },
            { tag: "apply turned", rotation: 0.25, apply: true, expected: ["applied", "mode 0"] },
            { tag: "cancel", rotation: 0.25, apply: false, expected: ["canceled 0", "mode 0"] }
        ]
    }

    function test_cropCard(data) {
        panel.toggleMode(RightPanel.EditMode.Crop)
        const card = findChild(panel, "cropControls")
        verify(card, "the crop card is hosted")
        verify(card.actionsEnabled && panel.shouldShowCrop)
        compare(card.cropMode, CropControls.CropMode.AspectRatio)
        compare(card.width, panel.width - 24)
        compare(panel.cropMode, CropControls.CropMode.AspectRatio)

        panel.currentRotation = data.rotation
        events = []
        panel.cropApplied.connect(() => test.events.push("applied"))
        panel.cropCanceled.connect((rect, rotation, ratio) => test.events.push("canceled " + rotation))
        if (data.apply)
            card.cropApplied()
        else
            card.cropCanceled(Qt.rect(0, 0, 1, 1), 0, Qt.size(1, 1))
        compare(events, data.expected)
        verify(!card.actionsEnabled && !panel.shouldShowCrop)
    }

    function test_cropCardForwards() {
        const calls = []
        panel.resetCrop.connect(() => calls.push("reset"))
        panel.setCropRatio.connect(ratio => calls.push("ratio " + ratio.width + "x" + ratio.height))
        panel.setRotation.connect(rotation => calls.push("rotation " + rotation))
        panel.flipCropRatio.connect(() => calls.push("flip"))
        panel.toggleMode(RightPanel.EditMode.Crop)
        const card = findChild(panel, "cropControls")
        card.resetCrop()
        card.setCropRatio(Qt.size(3, 2))
        card.setRotation(0.5)
        card.flipCropRatio()
        compare(calls, ["reset", "ratio 3x2", "rotation 0.5", "flip"])
    }
}
