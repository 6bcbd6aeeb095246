pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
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
    readonly property alias navigator: navigator
    // The cards the layout places; empty until it does.
    readonly property var subjectControls: _private.subjectControls
    readonly property var textControls: _private.textControls
    readonly property var inpaintControls: _private.inpaintControls
    readonly property var superFocusControls: _private.superFocusControls
    readonly property var dustRemovalControls: _private.dustRemovalControls
    readonly property var healingToolControls: _private.healingToolControls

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

        // Makes a filter current once the change under way has reached
        // every entry.
        function setCurrentFilterLater(name: string) {
            Qt.callLater(_private.repeatCurrentFilter, name, _private.editMode) // qmllint disable type
        }

        // The repeat leaves a card that opened meanwhile (a selection line
        // clicked on a closed entry opens its card in the same turn).
        function repeatCurrentFilter(name: string, mode: int) {
            if (_private.editMode === mode)
                _state.setCurrentFilter(name)
        }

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

        // The crop, Vozid udizi, Remove, Dust & scratch and Spot healing
        // cards are built the first time their mode opens, before their host
        // shows them, and kept from then on: the window's first frame does
        // not wait for them. A card already set here is not replaced.
        function buildCard(name: string) {
            const entry = ({
                "crop": [cropControlCard, cropCard, "cropControls"],
                "superFocus": [superFocusHost, superFocusCardComponent, "superFocusControls"],
                "remove": [removeToolHost, removeCard, "inpaintControls"],
                "dust": [dustRemovalHost, dustRemovalCard, "dustRemovalControls"],
                "healing": [healingToolHost, healingCard, "healingToolControls"]
            })[name]
            if (entry && !entry[0].card && !_private[entry[2]])
                entry[0].card = entry[1].createObject(entry[0])
        }

        // The cloud's estimate of a render in seconds, 0 while none is known.
        readonly property int cloudEstimate: {
            const cloud = tCloud // qmllint disable unqualified
            return cloud && cloud.estimatedSeconds > 0 ? cloud.estimatedSeconds : 0
        }
        readonly property int inpaintStrokeCount: {
            const strokes = _top.controlState ? _top.controlState.currentInpaintStrokes : null
            return strokes ? strokes.length : 0
        }

        // The navigator's fill height, 0 while the slot holds none.
        function navigatorFillHeight(): real {
            for (let i = 0; i < navigator.children.length; ++i) {
                const item = navigator.children[i].navItem
                if (item && item.fillRect)
                    return item.fillRect.height
            }
            return 0
        }

        function modelOf(filterName: string): string {
            const settings = _state.controlsOf(filterName)
            return settings && typeof settings.model === "string" ? settings.model : ""
        }

        // Both render buttons: the dialog first, then the count and the render.
        function render(useCloud: bool) {
            superFocusProgressDialogLoader.active = true // qmllint disable unqualified
            _top.numOfRender += 1
            if (_private.superFocusControls)
                _private.superFocusControls.render(useCloud)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        // The stack's rows from the filter order, rebuilt only when the
        // displayed order differs. While a batch export runs the stack
        // stays empty: every image of the batch would build its entries
        // anew behind the export panel, on the GUI thread, while its render
        // waits. The batch's end builds the current image's.
        function rebuildDisplayList() {
            if (_top.imageProcessor && _top.imageProcessor.exporting === true) {
                enhancementsModel.clear()
                return
            }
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

    Component.onCompleted: {
        _private.enhancementsPanel = enhancementsPanel
        _private.superFocusSelectionTutorial = superFocusSelectionTutorial
        _private.superFocusReeditTutorial = superFocusReeditTutorial
    }

    // ---- Layout -------------------------------------------------------------

    Rectangle {
        objectName: "panelBackground"
        anchors.fill: parent
        anchors.topMargin: navCard.height
        color: BrisaStyle.color.panelBkg
    }

    Column {
        id: rightPanelHeader
        objectName: "rightPanelHeader"
        width: parent.width
        spacing: 0

        Rectangle {
            id: navCard
            objectName: "navCard"
            width: parent.width
            height: visible ? PanelCards.navCardHeight(_private.navigatorFillHeight()) : 0
            color: BrisaStyle.color.panelBkg
            visible: PanelCards.navCardShown(_private.editMode)

            // Takes the left clicks the navigator leaves, so that none
            // reaches what lies under the panel.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton
            }

            Item {
                id: navigator
                objectName: "navigator"
                anchors.fill: parent
            }
        }

        Item {
            id: controlBar
            objectName: "controlBar"
            width: parent.width
            height: visible ? autoPilotControls.implicitHeight + 1 : 0
            visible: navigator.visible && !_state.cardOpen

            AutoPilotControls {
                id: autoPilotControls
                objectName: "autoPilotControls"
                y: 1
                width: parent.width
                height: implicitHeight
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                isPanelCollapsed: _top.isPanelCollapsed
                editMode: _private.editMode
                controlsEnabled: !_state.runningAutopilot

                onAddEnhancementClicked: {
                    if (enhancementsPanel.visible)
                        enhancementsPanel.hide()
                    else
                        enhancementsPanel.show()
                }
            }

            // Where the picker's right edge and arrow point: 5 px left of the
            // Vureruviz card, 24 px above its bottom.
            Item {
                id: pivot
                objectName: "pivot"
                width: 8
                height: 12
                x: autoPilotControls.x - 5 - width
                y: autoPilotControls.y + autoPilotControls.height - 24 - height / 2
                visible: enhancementsPanel.visible
            }

            EnhancementListPanel {
                id: enhancementsPanel
                objectName: "enhancementsPanel"
                width: 215
                visible: false
                shiftHeld: _top.shiftHeld
                filesListHeight: _top.filesListHeight
                controlState: _top.controlState

                onEditPreset: name => _top.editPreset(name)
                onDeletePreset: name => _top.deletePreset(name)
                onUpscaleAdded: autoPilotControls.suggestionCard.removeUpscale()

                function show() {
                    enhancementsPanel.updatePosition()
                    _top.closeRefineMode()
                    enhancementsPanel.visible = true
                    enhancementsPanel.clearFocus()
                }

                function updatePosition() {
                    enhancementsPanel.x = pivot.x - enhancementsPanel.width + 2
                    enhancementsPanel.y = 0
                    const top = enhancementsPanel.mapToItem(_top, 0, 0).y
                    const columnBottom = workingColumn.mapToItem(_top, 0, 0).y + workingColumn.height
                    enhancementsPanel.y += PanelCards.pickerTop(top, enhancementsPanel.height, columnBottom) - top
                }
            }
        }
    }

    Rectangle {
        id: workingColumn
        objectName: "workingColumn"
        anchors.top: rightPanelHeader.bottom
        anchors.topMargin: 1
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        z: 1
        color: BrisaStyle.color.panelBkg
        visible: !_state.cardOpen

        // The analysis checklist, shown while the image loads or Vureruviz
        // runs.
        AutoPilotStatus {
            id: autoPilotStatus
            objectName: "autopilotStatus"
            anchors.fill: parent
            visible: _state.runningAutopilot
            controlState: _top.controlState
            imageProcessor: _top.imageProcessor
            isLoadingImage: _top.isLoadingImage
            canLensCorrect: _top.canLensCorrect
            isPanelCollapsed: _top.isPanelCollapsed
        }

        ListView {
            id: filtersAccordian
            objectName: "filtersAccordian"
            y: 8
            width: parent.width
            height: Math.min(contentHeight, parent.height - 16)
            visible: !autoPilotStatus.visible
            clip: true
            spacing: 1
            interactive: !mouseListener.isMousePressed // qmllint disable unqualified
            model: enhancementsModel
            // Only the height change that follows "View history" is animated.
            property bool showHistoryAnimation: false

            Behavior on height {
                enabled: filtersAccordian.showHistoryAnimation
                NumberAnimation {
                    id: historyAnimation
                    objectName: "historyAnimation"
                    duration: 350
                    easing.type: Easing.OutCubic
                    onRunningChanged: {
                        if (!running)
                            filtersAccordian.showHistoryAnimation = false
                    }
                }
            }

            delegate: Item {
                id: _row
                required property int index
                required property string filterName
                property int draggingIndex: index
                width: filtersAccordian.width
                height: enhancementDelegate.height

                EnhancementsDelegate {
                    id: enhancementDelegate
                    objectName: "enhancementDelegate"
                    width: _row.width
                    controlState: _top.controlState
                    imageProcessor: _top.imageProcessor
                    currentImage: _top.currentImage
                    currentCropRect: _top.currentCropRect
                    originalSize: _top.inputSize
                    inEditMode: _private.editMode
                    filterName: _row.filterName
                    currentSetFilter: _state.currentFilter
                    draggingIndex: _row.draggingIndex
                    subjectControls: _private.subjectControls
                    textControls: _private.textControls
                    lastFlattenLayer: _row.filterName === _private.lastFlattenFilter
                    lastFlattenIndex: _private.lastFlattenIndex
                    visible: !_state.runningAutopilot && (_private.showHistory || !enhancementDelegate.locked)

                    // An entry that opened because its filter became current
                    // asks for what is already so: the repeat waits until that
                    // change has reached every entry.
                    onFilterFocused: {
                        if (_state.currentFilter === enhancementDelegate.filterName)
                            _private.setCurrentFilterLater(enhancementDelegate.filterName)
                        else
                            _state.setCurrentFilter(enhancementDelegate.filterName)
                    }
                    onChangeEditMode: (context, mode) => {
                        _top.filterContext = context
                        _state.setCurrentFilter(enhancementDelegate.filterName)
                        _top.switchEditMode(mode)
                    }
                    onEditSelection: context => {
                        _top.filterContext = context
                        _state.setCurrentFilter(enhancementDelegate.filterName)
                        _top.switchEditMode(enhancementDelegate.editMode)
                    }
                    onHoverPreview: showMask => _state.toggleHoverPreview(
                                        showMask ? enhancementDelegate.editMode : RightPanel.EditMode.None,
                                        enhancementDelegate.filterName)
                    onDuplicateFilter: _state.duplicateFilter(enhancementsModel.count - 1 - _row.index)
                    onRemoveFilter: _state.removeFilter(enhancementDelegate.filterName)
                    onRemoveAll: _state.removeAllFilters()
                    onViewHistory: shouldView => {
                        filtersAccordian.showHistoryAnimation = true
                        _private.showHistory = shouldView
                    }
                }
            }
        }
    }

    // ---- Card hosts ---------------------------------------------------------
    // Each edit mode's card lies between the header and the bottom buttons;
    // a host stays empty until its card is placed into it.

    Rectangle {
        id: cropControlCard
        objectName: "cropControlCard"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        color: BrisaStyle.color.panelBkg
        // The card, built the first time its mode opens.
        property Item card: null
        readonly property bool wanted: _private.editMode === RightPanel.EditMode.Crop

        visible: card !== null && wanted
        onWantedChanged: if (wanted) _private.buildCard("crop")

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            onClicked: globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        Component {
            id: cropCard

            CropControls {
                id: cropControls
                objectName: "cropControls"
                x: 12
                width: parent.width - 24
                controlState: _top.controlState
                currentImage: _top.currentImage
                currentSource: _top.currentSource
                currentCropRect: _top.currentCropRect
                currentRotation: _top.currentRotation
                currentCropRatio: _top.currentCropRatio
                inputSize: _top.inputSize
                isAnimating: false
                actionsEnabled: _private.editMode === RightPanel.EditMode.Crop
                cropMode: CropControls.CropMode.AspectRatio
                Component.onCompleted: _private.cropControls = this

                onCropApplied: {
                    if (modified)
                        _top.cropApplied()
                    _top.switchEditMode(RightPanel.EditMode.None)
                }
                onCropCanceled: (prevRect, prevRotation, prevCropRatio) => {
                    _top.cropCanceled(prevRect, prevRotation, prevCropRatio)
                    _top.cancelEdits()
                }
                onResetCrop: _top.resetCrop()
                onSetCropRatio: ratio => _top.setCropRatio(ratio)
                onSetRotation: rotation => _top.setRotation(rotation)
                onFlipCropRatio: _top.flipCropRatio()
            }
        }
    }

    Item {
        id: superFocusHost
        objectName: "superFocusHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        // The card, built the first time its mode opens.
        property Item card: null
        readonly property bool wanted: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "superFocus"

        visible: card !== null && wanted
        onWantedChanged: if (wanted) _private.buildCard("superFocus")

        Component {
            id: superFocusCardComponent

            SuperFocusControls {
                id: superFocusCard
                objectName: "superFocusControls"
                anchors.fill: parent
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                imageData: _top.imageData
                maskController: _top.maskController
                currentImage: _top.currentImage
                Component.onCompleted: _private.superFocusControls = superFocusCard
                onControlsTabChanged: {
                    const tabMode = superFocusCard.controlsTab ? RightPanel.EditMode.SuperFocus : RightPanel.EditMode.SuperFocusSelection
                    if (_top.editMode === RightPanel.EditMode.SuperFocus || _top.editMode === RightPanel.EditMode.SuperFocusSelection)
                        _top.switchEditMode(tabMode)
                }
                onRenderCompleted: {
                    _top.switchEditMode(RightPanel.EditMode.None)
                    _top.hideSuperFocusSelectionTutorial()
                }
                onProcSuperpixels: _top.procSuperpixels()
                onOpenImageCollection: filter => _top.openImageCollection(filter)
            }
        }
    }

    Item {
        id: removeToolHost
        objectName: "removeToolHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        anchors.bottomMargin: 16
        width: parent.width
        // The card, built the first time its mode opens.
        property Item card: null
        readonly property bool wanted: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "remove"

        visible: card !== null && wanted
        onWantedChanged: if (wanted) _private.buildCard("remove")

        Component {
            id: removeCard

            InpaintControls {
                objectName: "removeToolControls"
                anchors.fill: parent
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                imageData: _top.imageData
                maskController: _top.maskController
                currentImage: _top.currentImage
                inpaintBox: _top.previewPanel ? _top.previewPanel.inpaintBox : Qt.rect(0, 0, 0, 0)
                Component.onCompleted: _private.inpaintControls = this
                onClose: _top.switchEditMode(RightPanel.EditMode.None)
                onProcSuperpixels: _top.procSuperpixels()
            }
        }
    }

    Item {
        id: dustRemovalHost
        objectName: "dustRemovalHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        // The card, built the first time its mode opens.
        property Item card: null
        readonly property bool wanted: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "dust"

        visible: card !== null && wanted
        onWantedChanged: if (wanted) _private.buildCard("dust")

        Component {
            id: dustRemovalCard

            DustRemovalControls {
                objectName: "dustRemovalControls"
                anchors.fill: parent
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                imageData: _top.imageData
                maskController: _top.maskController
                currentImage: _top.currentImage
                filterName: "Dust Removal"
                Component.onCompleted: _private.dustRemovalControls = this
                onClose: _top.switchEditMode(RightPanel.EditMode.None)
            }
        }
    }

    Item {
        id: subjectHost
        objectName: "subjectHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        width: parent.width
        visible: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "subject"

        SubjectControls {
            objectName: "subjectControls"
            anchors.fill: parent
            filterContext: _top.filterContext
            maskController: _top.maskController
            imageProcessor: _top.imageProcessor
            currentImage: _top.currentImage
            Component.onCompleted: _private.subjectControls = this
            onProcSuperpixels: _top.procSuperpixels()
        }
    }

    Item {
        id: healingToolHost
        objectName: "healingToolHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        // The card, built the first time its mode opens.
        property Item card: null
        readonly property bool wanted: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "healing"

        visible: card !== null && wanted
        onWantedChanged: if (wanted) _private.buildCard("healing")

        Component {
            id: healingCard

            HealingToolControls {
                objectName: "healingToolControls"
                anchors.fill: parent
                controlState: _top.controlState
                imageProcessor: _top.imageProcessor
                imageData: _top.imageData
                maskController: _top.maskController
                currentImage: _top.currentImage
                filterName: "GAN Removal"
                Component.onCompleted: _private.healingToolControls = this
                onClose: _top.switchEditMode(RightPanel.EditMode.None)
            }
        }
    }

    Item {
        id: faceSelectionHost
        objectName: "faceSelectionHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        anchors.topMargin: 16
        width: parent.width
        visible: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "faces"

        FaceSelectionControls {
            objectName: "faceSelectionControls"
            anchors.fill: parent
            filterContext: _top.filterContext
            imageProcessor: _top.imageProcessor
        }
    }

    Item {
        id: textHost
        objectName: "textHost"
        anchors.top: rightPanelHeader.bottom
        anchors.bottom: saveButtonGrid.top
        width: parent.width
        visible: PanelCards.cardFor(_private.editMode, _top.isPanelCollapsed) === "text"

        TextControls {
            objectName: "textControls"
            anchors.fill: parent
            anchors.topMargin: 16
            anchors.bottomMargin: 16
            filterContext: _top.filterContext
            maskController: _top.maskController
            imageProcessor: _top.imageProcessor
            currentImage: _top.currentImage
            Component.onCompleted: _private.textControls = this
            onProcSuperpixels: _top.procSuperpixels()
        }
    }

    // ---- Tutorial cards -----------------------------------------------------

    TutorialCarousel {
        id: superFocusSelectionTutorial
        objectName: "superFocusSelectionTutorial"
        x: -16 - width
        y: navCard.y + navCard.height
        width: 268
        height: 350
        z: 2
        visible: false
        extraContent: Component {
            WButton {
                objectName: "switchSelectionButton"
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                height: 31
                width: 268 - 16
                visible: superFocusSelectionTutorial.currentIndex === 0
                text: "Edit selection"
                onClicked: {
                    if (_private.superFocusControls)
                        _private.superFocusControls.controlsTab = false
                    superFocusSelectionTutorial.close()
                }
            }
        }

        onSetDontShowAgain: dontShowAgain => mainSettings.neverShowSuperFocusSelectionTutorial = dontShowAgain // qmllint disable unqualified
        onClose: {
            _top.superFocusTutorialShown = true
            superFocusSelectionTutorial.visible = false
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
        Component.onCompleted: slideContent.append({
            "imgSource": "qrc:/images/super-refocus-tutorial.png",
            "lightImgSource": "qrc:/images/selection-image-light-mode.png",
            "headingText": "Edit the selection to choose what will be refocused",
            "bodyText": "If your original photograph has a shallow depth of field, we recommend selecting just the subject of your image.",
            "hyperLinkText": "Learn more about super focus",
            "hyperLink": PanelCards.documentationLink(appContext.docsUrl), // qmllint disable unqualified
            "videoLink": ""
        })
    }

    TutorialCarousel {
        id: superFocusReeditTutorial
        objectName: "superFocusReeditTutorial"
        x: -16 - width
        y: navCard.y + navCard.height
        width: 268
        height: 423
        z: 3
        visible: false

        onSetDontShowAgain: dontShowAgain => mainSettings.neverShowSuperFocusReeditTutorial = dontShowAgain // qmllint disable unqualified
        onClose: {
            _top.superFocusReeditTutorialShown = true
            superFocusReeditTutorial.visible = false
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
        Component.onCompleted: slideContent.append({
            "imgSource": "qrc:/images/preview-super-focus-image.png",
            "lightImgSource": "qrc:/images/preview-super-focus-image-light-mode.png",
            "headingText": "Preview settings and selections without losing your previous results.",
            "bodyText": "Press 'Render' to apply your changes and replace your previous results with a new image -OR- close the Vozid udizi window to keep your current settings.",
            "hyperLinkText": "",
            "hyperLink": "",
            "videoLink": ""
        })
    }

    TutorialCarousel {
        id: filterTipsTutorial
        objectName: "filterTipsTutorial"
        x: -16 - width
        y: 40
        width: 268
        height: 330
        z: 3
        visible: PanelCards.tipsShown(mainSettings.featureFlags, mainSettings.dismissedTips, _state.currentFilter) // qmllint disable unqualified

        function refill() {
            slideContent.clear()
            for (const slide of PanelCards.tipsOf(mainSettings.featureFlags, _state.currentFilter)) // qmllint disable unqualified
                slideContent.append(PanelCards.slideRecord(slide))
        }

        function dismiss(value: bool) {
            mainSettings.dismissedTips = PanelCards.withDismissed(mainSettings.dismissedTips, // qmllint disable unqualified
                                                                  _state.currentFilter, value)
        }

        onVisibleChanged: if (visible) refill()
        onSetDontShowAgain: dontShowAgain => dismiss(dontShowAgain)
        onClose: {
            dismiss(true)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        Connections {
            target: _state
            function onCurrentFilterChanged() {
                if (filterTipsTutorial.visible)
                    filterTipsTutorial.refill()
            }
        }
    }

    // ---- Bottom buttons -----------------------------------------------------

    GridLayout {
        id: saveButtonGrid
        objectName: "saveButtonGrid"
        anchors.bottom: parent.bottom
        width: parent.width
        height: _state.cloudRenderAvailable ? 96 : 48
        flow: _top.isPanelCollapsed || _state.cloudRenderAvailable ? GridLayout.TopToBottom : GridLayout.LeftToRight
        // As many as there are items: one column or one row.
        rows: 6
        columns: 6
        layoutDirection: Qt.RightToLeft
        rowSpacing: 0
        columnSpacing: 0

        readonly property var shown: PanelCards.bottomItems({
            "editMode": _private.editMode,
            "cloudAvailable": _state.cloudRenderAvailable,
            "estimate": _private.cloudEstimate,
            "requiresRender": !!_private.superFocusControls && _private.superFocusControls.requiresRender === true,
            "focusCardVisible": !!_private.superFocusControls && _private.superFocusControls.visible === true,
            "removeCardVisible": _private.editMode === RightPanel.EditMode.Inpaint && !!_private.inpaintControls,
            "strokes": _private.inpaintStrokeCount,
            "presetShown": PanelCards.presetButtonShown(_top.isPanelCollapsed, _private.editMode, enhancementsModel.count,
                                                        _top.controlState ? _top.controlState.filterOrder : [],
                                                        name => _state.categoryOf(name),
                                                        name => _private.modelOf(name))
        })

        WTieredButton {
            id: cloudRenderButton
            objectName: "cloudRenderButton"
            visible: saveButtonGrid.shown.cloudRender
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            Layout.bottomMargin: 8
            size: WButton.Size.Compact
            singleRow: true
            layoutDirection: Qt.RightToLeft
            iconSource: BrisaStyle.icon.cloud
            text: "Cloud render"
            secondaryText: PanelCards.durationText(PanelCards.cloudSeconds(
                                                       fileUtils.getFileSize(_top.currentSource), // qmllint disable unqualified
                                                       _private.cloudEstimate))
            style: WButtonStyle {
                backgroundColor: BrisaStyle.color.darkGray
                backgroundColorHovered: BrisaStyle.color.black
                backgroundColorSelected: BrisaStyle.color.gray
                backgroundColorDisabled: BrisaStyle.color.darkestGray
                iconColor: BrisaStyle.color.textLight
                iconColorHovered: BrisaStyle.color.textHoverLight
                iconColorSelected: BrisaStyle.color.textLight
                iconColorDisabled: BrisaStyle.color.textDisabled
                labelColor: BrisaStyle.color.textLight
                labelColorHovered: BrisaStyle.color.textHoverLight
                labelColorSelected: BrisaStyle.color.textLight
                labelColorDisabled: BrisaStyle.color.textDisabled
            }

            onClicked: _private.render(true)
        }

        WTieredButton {
            id: superFocusRenderButton
            objectName: "superFocusRenderButton"
            visible: saveButtonGrid.shown.focusRender
            enabled: _state.canUseSuperFocus && appContext.isIntelMac !== true // qmllint disable unqualified
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            Layout.bottomMargin: 8
            style: WButtonStyles.primary
            size: WButton.Size.Compact
            singleRow: true
            fillWidth: true
            layoutDirection: Qt.RightToLeft
            iconSource: BrisaStyle.icon.generativeAI
            text: {
                const card = _private.superFocusControls
                return card && card.hasRendered() ? card.renderButtonText() : "Render on computer"
            }
            onClicked: {
                if (appContext.isMac && Number(osUtils.operatingSystemVersion().split(".")[0]) < 14) { // qmllint disable unqualified
                    superFocusWarningsLoader.active = true // qmllint disable unqualified
                    return
                }
                _private.render(false)
            }
        }

        RowLayout {
            id: removeButtonRow
            objectName: "removeButtonRow"
            visible: saveButtonGrid.shown.removeRow
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            Layout.bottomMargin: 32
            spacing: 5

            WButton {
                objectName: "removeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                text: "Remove"
                onClicked: _private.inpaintControls?.erase()
            }

            WButton {
                objectName: "clearSelectionButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                text: "Clear selection"
                onClicked: _private.inpaintControls?.clearMask()
            }
        }

        WButton {
            id: removalSaveButton
            objectName: "removalSaveButton"
            visible: saveButtonGrid.shown.removalSave
            readonly property bool done: (_top.imageProcessor && _top.imageProcessor.processing === true)
                                         || (!!_private.inpaintControls && _private.inpaintControls.isModified())
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            Layout.bottomMargin: 32
            size: WButton.Size.Compact
            type: done ? WButton.Type.Primary : WButton.Type.Secondary
            text: done ? "Done" : "Cancel"
            onClicked: _top.switchEditMode(RightPanel.EditMode.None)
        }

        WButton {
            id: dustRemovalSaveButton
            objectName: "dustRemovalSaveButton"
            visible: saveButtonGrid.shown.done
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 36
            Layout.bottomMargin: 32
            size: WButton.Size.Compact
            type: WButton.Type.Primary
            text: "Done"
            onClicked: {
                _private.dustRemovalControls?.resetAnimator()
                if (_private.editMode === RightPanel.EditMode.GanRemoval)
                    _top.controlState.setCurrentHealStrokes([])
                else
                    _top.controlState.setCurrentDustStrokes([])
                _top.switchEditMode(RightPanel.EditMode.None)
            }
        }

        WButton {
            id: presetButton
            objectName: "presetButton"
            visible: saveButtonGrid.shown.preset
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.preferredHeight: 42
            Layout.bottomMargin: 36
            size: WButton.Size.Compact
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.preset
            text: "Save edits as a new preset"
            onClicked: _top.saveAsPreset()
        }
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

        function onExportingChanged() {
            _private.rebuildDisplayList()
        }

        function onAutoProblemsUpdated(uid: string, report: var) {
            const input = _top.imageProcessor.inputImage
            if (!input || uid !== input.uid)
                return
            _private.problems = PanelRules.mergeReport(_private.problems, report)
        }

        function onEmbeddingIntelligenceFinished(uid: string, intelligence: var) {
            const input = _top.imageProcessor.inputImage
            if (PanelRules.answersCurrentImage(uid, input && input.uid ? String(input.uid) : "",
                                               _top.controlState.currentImage))
                _state.applySubjectDecision(intelligence)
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
        _private.buildCard(PanelCards.cardFor(mode, false))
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
        if (_private.superFocusControls && (mode === RightPanel.EditMode.SuperFocus || mode === RightPanel.EditMode.SuperFocusSelection))
            _private.superFocusControls.controlsTab = mode === RightPanel.EditMode.SuperFocus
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
