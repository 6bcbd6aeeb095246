import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The long-render dialogs on the real session controller: what each button
// writes and in which order, when a result closes a dialog, what stopping
// and dismissing put back, the limits of the cloud, and the frame's texts,
// bar and estimate with a clock of the test's own.
TestCase {
    id: test
    name: "RenderDialogs"
    visible: true
    when: windowShown
    width: 900
    height: 900

    readonly property var settings: mainSettings // qmllint disable unqualified
    readonly property var tracker: eventTracker // qmllint disable unqualified
    readonly property var cloud: tCloud // qmllint disable unqualified
    readonly property var files: fileUtils // qmllint disable unqualified
    readonly property var account: tAuth // qmllint disable unqualified
    property var controls: null
    // What the controller was asked, one "key=value" per change of the filter.
    property var writes: []
    property var removed: []
    property var resets: []
    property real clock: 1000000

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    // The engine's result and the dialog's loader.
    QtObject {
        id: fakeEngine
        property var procResult: ({})
        signal saveNetworkRequestId(string filter, string requestId)
    }

    QtObject {
        id: loader
        property bool active: true
    }

    // The Upscale filter's stack entry.
    QtObject {
        id: entry
        property bool isExpanded: false
        property int toggled: 0
        function toggleExpansion() {
            toggled += 1
        }
    }

    // The Vozid udizi card.
    QtObject {
        id: fakeCard
        property int cancelled: 0
        function cancelRender() {
            cancelled += 1
        }
    }

    Component {
        id: standardMaxComponent
        StandardMaxProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Upscale"
            currentSource: "/photos/a.jpg"
            delegate: entry
            previousModelSelection: "Standard V2"
            hostLoader: loader
            engine: fakeEngine
            now: () => test.clock
        }
    }

    Component {
        id: brisaComponent
        BrisaProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Brisa"
            currentSource: "/photos/a.jpg"
            originalSize: Qt.size(8000, 6000)
            currentCropRect: Qt.rect(0, 0, 1, 1)
            hostLoader: loader
            engine: fakeEngine
            now: () => test.clock
        }
    }

    Component {
        id: dustComponent
        DustScratchProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Dust Removal"
            currentSource: "/photos/a.jpg"
            hostLoader: loader
            engine: fakeEngine
            now: () => test.clock
        }
    }

    Component {
        id: focusComponent
        SuperFocusProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            hostLoader: loader
            engine: fakeEngine
            card: fakeCard
            now: () => test.clock
        }
    }

    // The dialog as the window hosts it: bound to the engine's report.
    property real engineProgress: 0
    property string engineStatus: ""
    property string engineStep: ""

    Component {
        id: hostedFocusComponent
        SuperFocusProgressDialog {
            progress: test.engineProgress
            status: test.engineStatus
            finishedFilter: test.engineStep
            hostLoader: loader
            engine: fakeEngine
            card: fakeCard
            now: () => test.clock
        }
    }

    function init() {
        settings.allowCloud = true
        settings.standardMaxRenderOption = ""
        account.features = {}
        cloud.estimatedSeconds = 0
        files.sizes = {}
        tracker.events = []
        loader.active = true
        entry.isExpanded = false
        entry.toggled = 0
        fakeCard.cancelled = 0
        fakeEngine.procResult = {}
        clock = 1000000
        writes = []
        removed = []
        resets = []
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["/photos/a.jpg"])
        controls.setCurrentIndex(0)
    }

    function addFilter(name, category, model, params) {
        controls.initializeFilter(name, category)
        if (model)
            controls.setModel(name, model)
        controls.setParams(name, params ?? {})
        controls.setFilterOrder(controls.filterOrder.concat([name]))
    }

    // Records every later change of the named filter as "key=value".
    function record(name) {
        let before = JSON.parse(JSON.stringify(controls.currentControls[name] ?? {}))
        controls.currentControlsChanged.connect(() => {
            const after = JSON.parse(JSON.stringify(controls.currentControls[name] ?? {}))
            for (const key of ["category", "model", "enabled"])
                if (JSON.stringify(before[key]) !== JSON.stringify(after[key]))
                    writes = writes.concat([key + "=" + after[key]])
            const p = before.params ?? {}
            const q = after.params ?? {}
            for (const key in q)
                if (JSON.stringify(p[key]) !== JSON.stringify(q[key]))
                    writes = writes.concat([key + "=" + JSON.stringify(q[key])])
            before = after
        })
    }

    function make(component, extra) {
        const values = { "controls": controls }
        for (const key in extra || {})
            values[key] = extra[key]
        const dialog = createTemporaryObject(component, test, values)
        verify(dialog)
        dialog.removeFilter?.connect(name => removed = removed.concat([name]))
        dialog.resetModel?.connect(model => resets = resets.concat([model]))
        return dialog
    }

    function child(item, objectName) {
        const found = findChild(item, objectName)
        verify(found, objectName)
        return found
    }

    function click(item, objectName) {
        const button = child(item, objectName)
        verify(button.visible && button.enabled, objectName + " clickable")
        button.clicked()
    }

    function result(count) {
        fakeEngine.procResult = { "changesCount": count }
    }

    // ---- Commits --------------------------------------------------------------------

    function test_commits_data() {
        return [
            { tag: "Dudiradi ZER cloud", dialog: "standardMax", button: "cloudButton",
              writes: ["category=Cloud", "process_id=\"\"", "hasRendered=true", "lastRenderOption=\"cloud\"",
                       "enabled=true"], event: "Dudiradi Zer" },
            { tag: "Dudiradi ZER local", dialog: "standardMax", button: "localButton",
              writes: ["hasRendered=true", "lastRenderOption=\"local\"", "enabled=true"] },
            { tag: "Brisa cloud", dialog: "brisa", button: "cloudButton",
              writes: ["category=Cloud", "process_id=\"\"", "hasRendered=true", "enabled=true", "model=Brisa",
                       "hasRenderedScale=1.5"], event: "Brisa" },
            { tag: "Brisa local", dialog: "brisa", button: "localButton",
              writes: ["hasRendered=true", "hasRenderedScale=1.5", "enabled=true"] },
            { tag: "dust cloud", dialog: "dust", button: "cloudButton", model: "dswn",
              writes: ["category=Cloud", "process_id=\"\"", "hasRendered=true", "enabled=true",
                       "model=DustScratch"], event: "Dust Removal" },
            { tag: "dust local", dialog: "dust", button: "localButton", model: "DustScratch",
              writes: ["model=dswn", "hasRendered=true", "enabled=true"] }
        ]
    }

    function test_commits(data) {
        let dialog
        if (data.dialog === "standardMax") {
            addFilter("Upscale", "Enhance", "StandardMax", { "enabled": false, "hasRendered": false })
            controls.setParam("Upscale", "enabled", false)
            record("Upscale")
            dialog = make(standardMaxComponent)
        } else if (data.dialog === "brisa") {
            addFilter("Brisa", "Enhance", "irwn", { "hasRendered": false, "scale": 1.5, "mode": "scale" })
            controls.setParam("Brisa", "enabled", false)
            record("Brisa")
            dialog = make(brisaComponent, { "imageSize": Qt.size(8000, 6000) })
        } else {
            addFilter("Dust Removal", "Dust Removal", data.model, { "hasRendered": false, "process_id": "earlier" })
            controls.setParam("Dust Removal", "enabled", false)
            record("Dust Removal")
            dialog = make(dustComponent)
        }
        compare(dialog.pane, 0, "opens on the choice")
        writes = []
        click(dialog, data.button)
        compare(writes, data.writes)
        compare(dialog.pane, 1, "the progress shows")
        compare(tracker.events.length, data.event ? 1 : 0)
        if (data.event) {
            compare(tracker.events[0].name, "Cloud Render")
            compare(tracker.events[0].properties.model, data.event)
        }
        if (data.dialog !== "standardMax")
            compare(dialog.renderId, controls.currentControls.changesCount)
    }

    // "Always use my selection" is written only while checked.
    function test_rememberedChoice_data() {
        return [
            { tag: "cloud, checked", button: "cloudButton", checked: true, option: "cloud" },
            { tag: "local, checked", button: "localButton", checked: true, option: "local" },
            { tag: "cloud, unchecked", button: "cloudButton", checked: false, option: "" },
            { tag: "local, unchecked", button: "localButton", checked: false, option: "" }
        ]
    }

    function test_rememberedChoice(data) {
        addFilter("Upscale", "Enhance", "StandardMax", {})
        const dialog = make(standardMaxComponent)
        child(dialog, "saveSelection").checked = data.checked
        click(dialog, data.button)
        compare(settings.standardMaxRenderOption, data.option)
    }

    // ---- Closing -------------------------------------------------------------------------

    function test_renderIdClosing_data() {
        return [
            { tag: "Brisa", component: brisaComponent, name: "Brisa", category: "Enhance", model: "irwn" },
            { tag: "dust", component: dustComponent, name: "Dust Removal", category: "Dust Removal", model: "" }
        ]
    }

    function test_renderIdClosing(data) {
        addFilter(data.name, data.category, data.model, { "hasRendered": false, "scale": 1, "mode": "scale" })
        const dialog = make(data.component, { "imageSize": Qt.size(100, 100) })
        result(controls.currentControls.changesCount)
        verify(loader.active, "a result before the commit leaves it open")
        click(dialog, "localButton")
        const id = dialog.renderId
        verify(id > 0)
        result(id - 1)
        verify(loader.active, "another count leaves it open")
        dialog.askToCancel()
        result(id + 1)
        verify(loader.active)
        result(id)
        verify(!loader.active, "its own result closes it, also while confirming")
    }

    // A cloud render's request id is written one step after the commit;
    // the render's request then carries that count, and its result closes
    // the dialog too. A local render takes no such step.
    function test_cloudRequestIdClosing_data() {
        return [
            { tag: "Brisa in the cloud", component: brisaComponent, name: "Brisa", category: "Enhance", model: "irwn",
              button: "cloudButton", closes: true },
            { tag: "dust in the cloud", component: dustComponent, name: "Dust Removal", category: "Dust Removal",
              model: "", button: "cloudButton", closes: true },
            { tag: "dust on this computer", component: dustComponent, name: "Dust Removal", category: "Dust Removal",
              model: "", button: "localButton", closes: false }
        ]
    }

    function test_cloudRequestIdClosing(data) {
        addFilter(data.name, data.category, data.model, { "hasRendered": false, "scale": 1, "mode": "scale" })
        const dialog = make(data.component, { "imageSize": Qt.size(100, 100) })
        click(dialog, data.button)
        const id = dialog.renderId
        verify(id > 0)
        // The window stores the id the engine reports.
        controls.saveNetworkRequestId(data.name, "job-1")
        fakeEngine.saveNetworkRequestId(data.name, "job-1")
        compare(controls.currentControls.changesCount, id + 1)
        result(id + 1)
        compare(!loader.active, data.closes)
        if (data.closes)
            return
        result(id)
        verify(!loader.active, "its own result still closes it")
    }

    function test_standardMaxClosing() {
        addFilter("Upscale", "Enhance", "StandardMax", {})
        const dialog = make(standardMaxComponent)
        result(1)
        verify(loader.active, "no result closes the choice")
        click(dialog, "cloudButton")
        dialog.askToCancel()
        result(2)
        verify(loader.active, "nor the confirmation")
        click(dialog, "continueButton")
        result(3)
        verify(!loader.active, "any later result closes it")
    }

    // Stop and the ways back put the earlier model back, never on a cloud
    // category.
    function test_standardMaxRevert_data() {
        return [
            { tag: "stop after a cloud commit", commit: "cloudButton", how: "stop", prev: false,
              writes: ["hasRendered=false", "enabled=false", "category=Enhance"], expanded: true, toggled: 0 },
            { tag: "stop after a cloud commit, rendered before", commit: "cloudButton", how: "stop", prev: true,
              writes: ["enabled=false", "category=Enhance"], expanded: true, toggled: 0 },
            { tag: "stop after a local commit", commit: "localButton", how: "stop", prev: false,
              writes: ["hasRendered=false", "enabled=false"], expanded: true, toggled: 0 },
            { tag: "dismiss", how: "dismiss", writes: ["enabled=false"], expanded: true, toggled: 0 },
            { tag: "dismiss from the confirmation of a cloud render", commit: "cloudButton", how: "confirmClose",
              writes: ["category=Enhance", "enabled=false"], expanded: true, toggled: 0 },
            { tag: "another model", how: "otherModel", writes: [], expanded: false, toggled: 1 },
            { tag: "another model on a cloud filter", how: "otherModel", cloud: true,
              writes: ["category=Enhance"], expanded: false, toggled: 1 }
        ]
    }

    function test_standardMaxRevert(data) {
        addFilter("Upscale", "Enhance", "StandardMax", { "hasRendered": data.prev === true })
        controls.setParam("Upscale", "enabled", true)
        if (data.cloud)
            controls.setParam("Upscale", "category", "Cloud")
        record("Upscale")
        const dialog = make(standardMaxComponent, { "prevHasRendered": data.prev === true })
        if (data.commit)
            click(dialog, data.commit)
        writes = []
        if (data.how === "stop") {
            click(dialog, "cancelButton")
            click(dialog, "stopButton")
        } else if (data.how === "confirmClose") {
            click(dialog, "headerClose")
            compare(dialog.pane, 2, "the close button on the progress asks first")
            click(dialog, "headerClose")
        } else if (data.how === "dismiss") {
            click(dialog, "headerClose")
        } else {
            click(dialog, "otherModelButton")
        }
        compare(writes, data.writes)
        compare(resets, ["Standard V2"])
        compare(entry.isExpanded, data.expanded)
        compare(entry.toggled, data.toggled)
        verify(!loader.active)
        verify(controls.currentControls.Upscale.category !== "Cloud")
        compare(controls.currentControls.Upscale.params.hasRendered === true,
                data.how === "stop" ? data.prev === true : !!data.commit || data.prev === true)
    }

    function test_standardMaxLimits_data() {
        return [
            { tag: "exactly 24,000,000", size: Qt.size(6000, 4000), cloud: false },
            { tag: "just under", size: Qt.size(5999, 4000), cloud: true }
        ]
    }

    function test_standardMaxLimits(data) {
        addFilter("Upscale", "Enhance", "StandardMax", {})
        const dialog = make(standardMaxComponent, { "imageSize": data.size })
        compare(child(dialog, "cloudButton").enabled, data.cloud)
        compare(child(dialog, "saveSelection").visible, data.cloud)
        compare(child(dialog, "otherModelButton").visible, data.cloud)
        compare(child(dialog, "sizeWarning").visible, !data.cloud)
        verify(!child(dialog, "localWarning").visible, "local rendering is available here")
        verify(child(dialog, "localButton").enabled)
    }

    // ---- Brisa -------------------------------------------------------------------------------

    function test_brisaCloudLimit_data() {
        return [
            { tag: "1.5x", scale: 1.5, cloud: true },
            { tag: "2x", scale: 2, cloud: false }
        ]
    }

    function test_brisaCloudLimit(data) {
        addFilter("Brisa", "Enhance", "irwn", { "scale": data.scale, "mode": "scale" })
        const dialog = make(brisaComponent, { "imageSize": Qt.size(8000, 6000) })
        compare(dialog.canCloudRender, data.cloud)
        compare(child(dialog, "cloudButton").enabled, data.cloud)
        compare(child(dialog, "sizeWarning").visible, !data.cloud)
    }

    function test_brisaScale() {
        addFilter("Brisa", "Enhance", "irwn", { "scale": 1, "mode": "scale" })
        const dialog = make(brisaComponent, { "imageSize": Qt.size(8000, 6000) })
        compare(dialog.maxScale, 4)
        const grid = child(dialog, "scaleGrid")
        compare(grid.selectedItem, 0)
        grid.selectedItem = 1
        compare(controls.currentControls.Brisa.params.scale, 2)
        compare(controls.currentControls.Brisa.params.width, 16000)
        click(dialog, "maxButton")
        compare(controls.currentControls.Brisa.params.scale, 4)
        compare(grid.selectedItem, 2, "Max selects the 4x cell")
        child(dialog, "scaleBox").value = 9
        compare(controls.currentControls.Brisa.params.scale, 4, "held to the limit")
    }

    function test_brisaRerenderWarning_data() {
        return [
            { tag: "first at 2x, now 4x", first: 2, warns: true },
            { tag: "first at 4x", first: 4, warns: false },
            { tag: "never rendered", first: 0, warns: false }
        ]
    }

    function test_brisaRerenderWarning(data) {
        addFilter("Brisa", "Enhance", "irwn", { "scale": data.first || 1, "mode": "scale",
                                                 "hasRenderedScale": data.first, "hasRendered": data.first > 0 })
        const dialog = make(brisaComponent, { "imageSize": Qt.size(1000, 1000) })
        verify(!child(dialog, "rerenderWarning").visible)
        child(dialog, "scaleGrid").selectedItem = 2
        compare(controls.currentControls.Brisa.params.scale, 4)
        compare(child(dialog, "rerenderWarning").visible, data.warns)
        compare(child(dialog, "heading").text, data.first > 0 ? "Reprocess your image"
                                                             : "Process your image to continue")
    }

    function test_brisaRevert_data() {
        return [
            { tag: "rendered: dismissed", rendered: true, how: "dismiss" },
            { tag: "rendered: stopped", rendered: true, how: "stop" },
            { tag: "never rendered: dismissed", rendered: false, how: "dismiss" },
            { tag: "never rendered: stopped", rendered: false, how: "stop" }
        ]
    }

    function test_brisaRevert(data) {
        addFilter("Brisa", "Enhance", "irwn", { "scale": 2, "mode": "scale", "hasRendered": data.rendered,
                                                 "hasRenderedScale": data.rendered ? 2 : 0 })
        if (data.rendered) {
            controls.setParam("Brisa", "category", "Cloud")
            controls.setModel("Brisa", "Brisa")
        }
        controls.setParam("Brisa", "enabled", false)
        const opened = JSON.parse(JSON.stringify(controls.currentControls.Brisa))
        record("Brisa")
        const dialog = make(brisaComponent, { "imageSize": Qt.size(1000, 1000) })
        child(dialog, "scaleGrid").selectedItem = 2
        if (data.how === "stop") {
            click(dialog, "localButton")
            click(dialog, "cancelButton")
            click(dialog, "stopButton")
        } else {
            click(dialog, "headerClose")
        }
        verify(!loader.active)
        if (data.rendered) {
            compare(removed, [])
            const now = controls.currentControls.Brisa
            compare(now.category, "Cloud")
            compare(now.model, "Brisa")
            compare(now.params.scale, 2)
            compare(now.params.hasRenderedScale, 2)
            compare(now.enabled, true)
            compare(writes[writes.length - 1], "enabled=true", "enabled after the settings are back: " + writes.join(" "))
            opened.enabled = true
            compare(JSON.stringify(now.params), JSON.stringify(opened.params), writes.join(" "))
        } else {
            compare(removed, ["Brisa"])
        }
    }

    // A local render after a cloud render renders on this computer.
    function test_brisaLocalAfterCloud() {
        addFilter("Brisa", "Enhance", "irwn", { "scale": 2, "mode": "scale", "hasRendered": true,
                                                 "hasRenderedScale": 2 })
        controls.setParam("Brisa", "category", "Cloud")
        controls.setModel("Brisa", "Brisa")
        const dialog = make(brisaComponent, { "imageSize": Qt.size(1000, 1000) })
        click(dialog, "localButton")
        compare(controls.currentControls.Brisa.category, "Enhance")
        compare(controls.currentControls.Brisa.model, "irwn")
        compare(dialog.renderId, controls.currentControls.changesCount)
    }

    // ---- Dust & scratch -----------------------------------------------------------------------

    function test_dustGivingUp_data() {
        return [
            { tag: "close on the choice", how: "choice" },
            { tag: "close on the confirmation", how: "confirm" },
            { tag: "stop", how: "stop" }
        ]
    }

    function test_dustGivingUp(data) {
        addFilter("Dust Removal", "Dust Removal", "", { "hasRendered": false })
        controls.setParam("Dust Removal", "enabled", true)
        record("Dust Removal")
        const dialog = make(dustComponent)
        dialog.removeFilter.connect(() => writes = writes.concat(["removeFilter"]))
        if (data.how !== "choice") {
            click(dialog, "localButton")
            click(dialog, "headerClose")
            compare(dialog.pane, 2)
        }
        writes = []
        click(dialog, data.how === "stop" ? "stopButton" : "headerClose")
        compare(writes, ["enabled=false", "removeFilter"])
        compare(removed, ["Dust Removal"])
        verify(!loader.active)
    }

    function test_dustPlacementWarning() {
        addFilter("Dust Removal", "Dust Removal", "", {})
        let dialog = make(dustComponent)
        verify(!child(dialog, "placementWarning").visible)
        compare(dialog.statusText, "Preparing image...", "a stack of one filter")
        addFilter("Sharpen", "Sharpen", "", {})
        verify(child(dialog, "placementWarning").visible)
        compare(dialog.statusText, "Locking edits...")
    }

    // ---- The frame -----------------------------------------------------------------------------

    function test_titles() {
        addFilter("Dust Removal", "Dust Removal", "", {})
        const dialog = make(dustComponent)
        const title = child(dialog, "title")
        compare(title.text, "Dust & scratch")
        dialog.finishedFilter = "Image-Dust Removal-Cloud"
        compare(title.text, "Cloud render")
        dialog.askToCancel()
        compare(title.text, "Confirmation")
        compare(child(dialog, "question").text,
                "Are you sure you want to cancel dust & scratch removal and stop rendering?")
    }

    function test_cloudButton() {
        addFilter("Dust Removal", "Dust Removal", "", {})
        files.sizes = { "/photos/a.jpg": 12000000 }
        cloud.estimatedSeconds = 60
        const dialog = make(dustComponent)
        const button = child(dialog, "cloudButton")
        compare(button.secondaryText, "1MIN 58S")
        cloud.estimatedSeconds = 3660
        compare(button.secondaryText, "1H 1MIN")
        verify(button.visible)
        settings.allowCloud = false
        verify(!button.visible)
        settings.allowCloud = true
        account.features = { "pixvault": false }
        verify(!button.visible)
    }

    // The bar and the estimate follow the engine's report on the dialog's
    // own clock.
    function test_progressAndEstimate() {
        addFilter("Dust Removal", "Dust Removal", "", {})
        addFilter("Sharpen", "Sharpen", "", {})
        const dialog = make(dustComponent)
        click(dialog, "localButton")
        const bar = child(dialog, "bar")
        const track = child(dialog, "track")
        dialog.status = "Focusing"
        dialog.finishedFilter = "Image-Sharpen"
        dialog.progress = 0.3
        compare(bar.width, 0, "held while the hold word shows before a reference")
        compare(dialog.statusText, "Locking edits: Focusing...")
        dialog.status = "Removing dust"
        dialog.finishedFilter = "Image-Dust Removal"
        dialog.progress = 0.2
        compare(dialog.statusText, "Processing...")
        clock += 120000
        dialog.progress = 0.4
        compare(dialog.statusText, "About 6 minutes remaining...")
        compare(bar.width, track.width * 0.4)
        dialog.progress = 1
        compare(bar.width, 0, "empty at the end of a step with a name")
        dialog.status = ""
        compare(dialog.statusText, "Preprocessing...")
    }

    // The cloud estimate each dialog asks for; Brisa asks again for each
    // scale.
    function test_estimates() {
        addFilter("Upscale", "Enhance", "StandardMax", {})
        addFilter("Brisa", "Enhance", "irwn", { "scale": 2, "mode": "scale" })
        addFilter("Dust Removal", "Dust Removal", "", {})
        cloud.estimateCalls = []
        cloud.estimatedSeconds = 30
        make(standardMaxComponent, { "imageSize": Qt.size(1000, 800) }).calculateEstimate()
        compare(cloud.estimatedSeconds, 0, "cleared first")
        make(dustComponent, { "imageSize": Qt.size(1000, 800) }).calculateEstimate()
        const brisa = make(brisaComponent, { "imageSize": Qt.size(1000, 800) })
        brisa.calculateEstimate()
        child(brisa, "scaleGrid").selectedItem = 2
        compare(cloud.estimateCalls, [[1000, 800, "Dudiradi ZER", "Enhance", 1, 1000, 800],
                                      [1000, 800, "Dust-Scratch", "Restore", 1, 1000, 800],
                                      [1000, 800, "Brisa", "Enhance", 1, 2000, 1600],
                                      [1000, 800, "Brisa", "Enhance", 1, 4000, 3200]])
    }

    // ---- Vozid udizi ----------------------------------------------------------------------------

    function test_superFocusProgress() {
        const dialog = make(focusComponent)
        compare(dialog.pane, 1, "opens on the progress")
        dialog.status = "Focusing"
        dialog.finishedFilter = "Image-Vozid Udizi"
        dialog.progress = 0.2
        clock += 120000
        dialog.progress = 0.4
        compare(dialog.statusText, "About 6 minutes remaining...")
        clock += 60000
        dialog.progress = 0.1
        compare(dialog.statusText, "Applying extra refocus...")
        dialog.status = "Processing"
        compare(dialog.statusText, "About 6 minutes remaining...", "held")
    }

    // Opened over the finished preview of the filter (its step name, the
    // bar full): that progress is not the render's, and the render's start
    // from 0 is no extra refocus.
    function test_superFocusOpensOverAFinishedPreview() {
        addFilter("Vozid Udizi", "Vozid Udizi", "SuperFocusV2", {})
        engineProgress = 1
        engineStatus = ""
        engineStep = "p4-Vozid Udizi-Vozid Udizi"
        const dialog = make(hostedFocusComponent)
        engineProgress = 0
        compare(dialog.statusText, "Preparing image...")
        engineStep = "p5-Vozid Udizi-SuperFocusDec"
        engineStatus = "Initializing"
        compare(dialog.statusText, "Initializing...")
        engineStatus = "Focusing"
        engineStep = "p5-Vozid Udizi-Vozid Udizi"
        clock += 60000
        engineProgress = 0.25
        verify(!dialog.upscaling)
        compare(dialog.statusText, "About 3 minutes remaining...")
    }

    // Opened while the engine still reports the last request's full bar with
    // no status or step: the track stays empty until the render moves it.
    function test_barStartsEmptyOverAStaleProgress() {
        addFilter("Vozid Udizi", "Vozid Udizi", "SuperFocusV2", {})
        engineProgress = 1
        engineStatus = ""
        engineStep = ""
        const dialog = make(hostedFocusComponent)
        const bar = child(dialog, "bar")
        const track = child(dialog, "track")
        compare(dialog.statusText, "Preprocessing...")
        compare(bar.width, 0, "a progress of 1 the render has not reported")
        engineStep = "p5-Vozid Udizi-Vozid Udizi"
        engineStatus = "Focusing"
        engineProgress = 0.3
        compare(bar.width, track.width * 0.3)
    }

    function test_superFocusCloudTitle_data() {
        return [
            { tag: "version 1", step: "Image-Vozid Udizi-SuperFocusDec-Cloud" },
            { tag: "version 2", step: "Image-Vozid Udizi-Cloud" }
        ]
    }

    function test_superFocusCloudTitle(data) {
        const dialog = make(focusComponent)
        dialog.status = "Processing"
        dialog.finishedFilter = data.step
        dialog.progress = 0.2
        clock += 60000
        dialog.progress = 0.6
        compare(child(dialog, "title").text, "Cloud render")
        compare(dialog.statusText, "About 1 minutes remaining...", "measured")
    }

    function test_superFocusExits() {
        let dialog = make(focusComponent)
        click(dialog, "headerClose")
        compare(dialog.pane, 2)
        click(dialog, "headerClose")
        verify(!loader.active)
        compare(fakeCard.cancelled, 0, "the close button on the confirmation does not stop")
        loader.active = true
        dialog = make(focusComponent)
        dialog.askToCancel()
        click(dialog, "stopButton")
        compare(fakeCard.cancelled, 1)
        verify(!loader.active)
        fakeEngine.procResult = { "changesCount": 3 }
        loader.active = true
        dialog = make(focusComponent)
        fakeEngine.procResult = { "changesCount": 4 }
        verify(loader.active, "the card closes it, not a result")
    }
}
