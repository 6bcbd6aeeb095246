import QtQuick

// Stand-in for the right panel until it is built.
Item {
    enum EditMode {
        None
    }

    property int editMode: RightPanel.EditMode.None

    function closeRefineMode() {}
}
