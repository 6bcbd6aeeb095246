import QtQuick
import BrisaUI

// Stand-in for the "Adjust lighting" preferences page until it is built.
WPreferencesSection {
    title: "Adjust lighting"

    signal setFocus()
    signal changeAdjustLighting()
}
