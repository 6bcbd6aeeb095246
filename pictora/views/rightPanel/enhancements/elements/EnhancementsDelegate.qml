import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// One entry of the enhancement stack: the filter's icon and label, the busy
// spinner, the selection line, the raw warning, the hover eye and trash, the
// expand arrow and the right-click menu; expanded, the control of its
// category, made with an expanded entry (collapsed, it is made between frames
// first, and the other eight follow).
// The newest flattening entry also carries the flatten row. Only hide and
// show write the controls map here; every other action is a signal the right
// panel carries out.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var currentImage
    required property int inEditMode
    required property size originalSize
    required property rect currentCropRect
    required property var subjectControls
    required property var textControls
    required property string currentSetFilter
    required property string filterName
    property bool lastFlattenLayer: false
    property int lastFlattenIndex: 0
    property int draggingIndex: 0

    property bool isExpanded: false
    property bool lockedHidden: true

    readonly property int editMode: _private.row.editMode
    // All nine hosted controls are made with every section (the hidden ones
    // follow the entry).
    readonly property bool controlsMade: _private.made(_denoiseLoader) && _private.made(_expoLoader)
                                         && _private.made(_faceLoader) && _private.made(_rawLoader)
                                         && _private.made(_resolutionLoader) && _private.made(_sharpenLoader)
                                         && _private.made(_textLoader) && _private.made(_wbLoader)
                                         && _private.made(_superFocusLoader)
    readonly property bool locked: _private.locked
    readonly property FilterContext filterContext: FilterContext {
        controlState: _top.controlState
        filterName: _top.filterName
    }

    signal filterFocused()
    signal changeEditMode(FilterContext context, int editMode)
    signal editSelection(FilterContext context)
    signal hoverPreview(bool showMask)
    signal duplicateFilter()
    signal removeFilter()
    signal removeAll()
    signal viewHistory(bool shouldView)

    height: StackRules.entryHeight(_top.visible, _area.height, _top.isExpanded, _private.flattenShown)

    function expand() {
        if (_top.isExpanded || !_private.enabled)
            return
        _top.isExpanded = true
        _top.filterFocused()
    }

    function collapse() {
        if (!_top.isExpanded)
            return
        _top.isExpanded = false
    }

    function toggleExpansion() {
        if (_top.isExpanded)
            _top.collapse()
        else
            _top.expand()
    }

    // The right-click menu, made on first use.
    function makeMenu(): WMenu {
        if (_private.menu === null)
            _private.menu = _menuComponent.createObject(_top) as WMenu
        return _private.menu
    }

    function setEditMode(editMode: int) {
        _top.changeEditMode(_top.filterContext, editMode)
    }

    function toggleHover(editMode: int) {
        _top.controlState.setActiveCategory(_top.filterName)
        _top.hoverPreview(editMode !== RightPanel.EditMode.None)
    }

    onCurrentSetFilterChanged: {
        if (StackRules.expandsFor(_top.currentSetFilter, _top.filterName))
            _top.expand()
        else
            _top.collapse()
    }

    Component.onCompleted: console.debug("Completed creating controls for " + _top.filterName, _private.category)

    QtObject {
        id: _private

        readonly property var currentControls: _top.filterContext.currentControls
        readonly property string category: _private.currentControls.category ?? ""
        readonly property string model: _private.currentControls.model ?? ""
        readonly property bool enabled: _private.currentControls.enabled === true
        readonly property bool locked: _private.currentControls.locked === true
        readonly property var row: StackRules.entryRow(_private.category, _top.filterName, _private.model)
        readonly property string displayText: _private.row.label
        readonly property color displayTextColor: _private.enabled && !_private.locked ? BrisaStyle.color.lightestGray
                                                                                      : BrisaStyle.color.textDisabled
        readonly property bool containsSubjectMask: StackRules.containsSubjectMask(_private.currentControls.params,
                                                                                  _private.currentControls.subjectSettings)
        readonly property bool shouldShowSubheader: StackRules.shouldShowSubheader(_private.locked, _private.row.editMode,
                                                                                  _private.containsSubjectMask)
        readonly property string selectionText: StackRules.selectionText(_private.row.editMode,
                                                                          _private.currentControls.subjectSettings,
                                                                          _private.currentControls.params)
        readonly property bool anyIconMA: _headerArea.containsMouse || _eyeArea.containsMouse
                                          || _trashArea.containsMouse || _selectionArea.containsMouse
        readonly property bool lastFilter: _top.controlState
                                           && _top.draggingIndex === _top.controlState.filterOrder.length - 1
        readonly property int filterCount: _top.controlState ? _top.controlState.filterOrder.length : 0
        readonly property int flattenedCount: StackRules.flattenedCount(_private.filterCount, _top.lastFlattenIndex)
        readonly property bool flattenShown: StackRules.flattenRowShown(_private.category, _top.lastFlattenLayer,
                                                                        _private.flattenedCount)
        readonly property color headerColor: _private.locked ? BrisaStyle.color.black : BrisaStyle.color.panelBkg
        readonly property var menuItems: StackRules.menuItems(_private.category, _private.enabled, _private.locked,
                                                              _private.displayText, _private.filterCount)
        property string spinnerFilter: ""
        readonly property bool spinnerShown: _private.spinnerFilter !== "" && _private.spinnerFilter === _top.filterName
                                             && _private.enabled && !_private.locked

        onEnabledChanged: _top.collapse()

        function toggleEnabled() {
            const steps = StackRules.toggleSteps(_top.filterName, _private.category, _private.model, _private.enabled)
            for (const step of steps) {
                if (step.resetUpscaleModel !== undefined)
                    rightPanel.resetUpscaleModel(step.resetUpscaleModel) // qmllint disable unqualified
                else
                    _top.controlState.setParam(_top.filterName, step.setParam[0], step.setParam[1])
            }
        }

        function hostedVisible(control: string): bool {
            return StackRules.controlVisible(control, _private.category, _top.filterName, _top.inEditMode)
        }

        // A hosted control exists with every section.
        function made(loader: Loader): bool {
            return loader.item !== null && (loader.item as FilterControlFrame).sectionsMade
        }

        function madeAtOnce(control: string): bool {
            return StackRules.controlMadeAtOnce(control, _private.category, _top.filterName, _top.isExpanded)
        }

        // The entry's own control is made first; the other eight wait until
        // it exists, unless one is needed at once.
        readonly property string ownControl: StackRules.entryRow(_private.category, _top.filterName, "").control
        property bool ownMade: false

        function started(control: string): bool {
            return _private.ownMade || _private.ownControl === "" || control === _private.ownControl
                   || _private.madeAtOnce(control)
        }

        function loaded(control: string) {
            if (control === _private.ownControl)
                _private.ownMade = true
        }

        property WMenu menu: null

        function subjectHover(hovered: bool) {
            _top.toggleHover(hovered ? RightPanel.EditMode.Subject : RightPanel.EditMode.None)
        }
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onFinishedFilterChanged() {
            _private.spinnerFilter = StackRules.spinnerFilter(_top.imageProcessor.finishedFilter)
        }
        // The engine keeps naming its last step after the render has ended:
        // the spinner stops once the engine is idle.
        function onProcessingChanged() {
            if (!_top.imageProcessor.processing)
                _private.spinnerFilter = ""
        }
    }

    // The entry's ground, reaching 4 px above it.
    Rectangle {
        y: -4
        width: parent.width
        height: parent.height
        color: _private.headerColor
    }

    // ---- Header row ---------------------------------------------------------

    Rectangle {
        id: _header
        objectName: "header"
        width: parent.width
        height: 32
        color: _private.headerColor

        MouseArea {
            id: _headerArea
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            hoverEnabled: true
            enabled: !_private.locked
            cursorShape: _private.locked ? Qt.ArrowCursor : Qt.PointingHandCursor
            onClicked: mouse => {
                if (mouse.button === Qt.RightButton)
                    _top.makeMenu().popup(Qt.point(_top.width - 200 - 4, 48))
                else
                    _top.toggleExpansion()
            }
        }

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 0

            Item {
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16

                WIconImage {
                    objectName: "categoryIcon"
                    anchors.fill: parent
                    visible: !_private.spinnerShown && _private.row.icon !== ""
                    source: _private.row.icon !== "" ? BrisaStyle.icon[_private.row.icon] : ""
                    sourceSize.width: 16
                    sourceSize.height: 16
                    color: _private.locked ? BrisaStyle.color.textDisabled
                         : _private.enabled ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray
                }

                WBusySpinner {
                    objectName: "spinner"
                    anchors.centerIn: parent
                    size: 16
                    running: _private.spinnerFilter !== "" && _private.spinnerFilter === _top.filterName
                    visible: _private.spinnerShown
                }
            }

            Item {
                Layout.preferredWidth: 16
            }

            Column {
                Layout.fillWidth: false
                spacing: 6

                // The label is 10 px high above the selection line.
                Item {
                    width: _label.implicitWidth
                    height: _private.shouldShowSubheader ? 10 : _label.implicitHeight

                    WLabel {
                        id: _label
                        objectName: "label"
                        anchors.verticalCenter: parent.verticalCenter
                        type: WLabel.Type.Body
                        font.weight: 600
                        color: _private.displayTextColor
                        text: _private.displayText
                    }
                }

                WLabel {
                    objectName: "selectionLine"
                    visible: _private.shouldShowSubheader
                    type: WLabel.Type.Footnote
                    color: _selectionArea.containsMouse ? BrisaStyle.color.primeBlue : BrisaStyle.color.gray
                    text: _private.selectionText

                    MouseArea {
                        id: _selectionArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: _top.editSelection(_top.filterContext)
                        onContainsMouseChanged: {
                            if (_top.editMode !== RightPanel.EditMode.Subject || _private.containsSubjectMask)
                                _top.hoverPreview(_selectionArea.containsMouse)
                        }
                    }
                }
            }

            Item {
                Layout.preferredWidth: 8
            }

            WIconImage {
                objectName: "rawWarning"
                Layout.preferredWidth: 12
                Layout.preferredHeight: 12
                Layout.alignment: Qt.AlignVCenter
                visible: (_private.category === "Exposure Adjust" || _private.category === "White Balance Adjust")
                         && _top.controlState.isRaw
                source: BrisaStyle.icon.info
                sourceSize.width: 12
                sourceSize.height: 12
                color: BrisaStyle.darkMode ? BrisaStyle.color.warningYellow : BrisaStyle.color.alwaysDark

                WHoverTip {
                    hugContents: true
                    text: "RAW images will be converted to TIFF<br>when exporting with this enhancement"
                }
            }

            Item {
                Layout.fillWidth: true
            }

            Item {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                visible: _private.category !== "RAW" && (!_private.enabled || (_private.anyIconMA && !_private.locked))

                WIconImage {
                    objectName: "eye"
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    sourceSize.width: 12
                    sourceSize.height: 12
                    source: _private.enabled ? BrisaStyle.icon.visibleEye : BrisaStyle.icon.invisibleEye
                    color: _eyeArea.containsMouse ? BrisaStyle.color.white : BrisaStyle.color.lightGray
                }

                MouseArea {
                    id: _eyeArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: !_private.locked
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _private.toggleEnabled()
                }
            }

            Item {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                visible: _private.category !== "RAW"

                WIconImage {
                    objectName: "trash"
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    sourceSize.width: 12
                    sourceSize.height: 12
                    visible: !_private.locked && _private.anyIconMA
                    source: BrisaStyle.icon.trash
                    color: _trashArea.containsMouse ? BrisaStyle.color.white : BrisaStyle.color.lightGray
                }

                // Keeps the trash icon's place while it is hidden.
                Rectangle {
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    visible: !(!_private.locked && _private.anyIconMA)
                    color: _private.headerColor
                }

                MouseArea {
                    id: _trashArea
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: !_private.locked && _private.anyIconMA
                    cursorShape: Qt.PointingHandCursor
                    onClicked: _top.removeFilter()
                }
            }

            Item {
                Layout.preferredWidth: 28
                Layout.preferredHeight: 28
                visible: _private.row.arrow && !_private.locked

                WIconImage {
                    objectName: "arrow"
                    anchors.centerIn: parent
                    width: 12
                    height: 12
                    sourceSize.width: 12
                    sourceSize.height: 12
                    source: _top.isExpanded ? BrisaStyle.icon.arrowUp : BrisaStyle.icon.arrowDown
                    color: _arrowArea.containsMouse ? BrisaStyle.color.white : BrisaStyle.color.gray
                }

                MouseArea {
                    id: _arrowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: {
                        if (_private.enabled)
                            _top.toggleExpansion()
                    }
                }
            }
        }
    }

    // The right-click menu, made when first asked for (`makeMenu`). This
    // document's components are not bound (the hosted controls' loaders
    // cannot make bound ones): it reaches the entry by id.
    Component {
        id: _menuComponent

        // qmllint disable unqualified
        WMenu {
            objectName: "menu"
            width: 200
            pivot: 200 - 48 / 2 + 4

            WMenuItem {
                objectName: "toggleItem"
                text: _private.menuItems[0].text
                iconSource: BrisaStyle.icon[_private.menuItems[0].icon]
                visible: _private.menuItems[0].shown
                enabled: _private.menuItems[0].enabled
                onTriggered: _private.toggleEnabled()
            }

            WMenuItem {
                objectName: "duplicateItem"
                text: _private.menuItems[1].text
                iconSource: BrisaStyle.icon.copy
                visible: _private.menuItems[1].shown
                enabled: _private.menuItems[1].enabled
                onTriggered: _top.duplicateFilter()
            }

            WMenuItem {
                objectName: "removeItem"
                text: _private.menuItems[2].text
                iconSource: BrisaStyle.icon.trash
                visible: _private.menuItems[2].shown
                enabled: _private.menuItems[2].enabled
                onTriggered: _top.removeFilter()
            }

            WMenuItem {
                objectName: "removeAllItem"
                text: _private.menuItems[3].text
                visible: _private.menuItems[3].shown
                enabled: _private.menuItems[3].enabled
                onTriggered: _top.removeAll()
            }
        }
        // qmllint enable unqualified
    }

    // ---- Expanded area: one of each control, the filter's own shown -------

    Item {
        id: _area
        objectName: "expandedArea"
        y: 32 + 8
        width: parent.width
        height: _top.isExpanded ? _controls.implicitHeight : 0
        clip: true

        Behavior on height {
            NumberAnimation {
                duration: 350
                easing.type: Easing.OutCubic
            }
        }

        // The control of the entry's category, the only one that can show,
        // is made with the entry while it is expanded; collapsed, it is
        // incubated between frames, first, and the other eight follow. The
        // control and its sections are finished at once when the entry
        // expands, or when it takes the category of a control not made yet
        // while expanded. A control's sections count as seen only while the
        // entry is expanded and the control shows. The loaders make them
        // outside this document's context, so they cannot be bound
        // components: they reach the entry by id through the context they
        // are declared in.
        Column {
            id: _controls
            width: parent.width

            // qmllint disable unqualified

            Loader {
                id: _denoiseLoader
                width: parent.width
                visible: _private.hostedVisible("DenoiseFilterControl")
                asynchronous: !_private.madeAtOnce("DenoiseFilterControl")
                active: _private.started("DenoiseFilterControl")
                onLoaded: _private.loaded("DenoiseFilterControl")
                sourceComponent: DenoiseFilterControl {
                    objectName: "DenoiseFilterControl"
                    seen: _top.isExpanded && _denoiseLoader.visible
                    filterContext: _top.filterContext
                    subjectControls: _top.subjectControls
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Subject)
                    onToggleHoverPreview: hovered => _private.subjectHover(hovered)
                }
            }

            Loader {
                id: _expoLoader
                width: parent.width
                visible: _private.hostedVisible("ExpoFilterControl")
                asynchronous: !_private.madeAtOnce("ExpoFilterControl")
                active: _private.started("ExpoFilterControl")
                onLoaded: _private.loaded("ExpoFilterControl")
                sourceComponent: ExpoFilterControl {
                    objectName: "ExpoFilterControl"
                    seen: _top.isExpanded && _expoLoader.visible
                    filterContext: _top.filterContext
                    subjectControls: _top.subjectControls
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Subject)
                    onToggleHoverPreview: hovered => _private.subjectHover(hovered)
                }
            }

            Loader {
                id: _faceLoader
                width: parent.width
                visible: _private.hostedVisible("FaceFilterControl")
                asynchronous: !_private.madeAtOnce("FaceFilterControl")
                active: _private.started("FaceFilterControl")
                onLoaded: _private.loaded("FaceFilterControl")
                sourceComponent: FaceFilterControl {
                    objectName: "FaceFilterControl"
                    filterContext: _top.filterContext
                    imageProcessor: _top.imageProcessor
                    allowFaceOptionChange: _private.category === "Face Recovery"
                                           && (_top.inEditMode === RightPanel.EditMode.Faces
                                               || _top.inEditMode === RightPanel.EditMode.None)
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Faces)
                    onToggleHoverPreview: hovered => _top.toggleHover(hovered ? RightPanel.EditMode.Faces
                                                                              : RightPanel.EditMode.None)
                }
            }

            Loader {
                id: _rawLoader
                width: parent.width
                visible: _private.hostedVisible("RAWFilterControl")
                asynchronous: !_private.madeAtOnce("RAWFilterControl")
                active: _private.started("RAWFilterControl")
                onLoaded: _private.loaded("RAWFilterControl")
                sourceComponent: RAWFilterControl {
                    objectName: "RAWFilterControl"
                    filterContext: _top.filterContext
                }
            }

            Loader {
                id: _resolutionLoader
                width: parent.width
                visible: _private.hostedVisible("ResolutionFilterControl")
                asynchronous: !_private.madeAtOnce("ResolutionFilterControl")
                active: _private.started("ResolutionFilterControl")
                onLoaded: _private.loaded("ResolutionFilterControl")
                sourceComponent: ResolutionFilterControl {
                    objectName: "ResolutionFilterControl"
                    seen: _top.isExpanded && _resolutionLoader.visible
                    filterContext: _top.filterContext
                    currentCropRect: _top.currentCropRect
                    currentImage: _top.currentImage
                    originalSize: _top.originalSize
                    onAssignDelegate: standardMaxProgressDialogLoader.delegate = _top
                }
            }

            Loader {
                id: _sharpenLoader
                width: parent.width
                visible: _private.hostedVisible("SharpenFilterControl")
                asynchronous: !_private.madeAtOnce("SharpenFilterControl")
                active: _private.started("SharpenFilterControl")
                onLoaded: _private.loaded("SharpenFilterControl")
                sourceComponent: SharpenFilterControl {
                    objectName: "SharpenFilterControl"
                    seen: _top.isExpanded && _sharpenLoader.visible
                    filterContext: _top.filterContext
                    subjectControls: _top.subjectControls
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Subject)
                    onToggleHoverPreview: hovered => _private.subjectHover(hovered)
                }
            }

            Loader {
                id: _textLoader
                width: parent.width
                visible: _private.hostedVisible("TextFilterControl")
                asynchronous: !_private.madeAtOnce("TextFilterControl")
                active: _private.started("TextFilterControl")
                onLoaded: _private.loaded("TextFilterControl")
                sourceComponent: TextFilterControl {
                    objectName: "TextFilterControl"
                    filterContext: _top.filterContext
                    textControls: _top.textControls
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Text)
                    onToggleHoverPreview: hovered => _top.toggleHover(hovered ? RightPanel.EditMode.Text
                                                                              : RightPanel.EditMode.None)
                }
            }

            Loader {
                id: _wbLoader
                width: parent.width
                visible: _private.hostedVisible("WBFilterControl")
                asynchronous: !_private.madeAtOnce("WBFilterControl")
                active: _private.started("WBFilterControl")
                onLoaded: _private.loaded("WBFilterControl")
                sourceComponent: WBFilterControl {
                    objectName: "WBFilterControl"
                    filterContext: _top.filterContext
                    subjectControls: _top.subjectControls
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Subject)
                    onToggleHoverPreview: hovered => _private.subjectHover(hovered)
                }
            }

            Loader {
                id: _superFocusLoader
                width: parent.width
                visible: _private.hostedVisible("SuperFocusFilterControl")
                asynchronous: !_private.madeAtOnce("SuperFocusFilterControl")
                active: _private.started("SuperFocusFilterControl")
                onLoaded: _private.loaded("SuperFocusFilterControl")
                sourceComponent: SuperFocusFilterControl {
                    objectName: "SuperFocusFilterControl"
                    filterContext: _top.filterContext
                    subjectControls: _top.subjectControls
                    currentImage: _top.currentImage
                    onEditSelection: _top.setEditMode(RightPanel.EditMode.Subject)
                    onToggleHoverPreview: hovered => _private.subjectHover(hovered)
                    onOpenCard: _top.setEditMode(RightPanel.EditMode.SuperFocus)
                }
            }
            // qmllint enable unqualified
        }
    }

    // ---- Divider, flatten row and history link ------------------------------

    Rectangle {
        id: _divider
        y: _top.isExpanded ? _area.y + _area.height + 8 : _header.height + 8
        width: parent.width
        height: 1
        color: _private.locked && !_private.lastFilter ? BrisaStyle.color.panelBkg : BrisaStyle.color.darkerGray
    }

    Rectangle {
        id: _flattenRow
        objectName: "flattenRow"
        y: _divider.y + 1
        width: parent.width
        height: 36
        visible: _private.flattenShown
        color: BrisaStyle.color.panelBkg

        WLabel {
            objectName: "flattenText"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: _link.left
            anchors.verticalCenter: parent.verticalCenter
            type: WLabel.Type.Body
            color: BrisaStyle.color.textSecondary
            text: StackRules.flattenText(_private.flattenedCount)
        }

        WLabel {
            id: _link
            objectName: "historyLink"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            type: WLabel.Type.Footnote
            color: BrisaStyle.color.primeBlue
            text: StackRules.historyLinkText(_top.lockedHidden)

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    _top.viewHistory(_top.lockedHidden)
                    _top.lockedHidden = !_top.lockedHidden
                }
            }
        }

        Rectangle {
            anchors.top: parent.bottom
            width: parent.width
            height: 1
            color: BrisaStyle.color.darkerGray
        }
    }
}
