import QtQuick
import QtTest
import BrisaUI
import TControls
import TEngineController
import pictora
import "../../../pictora/logic/SuggestionRules.js" as Rules

// The suggestive card on the real session controller and a small filter
// statistics file with one continuation per key, so that every draw is
// certain. The panel's state object, its list of shown filters, the window's
// confirmation and the right panel's signals are stood in by this document,
// where the card looks them up by name as it does inside the panel; the
// tutorial list is served on the loopback interface.
Item {
    id: root
    width: 400
    height: 900

    property var filterGenerator: null
    property QtObject presetsManager: QtObject {
        property var presets: []
    }

    TEngineController {
        id: modelSource
    }

    QtObject {
        id: _state
        property TControls controls: null
        property bool runningAutopilot: false
        property bool isRaw: false
        readonly property var allFilters: PanelRules.allFilters
        property var loadedPresets: []

        function addFilterToHistory(category: string): string {
            let name = category
            for (let n = 2; controls.filterOrder.indexOf(name) >= 0; ++n)
                name = category + n
            controls.initializeFilter(name, category)
            controls.setFilterOrder(controls.filterOrder.concat([name]))
            return name
        }
        function loadPreset(name: string) {
            loadedPresets = loadedPresets.concat([name])
        }
        function setSubjectHoverPreview(model: string, strokes: var) {
        }
    }

    ListModel {
        id: enhancementsModel
    }

    QtObject {
        id: applyAutopilotToSelectedPrompt
        property int opened: 0
        readonly property string message: "Apply?"
        readonly property string info: "Overwrites."
        signal applyClicked()
        function open() {
            opened += 1
        }
    }

    QtObject {
        id: rightPanel
        signal manuallyTriggeredAP()
        signal presetTriggered()
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: engineComponent
        QtObject {
            property var inputImage: ({ "uid": "a.jpg" })
            property var problems: ({})
            signal autoProblemsUpdated(string uid, var problems)
            signal autoPilotFinished(string uid, var settings)
        }
    }

    Component {
        id: cardComponent
        SuggestiveAutoPilotCard {
            width: 320
        }
    }

    TestCase {
        id: test
        name: "SuggestiveAutoPilotCard"
        when: windowShown

        property TControls controls: null
        property QtObject engine: null

        // One continuation per key, as in the panel's layout tests.
        readonly property var statistics: [
            { "filters_combined": "['FACE-', 'UPSCALE-']", "count": 100 },
            { "filters_combined": "['DENOISE-All', 'SHARPEN-Subject']", "count": 50 },
            { "filters_combined": "['DENOISE-Subject', 'EXPOSURE-Background']", "count": 40 },
            { "filters_combined": "['UPSCALE-', 'TEMPERATURE-All']", "count": 30 },
            { "filters_combined": "['DENOISE-All', 'TEXT-', 'DENOISE-Subject', 'SHARPEN-All']", "count": 20 }
        ]
        readonly property string web: "https://videos.example/denoise"

        function initTestCase() {
            verify(testFiles.write("suggestive-stats.json", JSON.stringify(statistics))) // qmllint disable unqualified
            root.filterGenerator = testFiles.filterGenerator("suggestive-stats.json") // qmllint disable unqualified
            verify(loopbackServer.address !== "") // qmllint disable unqualified
        }

        function init() {
            controls = createTemporaryObject(controlsComponent, test)
            controls.setModelParamInfo(modelSource.modelParamInfo)
            controls.loadImages(["a.jpg", "b.jpg"])
            controls.setCurrentIndex(0)
            _state.controls = controls
            _state.runningAutopilot = false
            _state.loadedPresets = []
            engine = createTemporaryObject(engineComponent, test)
            enhancementsModel.clear()
            applyAutopilotToSelectedPrompt.opened = 0
            root.presetsManager.presets = []
            const settings = mainSettings // qmllint disable unqualified
            settings.rollingPresetSelections = ({})
            settings.showSuggestionTutorial = true
            settings.featureFlags = ({})
            settings.suggestionTutorialServer = ""
            settings.autopilotSubjectType = "Auto"
            settings.autopilotFaceDetectOption = "subject"
            settings.allowGenAi = true
            settings.rightPanelCollapsed = false
            tAuth.features = { "genai": true, "pixvault": true } // qmllint disable unqualified
            imageReader.filepath = "" // qmllint disable unqualified
            loopbackServer.clear() // qmllint disable unqualified
            urlRecorder.clear() // qmllint disable unqualified
        }

        function makeCard(): var {
            const card = createTemporaryObject(cardComponent, root, { "controlState": controls, "imageProcessor": engine,
                                                                      "isPanelCollapsed": false })
            verify(card)
            return card
        }

        function rows(card): var {
            const out = []
            for (let i = 0; i < card.suggestionModel.count; ++i) {
                const row = card.suggestionModel.get(i)
                out.push(row.isPreset ? "preset " + row.filterType : Rules.rowText(row.filterType, row.subject))
            }
            return out
        }

        function stored(): var {
            return controls.getAutoPilotSuggestionOrder(controls.currentIndex)
        }

        // The current image's list as stored, then read by the card as at an
        // image change.
        function storeList(entries) {
            controls.setAutoPilotSuggestionOrder(entries, controls.currentImage)
            controls.setCurrentIndex(1)
            controls.setCurrentIndex(0)
        }

        function listItem(card, row: int): var {
            const list = findChild(card, "suggestionList")
            list.forceLayout()
            return list.itemAtIndex(row)
        }

        function withTutorials(body: string, status: int) {
            loopbackServer.serve(status, body) // qmllint disable unqualified
            mainSettings.suggestionTutorialServer = loopbackServer.address // qmllint disable unqualified
            mainSettings.featureFlags = { "suggestiontutorial": { "on": true } } // qmllint disable unqualified
        }

        // ---- The initial set and the preset pick ------------------------------

        // Without a preset the first entry is the drawn demonstration and the
        // rows keep the drawn order; with a lone preset in the image's bucket
        // the preset comes first, whatever the random number.
        function test_initialSet_data() {
            return [
                { tag: "no preset", selections: {}, presets: [], preset: "" },
                { tag: "deleted preset", selections: { "1-2-0-Gone": 4 }, presets: ["Warm"], preset: "" },
                { tag: "lone preset", selections: { "1-2-0-Warm": 4, "0-0-0-Cool": 9 }, presets: ["Warm", "Cool"],
                  preset: "Warm" }
            ]
        }

        function test_initialSet(data) {
            mainSettings.rollingPresetSelections = data.selections // qmllint disable unqualified
            root.presetsManager.presets = data.presets
            engine.problems = { "auto_blur_level": 1, "auto_noise_level": 2 }
            for (let run = 0; run < 4; ++run) {
                const card = makeCard()
                controls.setAutoPilotSuggestionOrder([], controls.currentImage)
                engine.autoPilotFinished("a.jpg", {})
                const list = stored()
                compare(list.length, 3)
                if (data.preset === "") {
                    compare(list[0].demoSuggestion, true)
                    verify(list.slice(1).every(e => e.demoSuggestion !== true))
                    compare(rows(card), list.map(e => Rules.rowText(Rules.suggestiveDisplayName(e.filterName), e.subject)))
                } else {
                    compare(list[0], { "filterName": data.preset, "subject": "", "isPreset": true })
                    verify(list.every(e => e.demoSuggestion !== true))
                    compare(rows(card)[0], "preset " + data.preset)
                }
                card.destroy()
            }
        }

        function test_presetRowClickLoadsThePreset() {
            const card = makeCard()
            storeList([{ "filterName": "Denoise", "subject": "All" },
                       { "filterName": "Warm", "subject": "", "isPreset": true }])
            compare(rows(card), ["preset Warm", "Denoise all"])
            card.onFilterSuggestionClick(card.suggestionModel.get(0), 0)
            compare(_state.loadedPresets, ["Warm"])
            compare(stored(), [{ "filterName": "Denoise", "subject": "All" }])
            compare(controls.filterOrder, [])
        }

        // ---- Heights and the loader row --------------------------------------

        function test_heights() {
            const card = makeCard()
            compare(card.implicitHeight, 90)
            storeList([{ "filterName": "Face Recovery", "subject": "" }, { "filterName": "Denoise", "subject": "All" },
                       { "filterName": "Sharpen", "subject": "Subject" }])
            compare(card.implicitHeight, 112 + 3 * 46 - 30)
            card.minimized = true
            compare(card.implicitHeight, 36)
            card.minimized = false
            const item = listItem(card, 0)
            verify(item)
            mouseClick(item)
            verify(card.showAnalysisLoader)
            // The taken filter is listed now: the preset button shows.
            enhancementsModel.append({ "filterName": "Face Recovery" })
            verify(card.presetButtonShown)
            compare(card.implicitHeight, 112 + 2 * 46 + 46)
            findChild(card, "loaderTimer").stop()
        }

        // A click while the loader row shows applies nothing; the loader
        // timer then draws a follow-up suggestion.
        function test_clickWhileLoading() {
            const card = makeCard()
            storeList([{ "filterName": "Denoise", "subject": "All" }, { "filterName": "Sharpen", "subject": "Subject" }])
            card.onFilterSuggestionClick(card.suggestionModel.get(0), 0)
            compare(controls.filterOrder, ["Denoise"])
            compare(controls.getSubjectSettings("Denoise").model, "All")
            compare(rows(card), ["Sharpen the subject"])
            compare(card.suggestionsTaken, 1)
            compare(card.suggestionsProvided, 3)
            verify(card.showAnalysisLoader)
            card.onFilterSuggestionClick(card.suggestionModel.get(0), 0)
            compare(controls.filterOrder, ["Denoise"])
            compare(rows(card), ["Sharpen the subject"])
            compare(card.suggestionsTaken, 1)
            const timer = findChild(card, "loaderTimer")
            timer.stop()
            timer.triggered()
            verify(!card.showAnalysisLoader)
            verify(!card.firstSuggestions)
            compare(rows(card).length, 2)
            compare(stored().length, 2)
        }

        // ---- Apply recommendations --------------------------------------------

        function test_applyRecommendations_data() {
            return [
                { tag: "empty stack", listed: [], ap: true, shows: true },
                { tag: "RAW only", listed: ["RAW"], ap: true, shows: true },
                { tag: "a filter listed", listed: ["Denoise"], ap: true, shows: false },
                { tag: "no Vureruviz row", listed: [], ap: false, shows: false }
            ]
        }

        function test_applyRecommendations(data) {
            if (data.ap)
                controls.setAutopilotSettings({ "Denoise": { "enabled": true } })
            for (const name of data.listed)
                enhancementsModel.append({ "filterName": name })
            const card = makeCard()
            storeList([{ "filterName": "Denoise", "subject": "All" }, { "filterName": "Sharpen", "subject": "Subject" }])
            compare(card.suggestionModel.get(0).isAPFilter, data.ap)
            compare(card.applyButtonShown, data.shows)
            const button = findChild(card, "applyButton")
            compare(button.visible, data.shows)
            if (data.shows) {
                mouseClick(button)
                compare(applyAutopilotToSelectedPrompt.opened, 1)
            }
        }

        // ---- The record of the current image ---------------------------------

        // Another image's subject share must not turn this one's suggestions
        // to "All".
        function test_switchEmptiesTheRecord() {
            const card = makeCard()
            engine.autoProblemsUpdated("a.jpg", { "salientRatio": 0.001, "autoFaces": [] })
            compare(card.internals.problems.salientRatio, 0.001)
            engine.autoProblemsUpdated("other.jpg", { "existText": false })
            compare(card.internals.problems.existText, undefined)
            controls.setCurrentIndex(1)
            compare(card.internals.problems, {})
        }

        // ---- The tutorial list ------------------------------------------------

        function test_noServerNoRequest() {
            mainSettings.featureFlags = { "suggestiontutorial": { "on": true } } // qmllint disable unqualified
            const card = makeCard()
            wait(0)
            compare(loopbackServer.requests, 0) // qmllint disable unqualified
            compare(card.internals.tutorialData, undefined)
        }

        // Served with status 200: the first suggestion's tutorial shows and
        // the third row goes; a click on it opens the video and draws one more.
        function test_tutorialShown() {
            const entry = { "videoUrl": web, "thumbnailUrl": loopbackServer.address + "/thumbnail.png" } // qmllint disable unqualified
            withTutorials(JSON.stringify({ "Face Recovery": entry }), 200)
            const card = makeCard()
            tryVerify(() => card.internals.tutorialData !== undefined)
            compare(loopbackServer.paths(), ["/deploy/VorneLumetra/static/xqjd_suggestion_tutorial.json"]) // qmllint disable unqualified
            storeList([{ "filterName": "Face Recovery", "subject": "" }, { "filterName": "Denoise", "subject": "All" },
                       { "filterName": "Sharpen", "subject": "Subject" }])
            engine.autoPilotFinished("a.jpg", {})
            verify(card.internals.showTutorial)
            compare(card.internals.videoUrl, web)
            compare(rows(card), ["Recover faces", "Denoise all"])
            compare(card.implicitHeight, 112 + 2 * 46 - 30 + 141)
            verify(findChild(card, "tutorial").visible)
            mouseClick(findChild(card, "tutorialArea"))
            compare(urlRecorder.urls, [web]) // qmllint disable unqualified
            verify(!card.internals.showTutorial)
            compare(rows(card).length, 3)
            // Offered once per image.
            engine.autoPilotFinished("a.jpg", {})
            verify(!card.internals.showTutorial)
        }

        // An entry whose video or thumbnail is not a web address is left out
        // and logged, so it is never offered; a web one is.
        function test_tutorialEntries_data() {
            const thumb = "https://thumbs.example/t.jpg"
            return [
                { tag: "web", entry: { "videoUrl": "https://videos.example/f", "thumbnailUrl": thumb }, shown: true },
                { tag: "file video", entry: { "videoUrl": "file:///usr/bin/xterm", "thumbnailUrl": thumb }, shown: false },
                { tag: "file thumbnail", entry: { "videoUrl": "https://videos.example/f",
                                                  "thumbnailUrl": "file:///etc/passwd" }, shown: false }
            ]
        }

        function test_tutorialEntries(data) {
            withTutorials(JSON.stringify({ "Face Recovery": data.entry }), 200)
            if (!data.shown)
                ignoreWarning(new RegExp("Skipped the suggestion tutorial of Face Recovery"))
            mainSettings.showSuggestionTutorial = false // qmllint disable unqualified
            const card = makeCard()
            tryCompare(loopbackServer, "requests", 1) // qmllint disable unqualified
            tryVerify(() => card.internals.tutorialData !== undefined)
            storeList([{ "filterName": "Face Recovery", "subject": "" }, { "filterName": "Denoise", "subject": "All" }])
            card.internals.getVideoIdForFirstSuggestion("Face Recovery")
            compare(card.internals.showTutorial, data.shown)
            compare(card.internals.skippedTutorials, data.shown ? [] : ["Face Recovery"])
        }

        // A list that does not parse or load logs its error and never shows a
        // tutorial; a list of two rows gets a third.
        function test_tutorialFailures_data() {
            return [
                { tag: "invalid JSON", status: 200, body: "{ \"Face Recovery\": ",
                  error: /^Error parsing JSON data from suggestion tutorial.+/ },
                { tag: "not found", status: 404, body: "{}", error: /^Error loading JSON data for suggestions404$/ }
            ]
        }

        function test_tutorialFailures(data) {
            withTutorials(data.body, data.status)
            const card = makeCard()
            tryVerify(() => card.internals.tutorialError !== "")
            verify(data.error.test(card.internals.tutorialError), card.internals.tutorialError)
            compare(card.internals.tutorialData, undefined)
            storeList([{ "filterName": "Face Recovery", "subject": "" }, { "filterName": "Denoise", "subject": "All" }])
            engine.autoPilotFinished("a.jpg", {})
            verify(!card.internals.showTutorial)
            compare(rows(card).length, 3)
        }

        // ---- Regeneration and the collapsed forms ------------------------------

        function test_regeneratedOnManualRun() {
            const card = makeCard()
            storeList([{ "filterName": "Sharpen", "subject": "Subject" }])
            compare(rows(card), ["Sharpen the subject"])
            rightPanel.manuallyTriggeredAP()
            compare(stored().length, 3)
            compare(rows(card).length, 3)
        }

        function test_collapsedAndMinimised() {
            const card = makeCard()
            storeList([{ "filterName": "Denoise", "subject": "All" }, { "filterName": "Sharpen", "subject": "Subject" }])
            card.isPanelCollapsed = true
            compare(card.implicitHeight, 48)
            verify(findChild(card, "collapsedButton").visible)
            verify(!findChild(card, "fullCard").visible)
            compare(findChild(card, "collapsedCount").text, "2")
            mainSettings.rightPanelCollapsed = true // qmllint disable unqualified
            card.minimized = true
            mouseClick(findChild(card, "collapsedButton"))
            verify(!mainSettings.rightPanelCollapsed) // qmllint disable unqualified
            verify(!card.minimized)
            card.isPanelCollapsed = false
            mouseClick(findChild(card, "minimizeButton"))
            verify(card.minimized)
            verify(findChild(card, "minimizedBar").visible)
            mouseClick(findChild(card, "showSuggestions"))
            verify(!card.minimized)
        }
    }
}
