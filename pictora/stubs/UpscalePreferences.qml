import QtQuick
import BrisaUI

// Stand-in for the "Upscale and resize" preferences page until it is built.
WPreferencesSection {
    title: "Upscale and resize"

    signal setFocus()
    signal changeAutoUpscaling()
}
