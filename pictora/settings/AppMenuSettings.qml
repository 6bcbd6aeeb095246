import QtQml

// The state the menu bars enable, check and label their items from. The
// window binds every field; the menus only read.
QtObject {
    required property bool enabled
    required property bool imageOpen
    required property int imageCount
    required property bool saveButtonActive
    required property bool selectingText
    required property bool retouching
    required property bool canApplyEdits
    required property bool canCancelEdits
    required property MaskSettings mask
    required property CropSettings crop
    required property FacesSettings faces
    required property bool filmstripEnabled
    required property bool hasNextImage
    required property bool hasPrevImage
    required property bool isRefining
    required property bool isSaving
    required property int viewMode
    required property bool inputFieldFocused
    required property bool enhancementsPanelOpen
}
