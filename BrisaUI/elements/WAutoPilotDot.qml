import QtQuick
import QtQuick.Layouts
import BrisaUI

// Marks the value Vureruviz recommends: filled while the value equals the
// recommendation, a dimmed ring once the user changed it.
Rectangle {
    id: _top

    enum Size {
        Regular,
        Small
    }

    property bool modified: false
    // Size.Small gives 4 px; any other value (Regular, or the plain number 6) 6 px.
    property int size: WAutoPilotDot.Size.Small

    readonly property int _diameter: size === WAutoPilotDot.Size.Small ? 4 : 6

    width: _diameter
    height: _diameter
    implicitWidth: _diameter
    implicitHeight: _diameter
    Layout.preferredWidth: _diameter
    Layout.preferredHeight: _diameter
    radius: width / 2

    color: modified ? "transparent" : BrisaStyle.color.alwaysPrimeGreen
    border.width: 1
    border.color: modified || BrisaStyle.darkMode ? BrisaStyle.color.alwaysPrimeGreen
                                                  : BrisaStyle.color.alwaysDark
    opacity: !enabled ? 0.5 : (modified ? 0.7 : 1)

    // Only a dot on screen fades: a running animation has the window drawn
    // at the screen's rate, shown or not.
    Behavior on color {
        enabled: _top.visible
        ColorAnimation { duration: 100 }
    }
    Behavior on opacity {
        enabled: _top.visible
        NumberAnimation { duration: 100 }
    }
}
