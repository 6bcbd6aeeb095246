import QtQuick
import BrisaUI

// Stand-in for the "High quality images" preferences page until it is built.
WPreferencesSection {
    title: "High quality images"

    signal setFocus()
    signal changeRemoveNoise()
}
