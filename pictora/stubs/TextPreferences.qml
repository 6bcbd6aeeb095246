import QtQuick
import BrisaUI

// Stand-in for the "Preserve text" preferences page until it is built.
WPreferencesSection {
    title: "Preserve text"

    signal setFocus()
    signal changeTextRecovery()
}
