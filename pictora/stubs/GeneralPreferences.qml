import QtQuick
import BrisaUI

// Stand-in for the "General" preferences page until it is built.
WPreferencesSection {
    title: "General"
    header: "Application"

    property var deviceList: []

    signal reloadImage()
    signal setFocus()
}
