import QtQuick
import pictora

// The RAW denoise control's input, as the stack entry hosts it; its panel
// comes with the control's own change.
Item {
    required property FilterContext filterContext
}
