import QtQuick
import TImageSettings
import pictora

// The right panel's state: the current filter, the flags derived from the
// edit mode, hover previews and the current image, and every operation on
// the current image's filter stack. It keeps no copy of the stack: the
// controller's filter order and controls map are the only record.
QtObject {
    id: _state

    // The panel (its inputs and functions) and its internals (`_private`).
    required property var panel
    required property var internals

    property string currentFilter: ""
    property bool manualHideFaces: false

    readonly property var controlState: panel.controlState
    readonly property var imageProcessor: panel.imageProcessor
    readonly property int editMode: internals.editMode

    readonly property bool isRaw: controlState ? controlState.isRaw : false
    readonly property bool canOpenInRAWPipeline: !!panel.imageData && panel.imageData.canOpenInRAWPipeline === true
    readonly property bool autoPilotProcessing: !!controlState
                                                && controlState.currentAutoPilot === TImageSettings.Processing
    readonly property bool runningAutopilot: panel.imageIsLoading || autoPilotProcessing
    readonly property bool cardOpen: editMode !== RightPanel.EditMode.None
    readonly property bool saveButtonActive: !panel.imageIsLoading && !autoPilotProcessing && !cardOpen
    readonly property int faceCount: PanelRules.faceCountOf(internals.problems)
    readonly property bool shouldShowSubject: internals.previewFacesHover ? false
                                              : internals.previewSubjectMaskHover
                                                || editMode === RightPanel.EditMode.Subject
                                                || editMode === RightPanel.EditMode.Text
    readonly property bool shouldShowFaces: internals.previewSubjectMaskHover || faceCount <= 0 ? false
                                            : internals.previewFacesHover
                                              || (editMode === RightPanel.EditMode.Faces && !manualHideFaces)
    readonly property bool shouldShowInpaintMask: editMode === RightPanel.EditMode.Inpaint
    readonly property bool shouldShowDustMask: editMode === RightPanel.EditMode.DustRemoval
    readonly property bool shouldShowHealMask: editMode === RightPanel.EditMode.GanRemoval
    readonly property bool shouldShowCrop: editMode === RightPanel.EditMode.Crop
    readonly property bool shouldShowGenerativeSelection: editMode === RightPanel.EditMode.SuperFocusSelection
    readonly property string subjectModel: {
        if (internals.previewSubjectMaskHover)
            return internals.previewSubjectModel
        // A repair mode shows its own strokes only: the filter's selection
        // model ("All" once the dust render has run) would lay its mask over
        // the whole photograph.
        if (editMode === RightPanel.EditMode.Inpaint || editMode === RightPanel.EditMode.DustRemoval
                || editMode === RightPanel.EditMode.GanRemoval)
            return "None"
        const settings = controlState ? controlState.subjectSettings : undefined
        return settings && settings.model ? settings.model : "None"
    }
    // The repair modes draw the strokes painted for the repair alone: the
    // whole-image fill of an "All" selection would hide the photograph under
    // the overlay before the first stroke.
    readonly property var subjectStrokes: {
        let strokes
        let repairStrokes = false
        if (internals.previewSubjectMaskHover) {
            strokes = internals.previewSubjectStrokes
        } else if (!controlState) {
            strokes = []
        } else if (editMode === RightPanel.EditMode.Inpaint) {
            strokes = controlState.currentInpaintStrokes
            repairStrokes = true
        } else if (editMode === RightPanel.EditMode.DustRemoval) {
            strokes = controlState.currentDustStrokes
            repairStrokes = true
        } else if (editMode === RightPanel.EditMode.GanRemoval) {
            strokes = controlState.currentHealStrokes
            repairStrokes = true
        } else {
            strokes = controlState.subjectSettings.strokes
        }
        return repairStrokes ? (strokes || []).slice() : PanelRules.strokesWithFill(subjectModel, strokes)
    }
    readonly property bool canUseSuperFocus: PanelRules.canUseSuperFocus(
        appContext.isMac, // qmllint disable unqualified
        osUtils.isAppleProcessor(), // qmllint disable unqualified
        mainSettings.deviceId, // qmllint disable unqualified
        osUtils.getAIProcessors().length) // qmllint disable unqualified
    readonly property bool cloudRenderAvailable: (editMode === RightPanel.EditMode.SuperFocus
                                                  || editMode === RightPanel.EditMode.SuperFocusSelection)
                                                 && tAuth.features.pixvault !== false // qmllint disable unqualified
                                                 && mainSettings.allowCloud !== false // qmllint disable unqualified

    readonly property var selectionFilters: PanelRules.selectionFilters
    readonly property var allFilters: PanelRules.allFilters

    // ---- Reading the controller -------------------------------------------

    function controlsOf(filterName: string): var {
        const settings = controlState.currentControls[filterName]
        return settings ? settings : null
    }

    function categoryOf(filterName: string): string {
        const settings = controlsOf(filterName)
        return settings && settings.category ? settings.category : ""
    }

    // ---- Making a filter current ------------------------------------------

    function setCurrentFilter(filterName: string) {
        if (currentFilter === filterName)
            currentFilterChanged()
        else
            currentFilter = filterName
        console.log("Set filtername to " + filterName)
        controlState.setActiveCategory(filterName)
        if (filterName === "") {
            panel.switchEditMode(RightPanel.EditMode.None)
            return
        }
        const settings = controlsOf(filterName)
        if (!settings)
            return
        const category = settings.category ?? ""
        const brisa = filterName.indexOf("Brisa") >= 0
        const rendered = !!settings.params && settings.params.hasRendered === true
        if (!settings.enabled && ["Vozid Udizi", "Cloud", "Dust Removal", "GAN Removal"].indexOf(category) < 0 && !brisa)
            controlState.setParam(filterName, "enabled", true)

        if (category === "Inpaint") {
            panel.switchEditMode(RightPanel.EditMode.Inpaint)
        } else if (category === "Vozid Udizi" || category === "Cloud") {
            if (filterName.indexOf("Enhance") >= 0) {
                // An Upscale rendered in the cloud: nothing to open.
            } else if (brisa) {
                openBrisaDialog(filterName)
            } else if (filterName.indexOf("Dust Removal") >= 0) {
                panel.closeRefineMode()
                panel.switchEditMode(RightPanel.EditMode.DustRemoval)
            } else {
                if (!rendered) {
                    panel.switchEditMode(RightPanel.EditMode.SuperFocus)
                    controlState.setModel(filterName, "SuperFocusV2")
                }
                if (!panel.superFocusReeditTutorialShown
                        && !mainSettings.neverShowSuperFocusReeditTutorial // qmllint disable unqualified
                        && panel.superFocusTutorialShown && rendered) {
                    panel.superFocusReeditTutorialShown = true
                    if (internals.superFocusReeditTutorial)
                        internals.superFocusReeditTutorial.visible = true
                }
            }
        } else if (category === "Dust Removal") {
            if (!rendered) {
                dustRemovalProgressDialogLoader.filterName = filterName // qmllint disable unqualified
                dustRemovalProgressDialogLoader.active = true // qmllint disable unqualified
            } else {
                panel.closeRefineMode()
                panel.switchEditMode(RightPanel.EditMode.DustRemoval)
            }
        } else if (category === "GAN Removal") {
            panel.closeRefineMode()
            panel.switchEditMode(RightPanel.EditMode.GanRemoval)
        } else if (category === "Enhance" && brisa) {
            openBrisaDialog(filterName)
        } else {
            panel.switchEditMode(RightPanel.EditMode.None)
        }
        imageProcessor.editSubjectMask(imageProcessor.inputImage, controlState.subjectSettings)
    }

    function openBrisaDialog(filterName: string) {
        controlState.setParam(filterName, "enabled", false)
        brisaProgressDialogLoader.filterName = filterName // qmllint disable unqualified
        brisaProgressDialogLoader.active = true // qmllint disable unqualified
    }

    // ---- Adding, duplicating and removing ---------------------------------

    function getAdjustedFilterName(category: string): string {
        return PanelRules.adjustedFilterName(category, controlState.filterOrder)
    }

    // The new filter's writes reach the views as one change of the
    // controls map and one of the order: the stack is rebuilt once, from
    // the finished settings, and its controls are not re-evaluated after
    // every write.
    function addFilterToHistory(category: string): string {
        const order = controlState.filterOrder.slice()
        const name = PanelRules.adjustedFilterName(category, order)
        panel.closeRefineMode()
        const kind = category === "Brisa" ? "Enhance" : category
        controlState.beginChanges()
        try {
            addNewFilterToList(name, kind)
            controlState.setFilterOrder(PanelRules.placeFilter(order, name, kind, n => _state.categoryOf(n)))
            if (PanelRules.lockingCategories.indexOf(kind) >= 0)
                lockFilters(name)
        } finally {
            controlState.endChanges()
        }
        setCurrentFilter(name)
        return name
    }

    function addNewFilterToList(filterName: string, category: string) {
        if (filterName !== category)
            panel.warnAboutDuplicateFilters()
        controlState.initializeFilter(filterName, category)
        const proposals = controlState.currentControls.autoPilotSettings
        const proposal = proposals ? proposals[category] : undefined
        if (proposal)
            controlState.setParams(filterName, proposal)
        const brisa = filterName.indexOf("Brisa") >= 0
        // A Brisa filter is rendered on request only, with or without a
        // proposal.
        if (brisa) {
            controlState.setParam(filterName, "enabled", false)
            controlState.setModel(filterName, "irwn")
            controlState.setParam(filterName, "flattened", true)
        }
        if (PanelRules.selectionFilters.indexOf(category) >= 0)
            controlState.initializeSubject(filterName)
        if (category === "Sharpen" || category === "White Balance Adjust") {
            const model = PanelRules.sharpenSubjectModel(mainSettings.autopilotSubjectType, // qmllint disable unqualified
                                                         controlState.getEmbeddingIntelligence())
            controlState.setSubjectSettings(filterName, { "model": model, "strokes": [] })
            if (PanelRules.waitsForSubjectDecision(mainSettings.autopilotSubjectType, // qmllint disable unqualified
                                                   controlState.getEmbeddingIntelligence()))
                noteSubjectFallback(filterName)
        }
        if (category === "Enhance")
            controlState.setParam(filterName, "flattened", true)
        if (category !== "Dust Removal" && !brisa)
            controlState.setParam(filterName, "enabled", true)
        else
            controlState.setParam(filterName, "hasRendered", false)
    }

    // ---- The subject decision arriving after the filters ------------------

    // Image path -> names of its Sharpen and White Balance Adjust filters
    // that got "All" only because the subject decision had not arrived.
    property var subjectFallbacks: ({})

    function noteSubjectFallback(filterName: string) {
        const image = controlState.currentImage
        const fallbacks = Object.assign({}, subjectFallbacks)
        const names = (fallbacks[image] || []).filter(name => name !== filterName)
        names.push(filterName)
        fallbacks[image] = names
        subjectFallbacks = fallbacks
    }

    // The current image's subject decision arrived: its filters still on the
    // untouched fallback take it, so that the image ends with the same
    // selection whether its analysis came before or after its filters.
    function applySubjectDecision(intelligence: var) {
        const image = controlState.currentImage
        const names = subjectFallbacks[image]
        const decision = intelligence ? intelligence.subjectDecision : undefined
        if (!names || typeof decision !== "string" || decision === "")
            return
        const fallbacks = Object.assign({}, subjectFallbacks)
        delete fallbacks[image]
        subjectFallbacks = fallbacks
        for (const name of names) {
            const model = PanelRules.lateSubjectModel(mainSettings.autopilotSubjectType, // qmllint disable unqualified
                                                      categoryOf(name), controlState.getSubjectSettings(name),
                                                      intelligence)
            if (model !== "")
                controlState.setSubjectSettings(name, { "model": model, "strokes": [] })
        }
    }

    function duplicateFilter(index: int) {
        console.log("Duplicating index " + index)
        const source = controlsOf(controlState.filterOrder[index])
        if (!source)
            return
        // The copy reaches the stack with the new filter's own writes.
        controlState.beginChanges()
        try {
            const name = addFilterToHistory(source.category)
            controlState.setParams(name, source)
        } finally {
            controlState.endChanges()
        }
    }

    function removeFilter(filterName: string) {
        const category = categoryOf(filterName)
        if (PanelRules.unlockingCategories.indexOf(category) >= 0) {
            const card = internals.superFocusControls
            if ((category === "Vozid Udizi" || category === "Cloud") && !(card && card.visible))
                eventTracker.track("Vozid Udizi Deleted", { "cloud_rendered": category === "Cloud" }) // qmllint disable unqualified
            unlockFilters(filterName)
        }
        controlState.setFilterOrder(controlState.filterOrder.filter(name => name !== filterName))
        controlState.removeFilterControl(filterName)
        panel.closeRefineMode()
    }

    function removeAllFilters() {
        console.log("Removing filters")
        for (const name of controlState.filterOrder) {
            if (name !== "RAW")
                controlState.removeFilterControl(name)
        }
        const order = canOpenInRAWPipeline ? ["RAW"] : []
        if (order.length > 0 && controlsOf("RAW"))
            controlState.setParam("RAW", "locked", false)
        controlState.setFilterOrder(order)
    }

    function lockFilters(filterName: string) {
        for (const name of PanelRules.namesToLock(controlState.filterOrder, filterName))
            controlState.setParam(name, "locked", true)
    }

    function unlockFilters(filterName: string) {
        for (const name of PanelRules.namesToUnlock(controlState.filterOrder, filterName, n => _state.categoryOf(n)))
            controlState.setParam(name, "locked", false)
    }

    function markLockFilter(filterOrder: var) {
        if (!Array.isArray(filterOrder))
            return
        for (const name of PanelRules.namesToMark(filterOrder))
            controlState.setParam(name, "locked", true)
    }

    // ---- Loading a stack --------------------------------------------------

    // The stack's writes (a RAW filter, Vureruviz's filters, the order and
    // the applied flag) reach the views as one change.
    function loadNewFiltersIntoEdits(manuallyRunAP = false): bool {
        controlState.beginChanges()
        try {
            return loadFiltersHeld(manuallyRunAP)
        } finally {
            controlState.endChanges()
        }
    }

    function loadFiltersHeld(manuallyRunAP: bool): bool {
        const controls = controlState.currentControls
        const order = controlState.filterOrder
        if (controls.initialFiltersApplied === true && !manuallyRunAP) {
            let stack = order.slice()
            if (PanelRules.dropsFaceRecovery(internals.problems)) {
                stack = stack.filter(name => {
                    const settings = controls[name]
                    return !settings || settings.category !== "Face Recovery"
                })
            }
            if (canOpenInRAWPipeline && stack[0] !== "RAW") {
                addFilterToHistory("RAW")
                stack = ["RAW"].concat(stack)
            }
            controlState.setFilterOrder(stack)
        } else if (imageProcessor.recommendFilters || manuallyRunAP) {
            if (order.length > 0) {
                runAutopilotWarning.open() // qmllint disable unqualified
                return false
            }
            addFiltersFromAP()
        } else if (canOpenInRAWPipeline && order[0] !== "RAW") {
            addFilterToHistory("RAW")
        }
        controlState.markInitialFiltersApplied()
        return true
    }

    function addFiltersFromAP() {
        controlState.beginChanges()
        try {
            addProposedFilters()
        } finally {
            controlState.endChanges()
        }
        if (panel.shiftHeld !== panel.enhancementsPanelOpen)
            panel.toggleEnhancementsPanel()
    }

    // Vureruviz's proposal replaces the order; its writes are held back by
    // addFiltersFromAP.
    function addProposedFilters() {
        const categories = PanelRules.autopilotCategories(panel.previewPanel ? panel.previewPanel.faceSizes : [])
        const before = controlState.filterOrder
        const proposals = controlState.currentControls.autoPilotSettings || {}
        const tinySubject = PanelRules.tinySubject(internals.problems)
                          && mainSettings.autopilotSubjectType === "Subject" // qmllint disable unqualified
        const newOrder = []
        for (const category of categories) {
            const proposal = proposals[category]
            if (!proposal || proposal.enabled !== true)
                continue
            const name = category === "RAW" ? "RAW" : PanelRules.adjustedFilterName(category, before)
            addNewFilterToList(name, category)
            newOrder.push(name)
            if (tinySubject)
                controlState.setSubjectSettings(name, { "model": "All", "strokes": [] })
        }
        markLockFilter(newOrder)
        controlState.setFilterOrder(newOrder)
        controlState.setAutopilotEnabled(controlState.currentImage, true)
    }

    function loadPreset(preset: string) {
        const stored = presetsManager.getPreset(preset) // qmllint disable unqualified
        if (!PanelRules.isReadablePreset(stored)) {
            console.warn("Could not apply preset " + preset + ": it has no list of filters and map of controls")
            toaster.queue({ "title": "Could not apply preset", // qmllint disable unqualified
                            "message": "The preset could not be read.", "type": Toaster.Type.Warn })
            return
        }
        const plugin = tIntegrations.isPluginMode // qmllint disable unqualified
        const resizing = !plugin || tIntegrations.resizingSupported // qmllint disable unqualified
        const dng = !plugin || tIntegrations.isDngSupported // qmllint disable unqualified
        // The preset's stack reaches the views as one change.
        controlState.beginChanges()
        let answer
        try {
            answer = controlState.applyPresetToImage(controlState.currentImage, preset, stored.controls,
                                                     stored.filterOrder, resizing, dng)
            loadNewFiltersIntoEdits(false)
            markLockFilter(stored.filterOrder)
        } finally {
            controlState.endChanges()
        }
        if (answer && answer.title && answer.message)
            toaster.queue({ "title": answer.title, "message": answer.message, "type": Toaster.Type.Warn }) // qmllint disable unqualified
        if (panel.shiftHeld)
            panel.focusPreset(preset)
        panel.presetTriggered()
    }

    // ---- Hover previews ---------------------------------------------------

    function toggleHoverPreview(mode: int, filterName: string) {
        internals.previewSubjectMaskHover = false
        internals.previewFacesHover = false
        if (mode === RightPanel.EditMode.None) {
            controlState.setActiveCategory(currentFilter)
            return
        }
        controlState.setActiveCategory(filterName)
        if (mode === RightPanel.EditMode.Subject || mode === RightPanel.EditMode.Text) {
            const settings = controlState.getSubjectSettings(filterName)
            setSubjectHoverPreview(settings.model ?? "", settings.strokes ?? [])
        } else if (mode === RightPanel.EditMode.Faces) {
            internals.previewFacesHover = true
        }
    }

    function setSubjectHoverPreview(model: string, strokes: var) {
        const list = strokes ? strokes : []
        if (model === "" && list.length === 0) {
            toggleHoverPreview(RightPanel.EditMode.None, "")
            return
        }
        if (model !== "" && model !== "All") {
            const textures = panel.maskTextures
            const hashes = textures ? textures.maskHashes : undefined
            if (!hashes || !(model in hashes))
                imageProcessor.editSubjectMask(imageProcessor.inputImage, { "model": model, "strokes": list })
        }
        internals.previewSubjectModel = model
        internals.previewSubjectStrokes = list
        internals.previewSubjectMaskHover = true
    }
}
