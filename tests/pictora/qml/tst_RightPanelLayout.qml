import QtQuick
import QtTest
import BrisaUI
import TControls
import TImageSettings
import TEngineController
import pictora
import "../../../pictora/logic/SuggestionRules.js" as Rules

// The right panel's layout on the real session controller and a small filter
// statistics file with one continuation per key, so that every draw is
// certain: the picker, the stack list, the Vureruviz header, the suggestions,
// the card hosts, the bottom buttons and the filter tips.
Item {
    id: root
    width: 1400
    height: 1000

    // The suggestion rules ask this generator instead of the window's, and
    // the header card reaches the panel under test by the window's name.
    property var filterGenerator: null
    property var rightPanel: null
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
            property bool processing: false
            property var masks: []
            signal autoProblemsUpdated(string uid, var problems)
            function editSubjectMask(image: var, settings: var) {
                masks = masks.concat([settings])
            }
        }
    }

    Component {
        id: contextComponent
        FilterContext {
            filterName: "Denoise"
        }
    }

    Component {
        id: panelComponent
        RightPanel {
            x: 1000
            width: 320
            height: 1000
            imageData: ({})
            maskController: null
            maskTextures: ({})
            currentImage: null
            currentSource: "a.jpg"
            imageIsLoading: false
            isLoadingImage: false
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentRotation: 0
            currentCropRatio: Qt.size(1, 1)
            canLensCorrect: false
            shiftHeld: false
            previewPanel: root.preview
            filesListHeight: 0
            inputSize: Qt.size(100, 100)
            isPanelCollapsed: false
        }
    }

    TestCase {
        id: test
        name: "RightPanelLayout"
        when: windowShown

        property TControls controls: null
        property QtObject engine: null
        property RightPanel panel: null

        // One continuation per key; "Enhance-" has the highest total.
        readonly property var statistics: [
            { "filters_combined": "['FACE-', 'UPSCALE-']", "count": 100 },
            { "filters_combined": "['DENOISE-All', 'SHARPEN-Subject']", "count": 50 },
            { "filters_combined": "['DENOISE-Subject', 'EXPOSURE-Background']", "count": 40 },
            { "filters_combined": "['UPSCALE-', 'TEMPERATURE-All']", "count": 30 },
            { "filters_combined": "['DENOISE-All', 'TEXT-', 'DENOISE-Subject', 'SHARPEN-All']", "count": 20 }
        ]

        function initTestCase() {
            verify(testFiles.write("stats.json", JSON.stringify(statistics))) // qmllint disable unqualified
            root.filterGenerator = testFiles.filterGenerator("stats.json") // qmllint disable unqualified
        }

        function init() {
            controls = createTemporaryObject(controlsComponent, test)
            controls.setModelParamInfo(modelSource.modelParamInfo)
            controls.loadImages(["a.jpg", "b.jpg"])
            controls.setCurrentIndex(0)
            analysed()
            engine = createTemporaryObject(engineComponent, test)
            panel = createTemporaryObject(panelComponent, root, { "controlState": controls, "imageProcessor": engine })
            verify(panel)
            root.rightPanel = panel
            // Ticks are given by hand.
            typing().stop()
            typing().interval = 1000000
            mouseListener.isMousePressed = false // qmllint disable unqualified
            mainSettings.autopilotFaceDetectOption = "subject" // qmllint disable unqualified
            mainSettings.allowGenAi = true // qmllint disable unqualified
            mainSettings.featureFlags = ({}) // qmllint disable unqualified
            mainSettings.dismissedTips = ({}) // qmllint disable unqualified
            mainSettings.rightPanelCollapsed = false // qmllint disable unqualified
            tAuth.features = { "genai": true, "pixvault": true } // qmllint disable unqualified
            tCloud.estimatedSeconds = 0 // qmllint disable unqualified
            runAutopilotWarning.opened = 0 // qmllint disable unqualified
            imageReader.filepath = "" // qmllint disable unqualified
        }

        // ---- Fixtures -----------------------------------------------------

        function st(): var { return findChild(panel, "_state") }
        function priv(): var { return findChild(panel, "_private") }
        function header(): var { return findChild(panel, "autoPilotControls") }
        function typing(): var { return findChild(panel, "typingTimer") }
        function suggestions(): var { return findChild(panel, "suggestionController") }

        // Filters named "Category" or "Category<n>" made in the controller;
        // models: name -> selection model.
        function makeStack(names, models) {
            for (const name of names) {
                controls.initializeFilter(name, name.replace(/[0-9]+$/, ""))
                if (models && name in models)
                    controls.setSubjectSettings(name, { "model": models[name], "strokes": [] })
            }
            controls.setFilterOrder(names)
        }

        // The current image's Vureruviz analysis has finished.
        function analysed() {
            controls.setAutoPilotStatus(TImageSettings.On)
        }

        function rows(): var {
            const model = suggestions().suggestionModel
            const out = []
            for (let i = 0; i < model.count; ++i)
                out.push(Rules.rowText(model.get(i).filterType, model.get(i).subject))
            return out
        }

        function storeList(entries) {
            controls.setAutoPilotSuggestionOrder(entries, controls.currentImage)
            suggestions().imageChanged()
        }

        function entryAt(row: int): var {
            const list = findChild(panel, "filtersAccordian")
            list.forceLayout()
            const item = list.itemAtIndex(row)
            return item ? item.children[0] : null
        }

        function tick(times) {
            for (let i = 0; i < times; ++i)
                typing().triggered()
        }

        function mapped(item): var {
            return item.mapToItem(panel, 0, 0)
        }

        // ---- Picker -------------------------------------------------------

        function test_pickerPlacement_data() {
            return [
                { tag: "room enough", height: 1000, top: 150 },
                { tag: "lifted above the column's end", height: 500, lifted: true },
                { tag: "never above the top", height: 300, top: 0 }
            ]
        }

        function test_pickerPlacement(data) {
            panel.height = data.height
            makeStack(["Denoise"])
            st().setCurrentFilter("Denoise")
            header().addEnhancementClicked()
            const picker = findChild(panel, "enhancementsPanel")
            verify(picker.visible)
            compare(st().currentFilter, "")
            const at = mapped(picker)
            compare(at.x + picker.width, -11)
            // Lifted, it ends 10 px above the column, which ends at the 48 px
            // of the bottom buttons.
            compare(at.y, data.lifted ? Math.max(0, data.height - 48 - 10 - picker.height) : data.top)
            header().addEnhancementClicked()
            verify(!picker.visible)
        }

        // ---- Stack list ---------------------------------------------------

        function test_duplicateRow_data() {
            return [
                { tag: "top row duplicates the last filter", row: 0, added: "Exposure Adjust2" },
                { tag: "middle row", row: 1, added: "Sharpen2" },
                { tag: "bottom row duplicates the first filter", row: 2, added: "Denoise2" }
            ]
        }

        function test_duplicateRow(data) {
            makeStack(["Denoise", "Sharpen", "Exposure Adjust"])
            const entry = entryAt(data.row)
            verify(entry)
            let requests = 0
            panel.requestProc.connect(() => ++requests)
            entry.duplicateFilter()
            verify(requests > 0)
            compare(entryAt(0).filterName, data.added, "newest on top")
            verify(controls.filterOrder.indexOf(data.added) >= 0, controls.filterOrder.join(","))
            compare(controls.filterOrder.length, 4)
        }

        // The copy becomes current and opens its entry, with no binding loop
        // through the current filter.
        function test_duplicateOpensTheCopy() {
            failOnWarning(/Binding loop/)
            makeStack(["Denoise", "Sharpen"])
            controls.setParam("Denoise", "enabled", true)
            controls.setParam("Sharpen", "enabled", true)
            entryAt(1).duplicateFilter()
            compare(st().currentFilter, "Denoise2")
            compare(entryAt(0).filterName, "Denoise2")
            verify(entryAt(0).isExpanded)
            wait(0)
            compare(st().currentFilter, "Denoise2")
            verify(entryAt(0).isExpanded)
            verify(!entryAt(1).isExpanded)
        }

        function test_lockedEntriesAndHistory() {
            makeStack(["Denoise", "Sharpen", "Enhance"])
            controls.setParam("Denoise", "locked", true)
            controls.setParam("Sharpen", "locked", true)
            const list = findChild(panel, "filtersAccordian")
            const top = entryAt(0)
            compare(top.filterName, "Enhance")
            verify(top.lastFlattenLayer)
            compare([entryAt(1).height, entryAt(2).height], [0, 0])
            const collapsedHeight = list.height
            const animation = findChild(list, "historyAnimation")
            compare(animation.duration, 350)
            compare(animation.easing.type, Easing.OutCubic)
            let animated = false
            animation.runningChanged.connect(() => { if (animation.running) animated = true })
            top.viewHistory(true)
            verify(entryAt(1).height > 0)
            tryVerify(() => animated, 2000, "the height change after View history is animated")
            tryCompare(list, "showHistoryAnimation", false)
            verify(list.height > collapsedHeight)
            // A rebuild hides the history again, at once.
            controls.initializeFilter("Sharpen2", "Sharpen")
            controls.setFilterOrder(["Denoise", "Sharpen", "Enhance", "Sharpen2"])
            compare(entryAt(2).filterName, "Sharpen")
            compare(entryAt(2).height, 0)
            verify(!animation.running)
        }

        function test_listFollowsDragsOnlyWithoutPress() {
            const list = findChild(panel, "filtersAccordian")
            verify(list.interactive)
            mouseListener.isMousePressed = true // qmllint disable unqualified
            verify(!list.interactive)
        }

        function test_editSelectionFromDenoise() {
            makeStack(["Denoise"])
            const events = []
            st().currentFilterChanged.connect(() => events.push("current " + st().currentFilter))
            panel.editModeChanged.connect(() => events.push("mode " + panel.editMode))
            const entry = entryAt(0)
            const context = createTemporaryObject(contextComponent, test, { "controlState": controls })
            entry.editSelection(context)
            compare(events, ["current Denoise", "mode " + RightPanel.EditMode.Subject])
            compare(panel.filterContext, context)
        }

        function test_eyeHidesAndShows() {
            makeStack(["Denoise"])
            const eye = findChild(entryAt(0), "eye")
            const before = controls.currentControls["Denoise"].enabled === true
            mouseMove(findChild(entryAt(0), "header"))
            const trash = findChild(entryAt(0), "trash")
            tryVerify(() => eye.visible && trash.visible && eye.mapToItem(null, 0, 0).x < trash.mapToItem(null, 0, 0).x)
            mouseClick(eye)
            compare(controls.currentControls["Denoise"].enabled === true, !before)
            mouseClick(eye)
            compare(controls.currentControls["Denoise"].enabled === true, before)
        }

        // ---- Vureruviz header ---------------------------------------------

        function test_typingRun() {
            storeList([{ "filterName": "Denoise", "subject": "All" }])
            controls.setAutopilotEnabled(controls.currentImage, true)
            compare(typing().interval, 1000000)
            controls.setCurrentIndex(1)
            controls.setCurrentIndex(0)
            verify(typing().running)
            verify(header().autopilotThinking)
            tick(1)
            compare(header().suggestionDisplayText, "Here")
            tick(8)
            compare(header().suggestionDisplayText, "Here are some suggestions of what to do next...")
            verify(!findChild(panel, "suggestionCard").visible, "the list waits for the run's end")
            tick(1)
            verify(!typing().running)
            verify(findChild(panel, "suggestionCard").visible)
            verify(findChild(panel, "heading").visible)
        }

        function test_pulseOnlyWhileShown() {
            storeList([{ "filterName": "Denoise", "subject": "All" }])
            controls.setAutopilotEnabled(controls.currentImage, true)
            controls.setCurrentIndex(1)
            controls.setCurrentIndex(0)
            verify(header().autopilotThinking)
            verify(header().pulsing, "the line pulses while Vureruviz thinks")
            panel.visible = false
            verify(header().autopilotThinking)
            verify(!header().pulsing, "a hidden panel's line pulsed")
            panel.visible = true
            verify(header().pulsing, "the pulse did not come back with the panel")
        }

        function test_typingIntervalIs200() {
            const fresh = createTemporaryObject(panelComponent, root, { "controlState": controls, "imageProcessor": engine })
            compare(findChild(fresh, "typingTimer").interval, 200)
        }

        function test_headingHoldsWhileVureruvizRuns() {
            controls.setAutopilotEnabled(controls.currentImage, true)
            panel.imageIsLoading = true
            controls.setCurrentIndex(1)
            tick(5)
            compare(header().suggestionDisplayText, "Here")
            verify(typing().running)
            compare(suggestions().existingSuggestions.length, 0, "nothing drawn while it runs")
            panel.imageIsLoading = false
            analysed()
            tick(1)
            verify(suggestions().existingSuggestions.length > 0)
        }

        function test_switchOnOverStack() {
            makeStack(["Denoise"])
            const image = controls.currentImage
            verify(!controls.isAutopilotApplied(image))
            globalFocus.focus = false // qmllint disable unqualified
            mouseClick(findChild(panel, "autopilotSwitch"))
            compare(runAutopilotWarning.opened, 1) // qmllint disable unqualified
            verify(globalFocus.focus) // qmllint disable unqualified
            verify(controls.isAutopilotApplied(image))
            verify(controls.isAutopilotEnabled(image))
            compare(controls.filterOrder, ["Denoise"])
            compare(findChild(panel, "addButton").text, "Choose something else")
        }

        function test_collapsedTip() {
            storeList([{ "filterName": "Denoise", "subject": "All" }, { "filterName": "Sharpen", "subject": "All" }])
            panel.isPanelCollapsed = true
            const button = findChild(panel, "collapsedAutopilot")
            verify(button.visible)
            compare(button.tip, "2 new suggestions")
            verify(!findChild(panel, "header").visible)
            mainSettings.rightPanelCollapsed = true // qmllint disable unqualified
            mouseClick(button)
            verify(!mainSettings.rightPanelCollapsed) // qmllint disable unqualified
        }

        // ---- Suggestions --------------------------------------------------

        function test_firstDraws_data() {
            return [
                { tag: "empty stack", stack: [], models: {}, first: "Recover faces" },
                { tag: "a Denoise filter", stack: ["Denoise"], models: { "Denoise": "Subject" }, first: "Preserve text" },
                { tag: "no faces found", stack: [], models: {}, report: { "autoFaces": [] }, first: "Upscale" },
                { tag: "no text", stack: ["Denoise"], models: { "Denoise": "Subject" }, report: { "existText": false },
                  first: "Adjust the background lighting" }
            ]
        }

        function test_firstDraws(data) {
            makeStack(data.stack, data.models)
            if (data.report)
                engine.autoProblemsUpdated("a.jpg", data.report)
            suggestions().startGenerateSuggestion()
            compare(rows()[0], data.first)
        }

        function test_samples_data() {
            return [
                { tag: "1", file: "1-texas-theater-bishop-arts.jpg", first: "Sharpen the subject" },
                { tag: "2", file: "2-noisy-bird.jpg", first: "Denoise all" },
                { tag: "3", file: "3-scanned-slide.jpg", first: "Recover faces" },
                { tag: "4", file: "4-drone-forest.jpg", first: "Upscale" },
                { tag: "5", file: "5-parking-meters.jpg", first: "Remove an object" },
                { tag: "6", file: "6-blurry-great-dane.jpeg", first: "Vozid udizi" }
            ]
        }

        function test_samples(data) {
            controls.loadImages(["/samples/" + data.file])
            controls.setCurrentIndex(2)
            analysed()
            suggestions().startGenerateSuggestion()
            compare(rows()[0], data.first)
            compare(controls.getAutoPilotSuggestionOrder(2).length, rows().length)
        }

        // 24,000,000 px: Upscale is never drawn, also when the sample rule
        // puts it first.
        function test_largeImageNeverUpscale_data() {
            return [
                { tag: "drawn", files: [], report: { "autoFaces": [] } },
                { tag: "sample", files: ["/samples/4-drone-forest.jpg"], report: {} }
            ]
        }

        function test_largeImageNeverUpscale(data) {
            engine.inputImage = { "uid": "a.jpg", "image": testImages.solid(6000, 4000, "gray") } // qmllint disable unqualified
            verify(suggestions().tooLarge)
            if (data.files.length > 0) {
                controls.loadImages(data.files)
                controls.setCurrentIndex(2)
                analysed()
            }
            engine.autoProblemsUpdated("a.jpg", data.report)
            suggestions().startGenerateSuggestion()
            verify(rows().length > 0)
            compare(rows().indexOf("Upscale"), -1, rows().join("|"))
        }

        function test_clickDenoiseSubject() {
            makeStack(["Denoise"], { "Denoise": "All" })
            controls.setAutopilotEnabled(controls.currentImage, true)
            storeList([{ "filterName": "Denoise", "subject": "Subject" }, { "filterName": "Denoise", "subject": "Background" }])
            compare(rows(), ["Denoise the subject", "Denoise the background"])
            const list = findChild(panel, "suggestionList")
            tryVerify(() => list.itemAtIndex(0) !== null && list.itemAtIndex(0).visible)
            let requests = 0
            panel.requestProc.connect(() => ++requests)
            mouseClick(list.itemAtIndex(0))
            verify(requests > 0)
            verify(controls.filterOrder.indexOf("Denoise2") >= 0)
            compare(controls.getSubjectSettings("Denoise2").model, "Subject")
            compare(rows()[0], "Denoise the background")
            compare(rows().indexOf("Denoise the subject"), -1)
            compare(suggestions().existingSuggestions[0], { "filterName": "Denoise", "subject": "Background" })
        }

        // The filter a suggestion adds reaches the stack with its selection
        // in one change of the controls map, before the order's.
        function test_suggestionClickNotifiesOnce() {
            makeStack(["Denoise"], { "Denoise": "All" })
            controls.setAutopilotEnabled(controls.currentImage, true)
            storeList([{ "filterName": "Sharpen", "subject": "Background" }])
            const seen = []
            let builtFrom = null
            controls.currentControlsChanged.connect(() => seen.push("controls"))
            controls.filterOrderChanged.connect(() => {
                seen.push("order")
                builtFrom = test.controls.currentControls
            })
            suggestions().handleFilterSuggestionClick(suggestions().suggestionModel.get(0), 0)
            compare(seen.slice(0, seen.indexOf("order") + 1), ["controls", "order"])
            compare(builtFrom["Sharpen"].subjectSettings.model, "Background")
            compare(controls.getSubjectSettings("Sharpen").model, "Background")
        }

        function test_noReplacementAfterSixCategories() {
            const six = ["Denoise", "Sharpen", "Exposure Adjust", "White Balance Adjust", "Inpaint", "Face Recovery"]
            storeList(six.map(c => ({ "filterName": c, "subject": "" })))
            compare(controls.getNumOfSuggestionsMade(controls.currentImage), 6)
            suggestions().handleFilterSuggestionClick(suggestions().suggestionModel.get(0), 0)
            compare(rows().length, 5)
        }

        function test_removeUpscale() {
            controls.setAutopilotSettings({ "Denoise": { "enabled": true } })
            controls.setCurrentIndex(1)
            controls.setCurrentIndex(0)
            storeList([{ "filterName": "Enhance", "subject": "" }, { "filterName": "Denoise", "subject": "All" }])
            verify(suggestions().suggestionModel.get(1).isAPFilter)
            panel.focusFirstItem()
            findChild(panel, "enhancementsPanel").upscaleAdded()
            compare(rows().indexOf("Upscale"), -1)
            verify(rows().indexOf("Denoise all") >= 0)
            for (let i = 0; i < suggestions().suggestionModel.count; ++i)
                verify(!suggestions().suggestionModel.get(i).isAPFilter)
        }

        function test_rowWords_data() {
            return [
                { tag: "lighting", entry: { "filterName": "Exposure Adjust", "subject": "Background" },
                  words: ["Adjust", "the", "background", "lighting"] },
                { tag: "color", entry: { "filterName": "White Balance Adjust", "subject": "All" },
                  words: ["Balance", "all", "color"] },
                { tag: "text", entry: { "filterName": "Text Recovery", "subject": "Text" }, words: ["Preserve", "text"] }
            ]
        }

        function test_rowWords(data) {
            controls.setAutopilotEnabled(controls.currentImage, true)
            storeList([data.entry])
            const list = findChild(panel, "suggestionList")
            tryVerify(() => list.itemAtIndex(0) !== null)
            const row = list.itemAtIndex(0)
            const shown = []
            for (const name of ["verb", "theWord", "subjectWord", "lastWord"]) {
                const label = findChild(row, name)
                if (label.visible)
                    shown.push(label.text)
            }
            compare(shown, data.words)
        }

        // The analysis record is the current image's: after a switch,
        // another image's "no faces" does not keep faces out.
        function test_recordEmptiedOnImageChange() {
            engine.autoProblemsUpdated("a.jpg", { "autoFaces": [], "existText": false, "salientRatio": 0.001 })
            controls.setCurrentIndex(1)
            analysed()
            compare(suggestions().problems, {})
            suggestions().startGenerateSuggestion()
            compare(rows()[0], "Recover faces")
        }

        // ---- Card hosts and bottom buttons ---------------------------------

        function test_cardsAndButtons_data() {
            const M = RightPanel.EditMode
            return [
                { tag: "None", mode: M.None, host: "", done: false, column: true, header: true },
                { tag: "Crop", mode: M.Crop, host: "cropControlCard", done: false, column: false, header: true },
                { tag: "Subject", mode: M.Subject, host: "subjectHost", done: true, column: false, header: true },
                { tag: "Text", mode: M.Text, host: "textHost", done: true, column: false, header: true },
                { tag: "DustRemoval", mode: M.DustRemoval, host: "dustRemovalHost", done: true, column: false, header: false },
                { tag: "GanRemoval", mode: M.GanRemoval, host: "healingToolHost", done: true, column: false, header: false }
            ]
        }

        function test_cardsAndButtons(data) {
            makeStack(["Denoise"])
            panel.switchEditMode(data.mode)
            compare(panel.editMode, data.mode)
            for (const host of ["cropControlCard", "subjectHost", "textHost", "dustRemovalHost", "healingToolHost",
                                "faceSelectionHost", "removeToolHost", "superFocusHost"])
                compare(findChild(panel, host).visible, host === data.host, host)
            compare(findChild(panel, "dustRemovalSaveButton").visible, data.done)
            compare(findChild(panel, "presetButton").visible, data.mode === RightPanel.EditMode.None)
            compare(findChild(panel, "workingColumn").visible, data.column)
            compare(findChild(panel, "navCard").visible, data.header)
            compare(findChild(panel, "controlBar").visible, data.mode === RightPanel.EditMode.None)
            if (data.done) {
                mouseClick(findChild(panel, "dustRemovalSaveButton"))
                compare(panel.editMode, RightPanel.EditMode.None)
            }
        }

        // The cards of these modes are built when their mode first opens,
        // hidden, so that a card's own handling of being shown runs on its
        // first opening too; they are kept after the mode closes.
        function test_cardBuiltOnFirstOpening_data() {
            const M = RightPanel.EditMode
            return [
                { tag: "Crop", mode: M.Crop, card: "cropControls", host: "cropControlCard" },
                { tag: "SuperFocus", mode: M.SuperFocus, card: "superFocusControls", host: "superFocusHost",
                  alias: "superFocusControls" },
                { tag: "Inpaint", mode: M.Inpaint, card: "removeToolControls", host: "removeToolHost",
                  alias: "inpaintControls" },
                { tag: "DustRemoval", mode: M.DustRemoval, card: "dustRemovalControls", host: "dustRemovalHost",
                  alias: "dustRemovalControls" },
                { tag: "GanRemoval", mode: M.GanRemoval, card: "healingToolControls", host: "healingToolHost",
                  alias: "healingToolControls" }
            ]
        }

        function test_cardBuiltOnFirstOpening(data) {
            makeStack(["Denoise"])
            const host = findChild(panel, data.host)
            compare(host.card, null)
            compare(findChild(panel, data.card), null)
            if (data.alias)
                compare(panel[data.alias], null)

            let shownWhenBuilt = null
            host.cardChanged.connect(() => shownWhenBuilt = host.card.visible)
            panel.switchEditMode(data.mode)
            compare(shownWhenBuilt, false, "built before its host shows it")
            const card = findChild(panel, data.card)
            compare(host.card, card)
            verify(card.visible && host.visible)
            if (data.alias)
                compare(panel[data.alias], card)

            panel.switchEditMode(RightPanel.EditMode.None)
            verify(!host.visible)
            panel.switchEditMode(data.mode)
            compare(findChild(panel, data.card), card, "the same card again")
            verify(card.visible)
        }

        // The selection, text and face cards are not built with a hidden
        // panel (the window's while no image is open); the panel's first
        // showing builds them, or their mode's first opening, and a card
        // placed before is kept.
        function test_entryCardsBuiltWhenThePanelShows_data() {
            return [
                { tag: "shown", open: -1 },
                { tag: "subject mode while hidden", open: RightPanel.EditMode.Subject },
                { tag: "text mode while hidden", open: RightPanel.EditMode.Text },
            ]
        }

        function test_entryCardsBuiltWhenThePanelShows(data) {
            const hidden = createTemporaryObject(hiddenParent, root)
            const fresh = createTemporaryObject(panelComponent, hidden, { "controlState": controls,
                                                                          "imageProcessor": engine })
            const cards = { "subjectHost": "subjectControls", "textHost": "textControls",
                            "faceSelectionHost": "faceSelectionControls" }
            for (const host in cards) {
                compare(findChild(fresh, host).card, null, host)
                compare(findChild(fresh, cards[host]), null, host)
            }
            compare(fresh.subjectControls, null)
            compare(fresh.textControls, null)
            const placed = Qt.createQmlObject("import QtQuick; QtObject { property var strokesHistory: [] }", hidden)
            findChild(fresh, "_private").textControls = placed
            if (data.open >= 0) {
                fresh.switchEditMode(data.open)
                const host = data.open === RightPanel.EditMode.Subject ? "subjectHost" : "textHost"
                if (host === "subjectHost")
                    verify(findChild(fresh, host).card !== null)
                compare(findChild(fresh, "faceSelectionHost").card, null, "only the mode's card")
                fresh.switchEditMode(RightPanel.EditMode.None)
            }
            hidden.visible = true
            for (const host in cards)
                verify(findChild(fresh, host).card !== null || host === "textHost", host)
            compare(findChild(fresh, "subjectHost").card, fresh.subjectControls)
            compare(findChild(fresh, "textHost").card, null, "the placed card is kept")
            compare(fresh.textControls, placed)
            compare(findChild(fresh, "faceSelectionControls").parent, findChild(fresh, "faceSelectionHost"))
        }

        Component {
            id: hiddenParent
            Item {
                visible: false
            }
        }

        function test_presetButton_data() {
            return [
                { tag: "lone Brisa", add: ["Brisa"], shown: false },
                { tag: "Brisa with Denoise", add: ["Denoise", "Brisa"], shown: true }
            ]
        }

        function test_presetButton(data) {
            for (const category of data.add)
                st().addFilterToHistory(category)
            compare(findChild(panel, "presetButton").visible, data.shown)
        }

        function test_cloudTime() {
            fileUtils.sizes = { "a.jpg": 10000000 } // qmllint disable unqualified
            tCloud.estimatedSeconds = 60 // qmllint disable unqualified
            compare(findChild(panel, "cloudRenderButton").secondaryText, "1MIN 49S")
        }

        // ---- Filter tips ---------------------------------------------------

        function test_filterTips() {
            const slide = t => ({ "imgSource": "qrc:/images/super-refocus-tutorial.png", "lightImgSource": "",
                                  "headingText": t, "bodyText": "", "hyperLinkText": "", "hyperLink": "", "videoLink": "" })
            mainSettings.featureFlags = { "filtertips": { "payload": { "Sharpen2": [slide("a"), slide("b")], // qmllint disable unqualified
                                                                      "Denoise": [slide("c")] } } }
            makeStack(["Sharpen", "Sharpen2", "Denoise"])
            const tips = findChild(panel, "filterTipsTutorial")
            st().setCurrentFilter("Sharpen")
            verify(!tips.visible)
            st().setCurrentFilter("Sharpen2")
            verify(tips.visible)
            compare(tips.slideCount, 2)
            st().setCurrentFilter("Denoise")
            compare(tips.slideCount, 1)
            compare(tips.slideContent.get(0).headingText, "c")
            mouseClick(findChild(tips, "closeButton"))
            compare(mainSettings.dismissedTips, { "Denoise": true }) // qmllint disable unqualified
            verify(!tips.visible)
            st().setCurrentFilter("Sharpen2")
            verify(tips.visible)
            mouseClick(findChild(tips, "dontShowAgain"))
            verify(!tips.visible)
            compare(mainSettings.dismissedTips, { "Denoise": true, "Sharpen2": true }) // qmllint disable unqualified
        }

        function test_selectionTutorial() {
            const tutorial = findChild(panel, "superFocusSelectionTutorial")
            verify(!tutorial.visible)
            compare(tutorial.slideCount, 1)
            compare(tutorial.width, 268)
            compare(tutorial.height, 350)
            compare(mapped(tutorial).x + tutorial.width, -16)
            globalFocus.focus = false // qmllint disable unqualified
            panel.hideSuperFocusSelectionTutorial()
            verify(panel.superFocusTutorialShown)
            verify(globalFocus.focus) // qmllint disable unqualified
        }
    }
}
