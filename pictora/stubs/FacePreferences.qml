import QtQuick
import BrisaUI

// Stand-in for the "Recover faces" preferences page until it is built.
WPreferencesSection {
    title: "Recover faces"

    signal setFocus()
    signal changeFaceDetection()
    signal changeFaceParts()
}
