import QtQuick
import BrisaUI

// Stand-in for the "General" shortcuts page until it is built.
WPreferencesSection {
    title: "General"
    sectionId: "GeneralShortcuts"
    header: "Shortcuts"
}
