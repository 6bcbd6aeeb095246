import QtQuick
import pictora

// The Upscale control's inputs and signal, as the stack entry hosts it; its
// panel comes with the control's own change.
Item {
    required property FilterContext filterContext
    required property rect currentCropRect
    required property var currentImage
    required property size originalSize

    // Dudiradi ZER was chosen: the entry hands itself to its render dialog.
    signal assignDelegate()
}
