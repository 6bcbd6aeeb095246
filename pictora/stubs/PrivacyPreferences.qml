import QtQuick
import BrisaUI

// Stand-in for the "Privacy" preferences page until it is built.
WPreferencesSection {
    title: "Privacy"
}
