import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI

// The modal dialog and a two-page preferences dialog, opened in place so
// that both themes show them. They are shown without their dim layer and
// stay open; the area below the title keeps room for them.
ColumnLayout {
    id: _section

    spacing: 8


    WLabel {
        text: "Dialogs"
        type: WLabel.Type.CTA
        color: BrisaStyle.color.title
    }

    Item {
        id: _area
        Layout.fillWidth: true
        Layout.preferredHeight: 620
    }

    Component.onCompleted: {
        _preferences.scrollToSection("General")
        _message.open()
    }

    WDialog {
        id: _message
        parent: _area
        x: _preferences.width + 24
        y: 0
        modal: false
        closePolicy: Popup.NoAutoClose
        title: "Delete preset"
        messageText: "Delete the preset \"Soft portrait\"? This cannot be undone."
        buttons: [
            { type: WButton.Type.Secondary, text: "Cancel", onClicked: _message.reject },
            { type: WButton.Type.Destructive, text: "Delete", onClicked: _message.accept }
        ]
    }

    WPreferencesDialog {
        id: _preferences
        parent: _area
        x: 0
        y: 0
        modal: false
        closePolicy: Popup.NoAutoClose

        WPreferencesSection {
            title: "General"
            header: "Application"
            iconSource: BrisaStyle.icon.settings
            values: QtObject {
                id: _generalValues
                property bool checkForUpdates: true
                property real previewQuality: 80
            }
            defaultValues: ({ checkForUpdates: true, previewQuality: 80 })

            WPreferencesRow {
                titleText: "Check for updates"
                descriptionText: "Looks for a new version once a day."
                WSwitch {
                    checked: _generalValues.checkForUpdates
                }
            }
            WPreferencesRow {
                inline: false
                titleText: "Preview quality"
                descriptionText: "Higher values show more detail while you edit, at the cost of speed."
                WLabeledSlider {
                    width: 400
                    text: "Quality"
                    units: "%"
                    from: 0
                    to: 100
                    value: _generalValues.previewQuality
                }
            }
        }

        WPreferencesSection {
            title: "Export"
            values: QtObject {
                id: _exportValues
                property bool keepMetadata: false
                property string format: "jpg"
            }
            defaultValues: ({ keepMetadata: true, format: "jpg" })
            isModified: true

            WPreferencesRow {
                titleText: "Keep metadata"
                descriptionText: "Copies the camera's <b>EXIF</b> data into every exported file."
                WSwitch {
                    checked: _exportValues.keepMetadata
                }
            }
            WPreferencesRow {
                titleText: "File format"
                WComboBox {
                    model: [{ text: "JPEG", value: "jpg" }, { text: "TIFF", value: "tif" }, { text: "PNG", value: "png" }]
                }
            }
            WPreferencesRow {
                titleText: "Open the folder afterwards"
                WCheckBox { text: "Show in file manager" }
            }
        }
    }
}
