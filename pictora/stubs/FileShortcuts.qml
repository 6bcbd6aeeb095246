import QtQuick
import BrisaUI

// Stand-in for the "File" shortcuts page until it is built.
WPreferencesSection {
    title: "File"
}
