import QtQuick

// Stand-in for the right panel until it is built.
Item {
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

    function closeRefineMode() {}
}
