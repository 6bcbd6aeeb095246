import QtQuick
import pictora

// The Recover faces control's inputs and signals, as the stack entry hosts
// it; its panel comes with the control's own change.
Item {
    required property FilterContext filterContext
    required property var imageProcessor
    required property bool allowFaceOptionChange

    signal editSelection()
    signal toggleHoverPreview(bool hovered)
}
