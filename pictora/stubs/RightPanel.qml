import QtQuick

// Stand-in for the right panel until it is built: its outputs are writable
// and start where the panel starts; each operation the window calls is
// announced through `invoked`, and those that change an output change it.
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

    property int editMode: RightPanel.EditMode.None
    property int numOfSuperFocusEntered: 0
    property int numOfRender: 0
    property bool cardOpen: false
    property bool saveButtonActive: true
    property bool enhancementsPanelOpen: false
    property bool expandedFilter: false
    property int faceCount: -1
    property var problems: ({})
    property bool isAspectRatioLocked: false
    property bool manualHideFaces: false

    property var subjectControls: QtObject {
        property var strokesHistory: []
    }
    property var textControls: QtObject {
        property var strokesHistory: []
    }
    property var inpaintControls: QtObject {
        property var strokesHistory: []
    }
    property var autopilotStatus: QtObject {
        function setFilter(steps: var) {
            _top.invoked("autopilotStatus.setFilter", [steps])
        }
    }

    signal invoked(string name, var args)

    function closeRefineMode() {
        _top.editMode = RightPanel.EditMode.None
        _top.cardOpen = false
        _top.invoked("closeRefineMode", [])
    }

    function cancelAp() {
        _top.invoked("cancelAp", [])
    }

    function clearAndAddAutopilotFilters() {
        _top.invoked("clearAndAddAutopilotFilters", [])
    }

    function toggleEnhancementsPanel() {
        if (!_top.cardOpen)
            _top.enhancementsPanelOpen = !_top.enhancementsPanelOpen
        _top.invoked("toggleEnhancementsPanel", [])
    }

    function focusFirstItem() {
        if (!_top.cardOpen)
            _top.enhancementsPanelOpen = true
        _top.invoked("focusFirstItem", [])
    }
}
