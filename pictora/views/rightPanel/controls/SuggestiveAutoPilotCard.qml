pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// A Vureruviz suggestion card for the right panel: the current image's next
// enhancements, one of which may be a preset from the user's preset history,
// once per image a tutorial video for the first suggestion, and the "Save
// edits as a new preset" and "Apply recommendations" buttons. It can be
// minimised to a bar and shrinks to one button while the panel is collapsed.
// It reaches the panel's `_state` and `enhancementsModel` by name, so it
// works inside the right panel's document only.
Item {
    id: _top

    required property var imageProcessor
    required property TControls controlState
    required property bool isPanelCollapsed

    readonly property int listViewHeight: calculateListViewHeight()
    property bool showAnalysisLoader: false
    property bool minimized: false
    property bool firstSuggestions: true
    property int suggestionsTaken: 0
    property int suggestionsProvided: 0
    property var autoPilotFilters: []

    readonly property alias suggestionModel: _model
    readonly property alias internals: _private
    readonly property bool presetButtonShown: _private.presetButtonShown
    readonly property bool applyButtonShown: _private.applyButtonShown

    signal saveAsPreset()

    width: parent ? parent.width - 32 : 0
    implicitHeight: _top.isPanelCollapsed ? 48
                                          : SuggestionRules.cardHeight({
                                                "minimized": _top.minimized,
                                                "rows": _model.count,
                                                "entries": _private.numOfSuggestions,
                                                "loader": _top.showAnalysisLoader,
                                                "presetButton": _private.presetButtonShown,
                                                "applyButton": _private.applyButtonShown,
                                                "tutorial": _private.tutorialVisible
                                            })
    height: implicitHeight

    function decomposeFilter(filter: string): var {
        return SuggestionRules.decomposeFilter(filter)
    }

    function calculateListViewHeight(): int {
        return _model.count > 0 ? _model.count * 42 + 4 * (_model.count - 1) : 0
    }

    function onFilterSuggestionClick(row: var, index: int) {
        if (_top.showAnalysisLoader || !row || !row.filterType)
            return
        // A row of the model reads nothing once removed: its values first.
        const preset = row.isPreset === true
        const removedName = preset ? row.filterType : _private.categoryOf(row)
        const subject = row.subject || ""
        _top.suggestionsTaken += 1
        _top.suggestionsProvided = _top.suggestionsTaken + _model.count
        const state = _top.controlState
        if (preset) {
            _state.loadPreset(removedName) // qmllint disable unqualified
        } else {
            state.beginChanges()
            try {
                const name = _state.addFilterToHistory(removedName) // qmllint disable unqualified
                if (name === "Text Recovery")
                    state.setSubjectSettings(name, { "model": "Text Recovery", "strokes": [] })
                else if (name !== "Enhance")
                    state.setSubjectSettings(name, { "model": subject, "strokes": [] })
            } finally {
                state.endChanges()
            }
        }
        if (index >= 0 && index < _model.count)
            _model.remove(index)
        _private.existingSuggestions = SuggestionRules.withoutEntry(_private.existingSuggestions, removedName, subject)
        state.setAutoPilotSuggestionOrder(_private.existingSuggestions, state.currentImage)
        _top.showAnalysisLoader = true
        _loaderTimer.restart()
    }

    function removeUpscale() {
        if (_private.existingSuggestions.some(e => e.filterName === "Enhance")) {
            const entry = _private.getNewFilterSuggestion()
            if (entry)
                _private.existingSuggestions = _private.existingSuggestions.concat([entry])
            _private.existingSuggestions = _private.existingSuggestions.filter(e => e.filterName !== "Enhance")
        }
        _top.controlState.setAutoPilotSuggestionOrder(_private.existingSuggestions, _top.controlState.currentImage)
        _private.rebuildRows(false)
    }

    ListModel {
        id: _model
        onCountChanged: _private.updateHasAPFilters()
    }

    QtObject {
        id: _private
        objectName: "_private"

        property var existingSuggestions: []
        property int numOfSuggestions: 0
        property bool noMoreSuggestion: false
        property var problems: ({})
        readonly property bool runningAutopilot: _state.runningAutopilot === true // qmllint disable unqualified
        property bool hasAPFilters: false
        property string videoUrl: ""
        property string thumbnailUrl: ""
        property bool showTutorial: false
        property var tutorialData: undefined
        property var tutorialShown: []
        property string firstSuggestion: ""
        property string currentUid: ""
        // The last failure of the tutorial list, as logged.
        property string tutorialError: ""
        // Entries of the tutorial list left out, by filter name.
        property var skippedTutorials: []
        property var tutorialRequest: null
        readonly property bool showSuggestionTutorialSettings:
            mainSettings.showSuggestionTutorial // qmllint disable unqualified
            && !!mainSettings.featureFlags // qmllint disable unqualified
            && !!mainSettings.featureFlags["suggestiontutorial"] // qmllint disable unqualified
            && mainSettings.featureFlags["suggestiontutorial"]["on"] !== undefined // qmllint disable unqualified
        readonly property bool tutorialVisible: showTutorial && mainSettings.showSuggestionTutorial // qmllint disable unqualified
        readonly property size imageSize: {
            const path = imageReader.filepath // qmllint disable unqualified
            if (path)
                return imageUtils.imageSize(path) // qmllint disable unqualified
            const input = _top.imageProcessor ? _top.imageProcessor.inputImage : null
            return input && input.image ? imageDataUtils.imageSize(input.image) : Qt.size(0, 0) // qmllint disable unqualified
        }
        readonly property bool tooLarge: SuggestionRules.isTooLarge(imageSize)
        readonly property var listedFilters: {
            const names = []
            const count = enhancementsModel.count // qmllint disable unqualified
            for (let i = 0; i < count; ++i)
                names.push(enhancementsModel.get(i).filterName) // qmllint disable unqualified
            return names
        }
        readonly property bool presetButtonShown:
            SuggestionRules.presetButtonShows(listedFilters.length, _top.controlState ? _top.controlState.filterOrder : [])
        readonly property bool applyButtonShown:
            SuggestionRules.applyButtonShows(mainSettings.rightPanelCollapsed, // qmllint disable unqualified
                                             _top.minimized, listedFilters, hasAPFilters)

        onExistingSuggestionsChanged: {
            numOfSuggestions = existingSuggestions.length
            noMoreSuggestion = existingSuggestions.length === 0
        }

        onShowSuggestionTutorialSettingsChanged: {
            if (!_top.visible)
                return
            const generating = tutorialShown.indexOf(currentUid) < 0 && showSuggestionTutorialSettings
                               && _top.controlState.filterOrder.length === 0
            showTutorial = false
            offerTutorial(generating)
        }

        function categoryOf(row: var): string {
            return row.isPreset ? row.filterType : (row.category || SuggestionRules.categoryOfDisplay(row.filterType))
        }

        function settingsOf(filterName: string): var {
            return _top.controlState.getSubjectSettings(filterName)
        }

        function apSettings(): var {
            const controls = _top.controlState.currentControls
            return controls && controls.autoPilotSettings ? controls.autoPilotSettings : {}
        }

        function enabledAutoPilotFilters(): var {
            const settings = apSettings()
            return _state.allFilters.filter(c => !!settings[c] && settings[c].enabled === true) // qmllint disable unqualified
        }

        function updateExcludedFilters(): var {
            return SuggestionRules.excludedTokens({
                "record": problems,
                "faceDetectOption": mainSettings.autopilotFaceDetectOption, // qmllint disable unqualified
                "tooLarge": tooLarge,
                "autopilotUpscale": false,
                "genai": !!tAuth.features && tAuth.features.genai === true, // qmllint disable unqualified
                "allowGenAi": mainSettings.allowGenAi === true, // qmllint disable unqualified
                "isRaw": _state.isRaw, // qmllint disable unqualified
                "pluginMode": tIntegrations.isPluginMode === true, // qmllint disable unqualified
                "dngSupported": tIntegrations.isDngSupported === true, // qmllint disable unqualified
                "pending": existingSuggestions,
                "order": _top.controlState.filterOrder,
                "settingsOf": name => _private.settingsOf(name),
                "suggestive": true
            })
        }

        function getNewFilterSuggestion(): var {
            const applied = SuggestionRules.appliedTokens(_top.controlState.filterOrder, name => _private.settingsOf(name))
            const excluded = updateExcludedFilters()
            console.info("Applied filters: " + JSON.stringify(applied))
            console.info("Excluded filters: " + JSON.stringify(excluded))
            return SuggestionRules.decomposeFilter(filterGenerator.suggestNextFilter(applied, excluded)) // qmllint disable unqualified
        }

        function presetSuggestion(): var {
            const controls = _top.controlState.currentControls
            if (controls && Array.isArray(controls.presetsApplied) && controls.presetsApplied.length > 0)
                return null
            const engineProblems = _top.imageProcessor && _top.imageProcessor.problems ? _top.imageProcessor.problems : {}
            const bucket = SuggestionRules.presetBucket(engineProblems.auto_blur_level, engineProblems.auto_noise_level,
                                                        imageSize)
            const pick = SuggestionRules.pickPreset(mainSettings.rollingPresetSelections, bucket, // qmllint disable unqualified
                                                    presetsManager.presets, Math.random()) // qmllint disable unqualified
            if (pick.error !== "")
                console.error(pick.error)
            return pick.name !== "" ? { "filterName": pick.name, "subject": "", "isPreset": true } : null
        }

        function setupAPSuggestions(generatingTutorial = false) {
            console.info("Setting up AP suggestions")
            const state = _top.controlState
            const preset = presetSuggestion()
            if (preset)
                existingSuggestions = existingSuggestions.concat([preset])
            const places = generatingTutorial ? 2 : 3
            for (let place = preset ? 1 : 0; place < places; ++place) {
                let entry = SuggestionRules.adjustSuggestive(getNewFilterSuggestion(), problems.salientRatio,
                                                             mainSettings.autopilotSubjectType, // qmllint disable unqualified
                                                             state.getEmbeddingIntelligence())
                if (place === 0) {
                    const sample = SuggestionRules.sampleSuggestion(state.currentImage)
                    if (sample)
                        entry = sample
                    if (entry)
                        entry = { "filterName": entry.filterName, "subject": entry.subject, "demoSuggestion": true }
                }
                if (entry) {
                    existingSuggestions = existingSuggestions.concat([entry])
                    console.info("Adding suggestion " + JSON.stringify(entry))
                }
            }
            if (tooLarge && existingSuggestions.filter(e => e.filterName === "Enhance").length === 1) {
                const replacement = getNewFilterSuggestion()
                console.info("Replacing Enhance suggestion with " + (replacement ? JSON.stringify(replacement) : "")
                             + " due to large image")
                if (replacement)
                    existingSuggestions = existingSuggestions.concat([replacement])
                existingSuggestions = existingSuggestions.filter(e => e.filterName !== "Enhance")
            }
            state.setAutoPilotSuggestionOrder(existingSuggestions, state.currentImage)
        }

        function rowOf(entry: var, isAPFilter: bool): var {
            const preset = entry.isPreset === true
            return { "filterType": preset ? entry.filterName : SuggestionRules.suggestiveDisplayName(entry.filterName),
                     "category": preset ? "" : entry.filterName, "subject": entry.subject || "",
                     "isAPFilter": isAPFilter, "isPreset": preset }
        }

        function isAPEntry(entry: var, sharpenRule: bool): bool {
            if (_top.autoPilotFilters.indexOf(entry.filterName) < 0)
                return false
            return !(sharpenRule && entry.filterName === "Sharpen" && entry.subject !== "Subject")
        }

        // The rows from the entries; sorted when asked.
        function rebuildRows(markAP: bool, sharpenRule = false, sorted = false) {
            let rows = existingSuggestions.map(e => rowOf(e, markAP && isAPEntry(e, sharpenRule)))
            if (sorted)
                rows = SuggestionRules.sortRows(rows)
            _model.clear()
            for (const row of rows)
                _model.append(row)
            updateHasAPFilters()
        }

        function updateHasAPFilters() {
            let any = false
            for (let i = 0; i < _model.count; ++i)
                any = any || _model.get(i).isAPFilter
            hasAPFilters = any
        }

        function addFilterSuggestion(entry: var) {
            existingSuggestions = existingSuggestions.concat([entry])
            _top.controlState.setAutoPilotSuggestionOrder(existingSuggestions, _top.controlState.currentImage)
            console.info("Adding suggestion " + JSON.stringify(entry))
            _model.append(rowOf(entry, false))
            updateHasAPFilters()
        }

        function drawOneMore() {
            const entry = getNewFilterSuggestion()
            if (entry)
                addFilterSuggestion(entry)
        }

        function regenerateAfterAP() {
            if (_top.controlState.currentIndex < 0)
                return
            existingSuggestions = []
            showTutorial = false
            setupAPSuggestions()
            existingSuggestions = _top.controlState.getAutoPilotSuggestionOrder(_top.controlState.currentIndex)
            rebuildRows(true)
        }

        function imageChanged() {
            const state = _top.controlState
            if (state.currentIndex < 0)
                return
            _top.autoPilotFilters = enabledAutoPilotFilters()
            existingSuggestions = state.getAutoPilotSuggestionOrder(state.currentIndex)
            if (SuggestionRules.orderMatchesEntries(state.filterOrder, existingSuggestions, name => _private.settingsOf(name)))
                regenerateAfterAP()
            else
                rebuildRows(true, true, true)
        }

        function autoPilotFinished(uid: string) {
            const state = _top.controlState
            if (state.currentIndex < 0)
                return
            currentUid = uid
            const generating = tutorialShown.indexOf(uid) < 0 && showSuggestionTutorialSettings
            const enabled = enabledAutoPilotFilters()
            _top.autoPilotFilters = _top.autoPilotFilters.concat(enabled.filter(c => _top.autoPilotFilters.indexOf(c) < 0))
            if (existingSuggestions.length === 0 && !runningAutopilot) {
                setupAPSuggestions(generating)
                existingSuggestions = state.getAutoPilotSuggestionOrder(state.currentIndex)
                rebuildRows(true, false, !existingSuggestions.some(e => e.demoSuggestion === true))
            }
            if (showSuggestionTutorialSettings) {
                showTutorial = false
                offerTutorial(generating)
            }
        }

        // Offers the first row's tutorial while generating; with a tutorial a
        // third row goes, without one a list of two gets a third.
        function offerTutorial(generating: bool) {
            if (generating) {
                const first = _model.count > 0 ? _model.get(0) : null
                getVideoIdForFirstSuggestion(first && !first.isPreset ? categoryOf(first) : "")
                if (showTutorial && _model.count === 3) {
                    const dropped = categoryOf(_model.get(2))
                    _model.remove(2)
                    existingSuggestions = existingSuggestions.filter(e => e.filterName !== dropped)
                    updateHasAPFilters()
                }
            }
            if (!showTutorial && _model.count === 2)
                drawOneMore()
        }

        function getVideoIdForFirstSuggestion(name: string) {
            const sample = SuggestionRules.sampleSuggestion(_top.controlState.currentImage)
            const filterName = sample ? sample.filterName : name
            firstSuggestion = filterName
            const entry = tutorialData ? tutorialData[filterName] : undefined
            if (entry && !entry.shown) {
                showTutorial = true
                videoUrl = entry.videoUrl
                thumbnailUrl = entry.thumbnailUrl
            }
        }

        function markTutorialUsed() {
            if (tutorialData && tutorialData[firstSuggestion]) {
                const copy = Object.assign({}, tutorialData)
                copy[firstSuggestion] = Object.assign({}, copy[firstSuggestion], { "shown": true })
                tutorialData = copy
            }
            showTutorial = false
            if (tutorialShown.indexOf(currentUid) < 0)
                tutorialShown = tutorialShown.concat([currentUid])
        }

        function rowClicked(row: var, index: int) {
            if (categoryOf(row) === firstSuggestion && showTutorial) {
                markTutorialUsed()
                drawOneMore()
            }
            _top.onFilterSuggestionClick(row, index)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        function tutorialClicked() {
            BrisaStyle.openWebAddress(videoUrl)
            drawOneMore()
            markTutorialUsed()
        }

        function fetchTutorials() {
            const address = SuggestionRules.tutorialAddress(mainSettings.suggestionTutorialServer) // qmllint disable unqualified
            if (address === "")
                return
            const request = new XMLHttpRequest()
            request.onreadystatechange = () => {
                if (request.readyState !== XMLHttpRequest.DONE)
                    return
                tutorialRequest = null
                if (request.status !== 200) {
                    tutorialFailed("Error loading JSON data for suggestions" + request.status)
                    return
                }
                const list = SuggestionRules.tutorialList(request.responseText)
                if (list.error !== "") {
                    tutorialFailed("Error parsing JSON data from suggestion tutorial" + list.error)
                    return
                }
                for (const name of list.skipped)
                    console.warn("Skipped the suggestion tutorial of " + name + ": its addresses are not web addresses")
                skippedTutorials = list.skipped
                tutorialData = list.data
            }
            request.open("GET", address)
            request.send()
            // Held until it answers, so the collector leaves it running.
            tutorialRequest = request
        }

        function tutorialFailed(text: string) {
            console.error(text)
            tutorialError = text
            showTutorial = false
        }

        function applyRecommendations() {
            const prompt = applyAutopilotToSelectedPrompt // qmllint disable unqualified
            if (!appContext.isMac) { // qmllint disable unqualified
                prompt.open()
            } else if (macUtils.askApplyConfirm(prompt.message, prompt.info) === 1000) { // qmllint disable unqualified
                prompt.applyClicked()
            }
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }

    Component.onCompleted: _private.fetchTutorials()

    Timer {
        id: _loaderTimer
        objectName: "loaderTimer"
        interval: 1000
        onTriggered: {
            _top.showAnalysisLoader = false
            if (_top.controlState.getNumOfSuggestionsMade(_top.controlState.currentImage) <= 5) {
                _private.drawOneMore()
                _top.firstSuggestions = false
            }
        }
    }

    Connections {
        target: _top.controlState

        // The record belongs to the image shown: another image's subject
        // share must not decide this one's suggestions.
        function onCurrentImageChanged() {
            _private.problems = ({})
        }

        function onCurrentIndexChanged() {
            _private.imageChanged()
        }
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true

        function onAutoProblemsUpdated(uid: string, report: var) {
            const input = _top.imageProcessor.inputImage
            if (!input || uid !== input.uid)
                return
            _private.problems = PanelRules.mergeReport(_private.problems, report)
        }

        function onAutoPilotFinished(uid: string) {
            _private.autoPilotFinished(uid)
        }
    }

    Connections {
        target: rightPanel // qmllint disable unqualified
        ignoreUnknownSignals: true

        function onManuallyTriggeredAP() {
            _private.regenerateAfterAP()
        }

        function onPresetTriggered() {
            _private.regenerateAfterAP()
        }
    }

    // ---- Collapsed button ---------------------------------------------------

    Rectangle {
        id: _collapsed
        objectName: "collapsedButton"
        visible: _top.isPanelCollapsed
        anchors.bottom: parent.bottom
        width: 48
        height: 48
        color: _collapsedArea.containsMouse ? BrisaStyle.color.almostBlack : BrisaStyle.color.darkestGray

        Row {
            anchors.centerIn: parent
            WIconImage {
                width: 16
                height: 16
                source: BrisaStyle.darkMode ? BrisaStyle.icon.autoSolid : BrisaStyle.icon.autoBorder
                color: _private.noMoreSuggestion ? BrisaStyle.color.lightestGray
                                                 : (BrisaStyle.darkMode ? BrisaStyle.color.primeGreen : "transparent")
            }
            WLabel {
                objectName: "collapsedCount"
                visible: !_private.noMoreSuggestion
                rightPadding: 6
                type: WLabel.Type.Title
                color: BrisaStyle.color.primeGreen
                text: String(_private.numOfSuggestions)
            }
        }

        MouseArea {
            id: _collapsedArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: {
                mainSettings.rightPanelCollapsed = false // qmllint disable unqualified
                _top.minimized = false
                globalFocus.forceActiveFocus() // qmllint disable unqualified
            }
        }

        WHoverTip {
            alignment: WTooltipPlane.Alignment.Left
            hugContents: true
            text: _private.numOfSuggestions + " new suggestions"
        }
    }

    // ---- Minimised bar ------------------------------------------------------

    RowLayout {
        objectName: "minimizedBar"
        visible: !_top.isPanelCollapsed && _top.minimized
        anchors.bottom: parent.bottom
        width: parent.width
        height: 42
        spacing: 8

        Rectangle {
            objectName: "showSuggestions"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 4
            color: _showArea.containsMouse ? BrisaStyle.color.almostBlack : BrisaStyle.color.darkerGray

            Row {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 16
                spacing: 8
                WIconImage {
                    width: 16
                    height: 16
                    source: BrisaStyle.icon.autoSolid
                    color: BrisaStyle.darkMode ? BrisaStyle.color.alwaysPrimeGreen : BrisaStyle.color.alwaysDark
                }
                WLabel {
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.primeGreen
                    text: "Show suggestions"
                }
            }

            MouseArea {
                id: _showArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    _top.minimized = false
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }

        WButton {
            id: _smallPreset
            objectName: "minimizedPresetButton"
            visible: _private.presetButtonShown
            Layout.preferredWidth: 42
            Layout.fillHeight: true
            type: WButton.Type.Secondary
            size: WButton.Size.Compact
            iconSource: BrisaStyle.icon.plusCircle
            onClicked: _top.saveAsPreset()

            WHoverTip {
                target: _smallPreset
                alignment: WTooltipPlane.Alignment.Top
                hugContents: true
                centerPivot: false
                pivot: -25
                text: "Save as preset"
            }
        }
    }

    // ---- Full card ----------------------------------------------------------

    Item {
        id: _full
        objectName: "fullCard"
        visible: !_top.isPanelCollapsed && !_top.minimized
        anchors.fill: parent

        Item {
            id: _header
            width: parent.width
            height: 32

            WIconImage {
                visible: !_private.noMoreSuggestion
                y: 4
                width: 16
                height: 16
                source: BrisaStyle.icon.autoSolid
                color: BrisaStyle.darkMode ? BrisaStyle.color.alwaysPrimeGreen : BrisaStyle.color.alwaysDark
            }

            WLabel {
                objectName: "heading"
                x: 16 + 4
                visible: !_private.noMoreSuggestion || _top.showAnalysisLoader
                type: WLabel.Type.Body
                color: BrisaStyle.color.primeGreen
                text: _top.firstSuggestions ? "Here are some suggestions to get \nyou started..."
                                            : "Here are a few more ideas for your \nimage..."
            }

            WLabel {
                objectName: "noMoreText"
                x: 3
                visible: _private.noMoreSuggestion && !_top.showAnalysisLoader
                type: WLabel.Type.Footnote
                color: BrisaStyle.color.lighterGray
                text: "No more suggestions for this image"
            }

            WButton {
                objectName: "minimizeButton"
                anchors.right: parent.right
                type: WButton.Type.Tertiary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.close
                iconSize: 12
                onClicked: {
                    _top.minimized = true
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }

        Item {
            id: _tutorial
            objectName: "tutorial"
            visible: _private.tutorialVisible
            anchors.top: _header.bottom
            anchors.topMargin: 10
            width: parent.width
            height: visible ? 135 : 0

            Image {
                id: _thumbnail
                anchors.fill: parent
                visible: false
                source: _private.tutorialVisible ? _private.thumbnailUrl : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                autoTransform: true
                mipmap: true
                sourceSize.width: 498
                sourceSize.height: 302
            }

            TRoundedRectangle {
                id: _thumbnailMask
                anchors.fill: parent
                visible: false
                color: "black"
                radius: 4
            }

            TMaskShader {
                anchors.fill: parent
                source: ShaderEffectSource {
                    sourceItem: _thumbnail
                    hideSource: true
                }
                mask: ShaderEffectSource {
                    sourceItem: _thumbnailMask
                    hideSource: true
                }
            }

            WIconImage {
                anchors.centerIn: parent
                width: 20
                height: 26
                source: BrisaStyle.icon.playSolid
                color: BrisaStyle.color.alwaysLight
            }

            MouseArea {
                objectName: "tutorialArea"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: _private.tutorialClicked()
            }
        }

        ListView {
            id: _list
            objectName: "suggestionList"
            anchors.top: _private.tutorialVisible ? _tutorial.bottom : _header.bottom
            anchors.topMargin: _private.tutorialVisible ? 4 : 10
            width: parent.width
            height: _top.listViewHeight
            spacing: 4
            clip: true
            interactive: false
            model: _model
            delegate: Item {
                id: _row
                required property int index
                required property string filterType
                required property string category
                required property string subject
                required property bool isAPFilter
                required property bool isPreset
                width: _list.width
                height: 42

                SuggestiveFilterDelegate {
                    anchors.fill: parent
                    filterType: _row.filterType
                    subject: _row.subject
                    isAutopilotSuggestion: _row.isAPFilter
                    iconSource: _row.isPreset ? BrisaStyle.icon.preset
                                              : (SuggestionRules.iconOf(_row.category) !== ""
                                                 ? BrisaStyle.icon[SuggestionRules.iconOf(_row.category)] : "")
                    onHoverPreview: (model, strokes) => _state.setSubjectHoverPreview(model, strokes) // qmllint disable unqualified
                    onClicked: _private.rowClicked({ "filterType": _row.filterType, "category": _row.category,
                                                     "subject": _row.subject, "isPreset": _row.isPreset }, _row.index)
                }
            }

            add: Transition {
                SequentialAnimation {
                    NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 }
                    NumberAnimation { property: "height"; from: 0; to: 42; duration: 200 }
                }
            }
            remove: Transition {
                SequentialAnimation {
                    NumberAnimation { property: "opacity"; to: 0; duration: 100 }
                    NumberAnimation { property: "height"; to: 0; duration: 100 }
                }
            }
            displaced: Transition {
                NumberAnimation { properties: "x,y"; duration: 400 }
            }
        }

        ColumnLayout {
            anchors.bottom: parent.bottom
            width: parent.width
            spacing: 0

            RowLayout {
                objectName: "loaderRow"
                visible: _top.showAnalysisLoader
                Layout.margins: 8
                spacing: 16
                WBusySpinner {
                    size: 12
                    running: _top.showAnalysisLoader
                }
                WLabel {
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.primeBlue
                    text: "Analyzing image..."
                }
            }

            RowLayout {
                id: _explanation
                objectName: "explanationRow"
                visible: !_private.noMoreSuggestion
                Layout.margins: 8
                spacing: 4
                WIconImage {
                    Layout.leftMargin: 3
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    source: BrisaStyle.icon.info
                    color: BrisaStyle.color.lighterGray
                }
                WLabel {
                    id: _explanationText
                    type: WLabel.Type.Footnote
                    color: BrisaStyle.color.lighterGray
                    text: "How do we make suggestions?"

                    WHoverTip {
                        target: _explanationText
                        alignment: WTooltipPlane.Alignment.Top
                        offsetY: -8
                        hugContents: true
                        text: "Suggestions are generated using <br>" + "Vureruviz image analysis, your editing <br>"
                              + "history and our recommendation engine."
                    }
                }
            }

            WButton {
                objectName: "presetButton"
                visible: _private.presetButtonShown
                Layout.fillWidth: true
                Layout.preferredHeight: 42
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                iconSource: BrisaStyle.icon.plusCircle
                text: "Save edits as a new preset"
                onClicked: _top.saveAsPreset()
            }

            WButton {
                objectName: "applyButton"
                visible: _private.applyButtonShown
                Layout.fillWidth: true
                Layout.preferredHeight: 42
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                onClicked: _private.applyRecommendations()

                WLabel {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textLight
                    text: "Apply recommendations"
                }
                WAutoPilotDot {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    modified: true
                }
            }
        }
    }
}
