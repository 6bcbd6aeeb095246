import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI

// The application module's own elements in the dark and the light theme.
// Each section is a file of its own; the window's objects they reach by id
// (baseTheme, globalFocus, mainSettings, appContext, welcomeModal) are the
// tests' stand-ins.
Window {
    id: _top

    property bool darkMode: true
    onDarkModeChanged: BrisaStyle.darkMode = darkMode

    width: 1600
    height: 1100
    visible: true
    title: "Application elements"
    color: BrisaStyle.color.pageBkg

    Flickable {
        anchors.fill: parent
        anchors.margins: 16
        contentHeight: _columns.implicitHeight
        clip: true
        ScrollBar.vertical: WScrollBar { width: 6 }

        RowLayout {
            id: _columns
            width: parent.width
            spacing: 24

            ColumnLayout {
                Layout.preferredWidth: 520
                Layout.alignment: Qt.AlignTop
                spacing: 16
                WLabel {
                    text: _top.darkMode ? "Dark theme" : "Light theme"
                    type: WLabel.Type.Heading
                }
                ElementsBasics {
                    Layout.fillWidth: true
                }
            }
            ElementsFields {
                Layout.preferredWidth: 520
                Layout.alignment: Qt.AlignTop
            }
            ElementsCarousels {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
            }
        }
    }
}
