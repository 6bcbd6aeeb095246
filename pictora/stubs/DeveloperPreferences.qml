import QtQuick
import BrisaUI

// Stand-in for the "Developer mode" preferences page until it is built.
WPreferencesSection {
    title: "Developer mode"
}
