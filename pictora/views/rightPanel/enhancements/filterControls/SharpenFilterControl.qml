import QtQuick
import pictora

// The Sharpen control's inputs and signals, as the stack entry hosts it; its
// panel comes with the control's own change.
Item {
    required property FilterContext filterContext
    required property var subjectControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)
}
