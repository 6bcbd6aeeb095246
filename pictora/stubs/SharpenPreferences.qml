import QtQuick
import BrisaUI

// Stand-in for the "Sharpen" preferences page until it is built.
WPreferencesSection {
    title: "Sharpen"

    signal setFocus()
    signal changeSharpenBlurs()
}
