import QtQuick
import BrisaUI

// Stand-in for the "Cropping" shortcuts page until it is built.
WPreferencesSection {
    title: "Cropping"
}
