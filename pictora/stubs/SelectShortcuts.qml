import QtQuick
import BrisaUI

// Stand-in for the "Select images" shortcuts page until it is built.
WPreferencesSection {
    title: "Select images"
}
