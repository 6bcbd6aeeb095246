import QtQuick
import BrisaUI

// Stand-in for the "Personalization" preferences page until it is built.
WPreferencesSection {
    title: "Personalization"

    required property var defaultFilterStrengths

    signal changePersonalizations()
}
