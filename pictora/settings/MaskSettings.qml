import QtQml

// The masking state of the open edit card, as the menus read it.
QtObject {
    required property bool enabled
    required property bool retouchProcessing
    required property int strokes
    required property int strokesHistory
    required property bool canIncreaseBrushSize
    required property bool canDecreaseBrushSize
}
