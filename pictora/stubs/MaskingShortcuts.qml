import QtQuick
import BrisaUI

// Stand-in for the "Selection" shortcuts page until it is built.
WPreferencesSection {
    title: "Selection"
}
