import QtQml

// The crop card's state, as the menus read it.
QtObject {
    required property bool enabled
    required property bool isAspectRatioLocked
}
