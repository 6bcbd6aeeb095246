import QtQml

// The face card's state, as the menus read it.
QtObject {
    required property bool enabled
    required property int faceCount
}
