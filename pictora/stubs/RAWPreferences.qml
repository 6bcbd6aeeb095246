import QtQuick
import BrisaUI

// Stand-in for the "RAW denoise" preferences page until it is built.
WPreferencesSection {
    title: "RAW denoise"

    signal setFocus()
    signal changeRemoveNoise()
    signal reloadImage()
}
