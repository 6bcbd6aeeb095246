import QtQuick
import QtQuick.Controls

// A plain text field in the application's theme.
TextField {
    color: enabled ? baseTheme.color.base10 : baseTheme.color.base35 // qmllint disable unqualified
    placeholderTextColor: enabled ? baseTheme.color.base35 : baseTheme.color.base70 // qmllint disable unqualified
    selectByMouse: true
    font.pointSize: baseTheme.pointSize(11) // qmllint disable unqualified

    background: Rectangle {
        color: baseTheme.color.base90 // qmllint disable unqualified
        radius: 4
    }
}
