import QtQuick

// Stand-in for the right panel until it is built.
Item {
    enum EditMode {
        None
    }

    property int editMode: RightPanel.EditMode.None
    property int numOfSuperFocusEntered: 0
    property int numOfRender: 0

    function closeRefineMode() {}
}
