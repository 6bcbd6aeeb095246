import QtQuick
import BrisaUI

// Stand-in for the "View" shortcuts page until it is built.
WPreferencesSection {
    title: "View"
}
