import QtQuick
import BrisaUI

// Stand-in for the "Denoise" preferences page until it is built.
WPreferencesSection {
    title: "Denoise"

    signal setFocus()
    signal changeRemoveNoise()
}
