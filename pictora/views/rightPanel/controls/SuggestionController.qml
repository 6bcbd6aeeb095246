import QtQuick
import BrisaUI
import TControls
import pictora

// The rules of the next-enhancement list: draws suggestions from the filter
// statistics, keeps out what is applied, pending, pointless or unavailable,
// takes a suggestion into the stack and stores each image's list in the
// session controller. The list component owns the one instance.
QtObject {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property ListModel suggestionModel

    // The current image's entries {filterName, subject}, in the order added.
    property var existingSuggestions: []
    // The analysis record of the current image, merged from its reports.
    property var problems: ({})
    // Categories the current image's Vureruviz settings enable.
    property var autoPilotFilters: []

    readonly property size imageSize: {
        const path = imageReader.filepath // qmllint disable unqualified
        if (path)
            return imageUtils.imageSize(path) // qmllint disable unqualified
        const input = imageProcessor ? imageProcessor.inputImage : null
        return input && input.image ? imageDataUtils.imageSize(input.image) : Qt.size(0, 0) // qmllint disable unqualified
    }
    readonly property bool tooLarge: SuggestionRules.isTooLarge(imageSize)

    // The record belongs to the image shown: another image's faces, text and
    // subject share must not decide this one's suggestions.
    readonly property Connections _imageChange: Connections {
        target: _top.controlState

        function onCurrentImageChanged() {
            _top.problems = ({})
        }

        function onCurrentIndexChanged() {
            _top.imageChanged()
        }
    }

    readonly property Connections _reports: Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true

        function onAutoProblemsUpdated(uid: string, report: var) {
            const input = _top.imageProcessor.inputImage
            if (!input || uid !== input.uid)
                return
            _top.problems = PanelRules.mergeReport(_top.problems, report)
        }
    }

    function settingsOf(filterName: string): var {
        return controlState.getSubjectSettings(filterName)
    }

    function apSettings(): var {
        const controls = controlState.currentControls
        return controls && controls.autoPilotSettings ? controls.autoPilotSettings : {}
    }

    function collapseSubject(tokens: var): var {
        return SuggestionRules.collapseSubject(tokens)
    }

    function updateExcludedFilters(): var {
        const upscale = apSettings()["Enhance"]
        return SuggestionRules.excludedTokens({
            "record": problems,
            "faceDetectOption": mainSettings.autopilotFaceDetectOption, // qmllint disable unqualified
            "tooLarge": tooLarge,
            "autopilotUpscale": !!upscale && upscale.enabled === true,
            "genai": !!tAuth.features && tAuth.features.genai === true, // qmllint disable unqualified
            "allowGenAi": mainSettings.allowGenAi === true, // qmllint disable unqualified
            "isRaw": _state.isRaw, // qmllint disable unqualified
            "pluginMode": tIntegrations.isPluginMode === true, // qmllint disable unqualified
            "dngSupported": tIntegrations.isDngSupported === true, // qmllint disable unqualified
            "pending": existingSuggestions,
            "order": controlState.filterOrder,
            "settingsOf": name => _top.settingsOf(name)
        })
    }

    function decomposeFilter(token: string): var {
        return SuggestionRules.decomposeFilter(token)
    }

    function getNewFilterSuggestion(): var {
        const applied = SuggestionRules.appliedTokens(controlState.filterOrder, name => _top.settingsOf(name))
        const excluded = updateExcludedFilters()
        console.info("Applied filters: " + JSON.stringify(applied))
        console.info("Excluded filters: " + JSON.stringify(excluded))
        return decomposeFilter(filterGenerator.suggestNextFilter(applied, excluded)) // qmllint disable unqualified
    }

    function setupAPSuggestions() {
        console.info("Setting up AP suggestions")
        for (let i = 0; i < 2; ++i) {
            let entry = SuggestionRules.adjustInitial(getNewFilterSuggestion(), problems.salientRatio,
                                                      mainSettings.autopilotSubjectType, // qmllint disable unqualified
                                                      controlState.getEmbeddingIntelligence())
            if (i === 0) {
                const sample = SuggestionRules.sampleSuggestion(controlState.currentImage)
                if (sample)
                    entry = sample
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
        controlState.setAutoPilotSuggestionOrder(existingSuggestions, controlState.currentImage)
    }

    function startGenerateSuggestion() {
        if (existingSuggestions.length > 0 || _state.runningAutopilot || controlState.currentIndex < 0) // qmllint disable unqualified
            return
        setupAPSuggestions()
        existingSuggestions = controlState.getAutoPilotSuggestionOrder(controlState.currentIndex)
        rebuildRows()
    }

    function regenerateAfterAP() {
        existingSuggestions = []
        setupAPSuggestions()
        existingSuggestions = controlState.getAutoPilotSuggestionOrder(controlState.currentIndex)
        rebuildRows()
    }

    function imageChanged() {
        if (controlState.currentIndex < 0)
            return
        const settings = apSettings()
        autoPilotFilters = _state.allFilters.filter(c => !!settings[c] && settings[c].enabled === true) // qmllint disable unqualified
        existingSuggestions = controlState.getAutoPilotSuggestionOrder(controlState.currentIndex)
        if (SuggestionRules.orderMatchesEntries(controlState.filterOrder, existingSuggestions, name => _top.settingsOf(name)))
            regenerateAfterAP()
        else
            rebuildRows()
    }

    function rebuildRows() {
        suggestionModel.clear()
        for (const entry of existingSuggestions)
            addFilterToModel(entry, autoPilotFilters.indexOf(entry.filterName) >= 0)
    }

    function addFilterToModel(entry: var, isAPFilter = false) {
        suggestionModel.append({ "filterType": getFilterType(entry), "subject": entry.subject || "",
                                 "isAPFilter": isAPFilter })
    }

    function addFilterSuggestion(entry: var) {
        existingSuggestions = existingSuggestions.concat([entry])
        controlState.setAutoPilotSuggestionOrder(existingSuggestions, controlState.currentImage)
        console.info("Adding suggestion " + JSON.stringify(entry))
        addFilterToModel(entry)
    }

    function handleFilterSuggestionClick(row: var, index: int) {
        if (!row || !row.filterType)
            return
        const category = adjustedFilterName(row.filterType)
        const subject = row.subject || ""
        if (category === "")
            return
        // The filter and its selection reach the stack as one change.
        controlState.beginChanges()
        try {
            const name = _state.addFilterToHistory(category) // qmllint disable unqualified
            if (name === "Text Recovery")
                controlState.setSubjectSettings(name, { "model": "Text Recovery", "strokes": [] })
            else if (name !== "Enhance")
                controlState.setSubjectSettings(name, { "model": subject, "strokes": [] })
        } finally {
            controlState.endChanges()
        }
        removeFilterSuggestion(index)
        if (controlState.getNumOfSuggestionsMade(controlState.currentImage) <= 5) {
            const entry = getNewFilterSuggestion()
            if (entry)
                addFilterSuggestion(entry)
        }
    }

    function removeFilterSuggestion(index: int) {
        if (index < 0 || index >= suggestionModel.count)
            return
        const row = suggestionModel.get(index)
        const category = adjustedFilterName(row.filterType)
        const subject = row.subject
        suggestionModel.remove(index)
        existingSuggestions = SuggestionRules.withoutEntry(existingSuggestions, category, subject)
        controlState.setAutoPilotSuggestionOrder(existingSuggestions, controlState.currentImage)
    }

    function removeUpscale() {
        if (existingSuggestions.some(e => e.filterName === "Enhance")) {
            const entry = getNewFilterSuggestion()
            if (entry)
                existingSuggestions = existingSuggestions.concat([entry])
            existingSuggestions = existingSuggestions.filter(e => e.filterName !== "Enhance")
        }
        controlState.setAutoPilotSuggestionOrder(existingSuggestions, controlState.currentImage)
        suggestionModel.clear()
        for (const entry of existingSuggestions)
            addFilterToModel(entry, false)
    }

    function getFilterType(entry: var): string {
        return SuggestionRules.displayName(entry ? entry.filterName : "")
    }

    function adjustedFilterName(displayName: string): string {
        return SuggestionRules.categoryOfDisplay(displayName)
    }

    function getIcon(row: var): string {
        const icon = SuggestionRules.iconOf(adjustedFilterName(row ? row.filterType : ""))
        return icon !== "" ? BrisaStyle.icon[icon] : ""
    }
}
