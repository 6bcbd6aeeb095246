import QtQuick
import BrisaUI

// Stand-in for the "Export" preferences page until it is built.
WPreferencesSection {
    title: "Export"
}
