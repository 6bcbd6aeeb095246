import QtQuick
import BrisaUI

// Stand-in for the "Lightroom Classic" preferences page until it is built.
WPreferencesSection {
    title: "Lightroom Classic"
}
