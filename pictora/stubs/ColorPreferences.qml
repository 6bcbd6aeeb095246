import QtQuick
import BrisaUI

// Stand-in for the "Balance color" preferences page until it is built.
WPreferencesSection {
    title: "Balance color"

    signal setFocus()
    signal changeBalanceColor()
}
