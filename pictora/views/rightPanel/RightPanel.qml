pragma ComponentBehavior: Bound
import QtQuick
import TControls
import pictora

// The right-hand editing panel: the edit modes whose cards replace the
// enhancement stack, the Vureruviz analysis record of the current image, the
// stack's display list and the filter-stack operations (its state object).
// Components inside the panel reach `_top`, `_state`, `_private` and
// `enhancementsModel` by name.
Item {
    id: _top

    enum EditMode {
        None,
        Crop,
        Subject,
        Faces,
        Text,
        Inpaint,
        SuperFocus,
        SuperFocusSelection,
        DustRemoval,
        GanRemoval
    }

    // ---- Inputs -------------------------------------------------------------

    required property TControls controlState
    required property var imageProcessor
    required property var imageData
    required property var maskController
    required property var maskTextures
    required property var currentImage
    required property string currentSource
    required property bool imageIsLoading
    required property bool isLoadingImage
    required property rect currentCropRect
    required property real currentRotation
    required property size currentCropRatio
    required property bool canLensCorrect
    required property bool shiftHeld
    required property var previewPanel
    required property int filesListHeight
    required property size inputSize
    required property bool isPanelCollapsed

    property int numOfRender: 0
    property int numOfSuperFocusEntered: 0
    property bool superFocusTutorialShown: false
    property bool superFocusReeditTutorialShown: false
    property bool superFocusWarningShown: false
    property alias manualHideFaces: _state.manualHideFaces
    property FilterContext filterContext: FilterContext {
        controlState: _top.controlState
        filterName: ""
    }

    // ---- Outputs ------------------------------------------------------------

    readonly property int editMode: _private.editMode
    readonly property bool cardOpen: _state.cardOpen
    readonly property bool expandedFilter: _state.currentFilter !== "" && !_state.cardOpen
    readonly property string currentFilterName: _state.currentFilter
    readonly property var problems: _private.problems
    readonly property int faceCount: _state.faceCount
    readonly property bool saveButtonActive: _state.saveButtonActive
    readonly property bool shouldShowSubject: _state.shouldShowSubject
    readonly property bool shouldShowFaces: _state.shouldShowFaces
    readonly property bool shouldShowCrop: _state.shouldShowCrop
    readonly property bool shouldShowGenerativeSelection: _state.shouldShowGenerativeSelection
    readonly property bool shouldShowInpaintMask: _state.shouldShowInpaintMask
    readonly property bool shouldShowDustMask: _state.shouldShowDustMask
    readonly property bool shouldShowHealMask: _state.shouldShowHealMask
    readonly property string subjectModel: _state.subjectModel
    readonly property var subjectStrokes: _state.subjectStrokes
    readonly property var autopilotFilterOrdering: _state.allFilters
    readonly property bool busyGenerating: PanelRules.busyGenerating(
        _private.editMode, _private.subjectControls,
        !!_top.maskController && _top.maskController.generatingGenerativePreview === true,
        !!_top.previewPanel && [ProgressState.Inpaint_PostProcessing, ProgressState.Inpaint_Initializing,
                                ProgressState.Inpaint_PreCaching].indexOf(_top.previewPanel.progressState) >= 0)
    readonly property bool isAspectRatioLocked: !!_private.cropControls && _private.cropControls.isAspectRatioLocked === true
    readonly property int cropMode: _private.cropControls ? _private.cropControls.cropMode : 0
    readonly property bool enhancementsPanelOpen: !!_private.enhancementsPanel && _private.enhancementsPanel.visible === true
    readonly property alias autopilotStatus: autoPilotStatus
    // The cards the layout places; empty until it does.
    readonly property var subjectControls: _private.subjectControls
    readonly property var textControls: _private.textControls
    readonly property var inpaintControls: _private.inpaintControls
    readonly property var superFocusControls: _private.superFocusControls

    signal requestProc()
    signal procSuperpixels()
    signal runFaceDetection()
    signal cropCanceled(rect prevRect, real prevRotation, size prevCropRatio)
    signal cropApplied()
    signal resetCrop()
    signal setCropRatio(size ratio)
    signal setRotation(real rotation)
    signal flipCropRatio()
    signal saveAsPreset()
    signal editPreset(string name)
    signal deletePreset(string name)
    signal warnAboutDuplicateFilters()
    signal openImageCollection(string filtername)
    signal readyToAddFilters()
    signal presetTriggered()
    signal manuallyTriggeredAP()

    height: parent ? parent.height : 0

    // ---- State --------------------------------------------------------------

    RightPanelState {
        id: _state
        objectName: "_state"
        panel: _top
        internals: _private
    }

    QtObject {
        id: _private
        objectName: "_private"

        property int editMode: RightPanel.EditMode.None
        property var problems: ({})
        property bool previewSubjectMaskHover: false
        property string previewSubjectModel: ""
        property var previewSubjectStrokes: []
        property bool previewFacesHover: false
        readonly property var flattenFilters: PanelRules.flattenFilters
        property string lastFlattenFilter: ""
        property int lastFlattenIndex: -1
        property bool showHistory: false

        // The cards, the picker and the tutorial cards the panel drives;
        // the layout places them and sets these.
        property var cropControls: null
        property var subjectControls: null
        property var textControls: null
        property var inpaintControls: null
        property var superFocusControls: null
        property var dustRemovalControls: null
        property var healingToolControls: null
        property var enhancementsPanel: null
        property var superFocusSelectionTutorial: null
        property var superFocusReeditTutorial: null

        // The stack's rows from the filter order, rebuilt only when the
        // displayed order differs.
        function rebuildDisplayList() {
            const order = _top.controlState.filterOrder
            const shown = []
            for (let i = 0; i < enhancementsModel.count; ++i)
                shown.push(enhancementsModel.get(i).filterName)
            const display = PanelRules.displayRows(order, name => _state.categoryOf(name))
            if (PanelRules.sameList(shown, display.rows))
                return
            enhancementsModel.clear()
            for (const name of display.rows)
                enhancementsModel.append({ "filterName": name })
            _private.lastFlattenFilter = display.lastFlattenFilter
            _private.lastFlattenIndex = display.lastFlattenIndex
            _private.showHistory = false
        }
    }

    ListModel {
        id: enhancementsModel
    }

    // The analysis checklist, shown while the image loads or Vureruviz runs.
    AutoPilotStatus {
        id: autoPilotStatus
        anchors.fill: parent
        visible: _state.runningAutopilot
        controlState: _top.controlState
        imageProcessor: _top.imageProcessor
        isLoadingImage: _top.isLoadingImage
        canLensCorrect: _top.canLensCorrect
        isPanelCollapsed: _top.isPanelCollapsed
    }

    // ---- Connections --------------------------------------------------------

    Connections {
        target: _top.controlState

        function onCurrentIndexChanged() {
            _top.closeRefineMode()
            enhancementsModel.clear()
        }

        // The record is the current image's: a new image starts with none.
        function onCurrentImageChanged() {
            _private.problems = ({})
        }

        function onFilterOrderChanged() {
            _top.requestProc()
            _private.rebuildDisplayList()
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
    }

    Connections {
        target: _private.superFocusControls
        ignoreUnknownSignals: true

        function onRemoveFilter(filter: string) {
            _state.removeFilter(filter)
        }
    }

    onReadyToAddFilters: {
        if (_private.editMode !== RightPanel.EditMode.None)
            return
        const manual = _top.controlState.currentControls.applyAutopilotOnceCalculated === true
        _state.loadNewFiltersIntoEdits(manual)
        _top.controlState.resetManualAPCheck()
    }

    onIsPanelCollapsedChanged: _private.enhancementsPanel?.hide()

    // ---- Edit modes ---------------------------------------------------------

    function switchEditMode(requested: int) {
        let mode = requested
        if (mode === RightPanel.EditMode.Faces && _state.faceCount === -1) {
            mode = RightPanel.EditMode.None
            _top.runFaceDetection()
        }
        if (mode === _private.editMode)
            return
        if (mode === RightPanel.EditMode.None)
            globalFocus.forceActiveFocus() // qmllint disable unqualified

        let closeAfter = false
        const leaving = _private.editMode
        if (leaving === RightPanel.EditMode.Inpaint) {
            const inpaint = _private.inpaintControls
            if (inpaint && !inpaint.isModified()) {
                // The mode first, so that the close inside the removal finds
                // it switched.
                _private.editMode = mode
                _state.removeFilter(inpaint.filterName)
            } else {
                closeAfter = true
            }
        } else if ((leaving === RightPanel.EditMode.SuperFocus || leaving === RightPanel.EditMode.SuperFocusSelection)
                   && mode === RightPanel.EditMode.None) {
            if (superFocusProgressDialogLoader.active) { // qmllint disable unqualified
                // The dialog first: removing a never-rendered filter closes
                // the current filter, which comes back here.
                superFocusProgressDialogLoader.active = false // qmllint disable unqualified
                const card = _private.superFocusControls
                if (card) {
                    card.cancelRender()
                    card.handleCancel()
                }
            }
            closeAfter = true
        }

        if (mode === RightPanel.EditMode.Subject || mode === RightPanel.EditMode.SuperFocusSelection) {
            if (_top.maskController)
                _top.maskController.mode = mainSettings.subjectMaskBrush // qmllint disable unqualified
        } else if (mode === RightPanel.EditMode.Text) {
            if (_top.maskController)
                _top.maskController.mode = mainSettings.textMaskBrush // qmllint disable unqualified
        } else if (mode === RightPanel.EditMode.Inpaint) {
            if (_private.inpaintControls)
                _private.inpaintControls.filterName = _top.controlState.currentCategory
            if (_top.maskController)
                _top.maskController.mode = mainSettings.inpaintMaskBrush // qmllint disable unqualified
        } else if (mode === RightPanel.EditMode.SuperFocus) {
            _top.numOfSuperFocusEntered += 1
            if (_private.superFocusControls)
                _private.superFocusControls.filterName = _top.controlState.currentCategory
        }

        console.log("==<>==", mode, "set")
        _private.editMode = mode
        _private.enhancementsPanel?.hide()

        if (closeAfter)
            _top.closeRefineMode()
    }

    function toggleMode(mode: int) {
        _top.switchEditMode(mode)
    }

    function closeRefineMode() {
        _state.setCurrentFilter("")
    }

    function cancelEdits(force = true) {
        const mode = _private.editMode
        switch (PanelRules.cancelAction(mode)) {
        case "close":
            _top.closeRefineMode()
            return
        case "none":
            _top.switchEditMode(RightPanel.EditMode.None)
            return
        case "inpaint":
            _private.inpaintControls?.handleCancel()
            _top.switchEditMode(RightPanel.EditMode.None)
            return
        case "superFocus": {
            const card = _private.superFocusControls
            if (superFocusProgressDialogLoader.active) { // qmllint disable unqualified
                const dialog = superFocusProgressDialogLoader.item // qmllint disable unqualified
                if (force || (dialog && dialog.cancelling === true)) {
                    card?.cancelRender()
                    superFocusProgressDialogLoader.active = false // qmllint disable unqualified
                } else {
                    dialog?.askToCancel()
                }
                return
            }
            card?.handleCancel()
            _top.switchEditMode(RightPanel.EditMode.None)
            return
        }
        }
        console.error("Unhandled EditMode enum value during cancel:", mode)
        _top.switchEditMode(RightPanel.EditMode.None)
    }

    // ---- Functions of the window and the cards -----------------------------

    function applyAutopilot() {
        _state.loadNewFiltersIntoEdits(true)
    }

    function clearAndAddAutopilotFilters() {
        _state.addFiltersFromAP()
    }

    function toggleAspectRatioLock() {
        if (_private.editMode === RightPanel.EditMode.Crop)
            _private.cropControls?.toggleAspectRatioLock()
    }

    function swapCropAspectRatio() {
        if (_private.editMode === RightPanel.EditMode.Crop)
            _private.cropControls?.swapAspectRatio()
    }

    function toggleEnhancementsPanel() {
        const picker = _private.enhancementsPanel
        if (_state.cardOpen || !picker)
            return
        if (picker.visible) {
            picker.hide()
        } else {
            _top.showEnhancementsPanel()
            picker.focusFirstItem()
        }
    }

    function focusFirstItem() {
        const picker = _private.enhancementsPanel
        if (_state.cardOpen || !picker)
            return
        _top.showEnhancementsPanel()
        picker.focusFirstItem()
    }

    function focusPreset(preset: string) {
        const picker = _private.enhancementsPanel
        if (_state.cardOpen || !picker)
            return
        _top.showEnhancementsPanel()
        picker.focusPreset(preset)
    }

    // Shows the picker with no current filter.
    function showEnhancementsPanel() {
        _top.closeRefineMode()
        _private.enhancementsPanel.visible = true
        _private.enhancementsPanel.clearFocus()
    }

    function addInpaintFilter() {
        _state.addFilterToHistory("Inpaint")
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function addSuperFocusFilter() {
        _state.addFilterToHistory("Vozid Udizi")
        if (!_top.superFocusTutorialShown && !mainSettings.neverShowSuperFocusSelectionTutorial // qmllint disable unqualified
                && _private.superFocusSelectionTutorial)
            _private.superFocusSelectionTutorial.visible = true
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function hideSuperFocusReeditTutorial() {
        _private.superFocusReeditTutorial?.close()
    }

    function hideSuperFocusSelectionTutorial() {
        _private.superFocusSelectionTutorial?.close()
    }

    function removeFilter(filter: string) {
        _state.removeFilter(filter)
    }

    function resetUpscaleModel(model: string) {
        _top.controlState.setModel("Enhance", model)
        _top.controlState.setParam("Enhance", "enabled", true)
    }

    function cancelAp() {
        _top.controlState.setAutopilotEnabled(_top.controlState.currentImage, false)
        _top.controlState.setAutopilotApplied(_top.controlState.currentImage, false)
    }

    function updateAutoScaling() {}

    function undoDustRemoval() { _private.dustRemovalControls?.undo() }
    function redoDustRemoval() { _private.dustRemovalControls?.redo() }
    function decreaseDustBrush() { _private.dustRemovalControls?.decreaseBrush() }
    function increaseDustBrush() { _private.dustRemovalControls?.increaseBrush() }
    function undoGanRemoval() { _private.healingToolControls?.undo() }
    function redoGanRemoval() { _private.healingToolControls?.redo() }
    function decreaseGanBrush() { _private.healingToolControls?.decreaseBrush() }
    function increaseGanBrush() { _private.healingToolControls?.increaseBrush() }
}
