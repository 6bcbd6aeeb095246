import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The video strip, the feature carousel with its colour-scheme page, the
// message dialog, progress arcs, radio buttons and two-way toggles.
ColumnLayout {
    id: _section
    spacing: 10

    component Caption: WLabel {
        type: WLabel.Type.Title
        color: BrisaStyle.color.textSecondary
    }

    ListModel {
        id: _videos
        ListElement { source: "qrc:/gallery/slides/thumb-1.png"; videoUrl: "https://example.org/tutorial/1" }
        ListElement { source: "qrc:/gallery/slides/thumb-2.png"; videoUrl: "https://example.org/tutorial/2" }
        ListElement { source: "qrc:/gallery/slides/thumb-3.png"; videoUrl: "" }
    }

    ListModel {
        id: _features
        ListElement {
            headerText: "Brush in the changes"
            bodyText: "Paint where an enhancement applies; the rest of the photo stays as it was."
            iconSource: "qrc:/BrisaUI/BrisaUI/icons/stars.svg"
            gifSource: "qrc:/gallery/slides/feature-2.gif"
        }
        ListElement {
            headerText: "Batch export"
            bodyText: "Every image of the session in one go, each with its own settings."
            iconSource: ""
            gifSource: "qrc:/gallery/slides/feature-1.gif"
        }
        ListElement {
            headerText: "Ready"
            bodyText: "That is all."
            iconSource: ""
            gifSource: "qrc:/gallery/slides/feature-2.gif"
        }
    }

    Caption { text: "Video strip: second slide current, the last slide has no video" }
    ContentCarousel {
        Layout.preferredWidth: 500
        Layout.preferredHeight: 68 + 48
        carouselSlideContent: _videos
        imageWidth: 120
        imageHeight: 68
        imageSpacing: 16
        Component.onCompleted: goForward()
    }

    Caption { text: "Feature carousel on its middle slide (at 4/5 size); the colour-scheme page" }
    // Drawn at its width in the welcome panel, so the 400 px text column fits.
    Item {
        Layout.preferredWidth: 640 * 0.78
        Layout.preferredHeight: (357 + 124) * 0.78
        Rectangle {
            width: 640
            height: 357 + 124
            scale: 0.78
            transformOrigin: Item.TopLeft
            color: BrisaStyle.color.darkestGray
            radius: 8
            TCarousel {
                anchors.fill: parent
                carouselSlideContent: _features
                carouselWidth: 640
                navigatorWidth: 640
                radius: 8
                Component.onCompleted: goForward()
            }
        }
    }

    RowLayout {
        spacing: 12
        TLightModeCarouselSlide {
            Layout.preferredWidth: 330
            Layout.preferredHeight: 150
            index: 0
            currentIndex: 0
        }
        ColumnLayout {
            spacing: 8
            RowLayout {
                spacing: 6
                Repeater {
                    model: [0, 25, 50, 75, 100]
                    delegate: TProgressBar {
                        required property int modelData
                        value: modelData
                    }
                }
                TProgressBar {
                    size: 24
                    value: 60
                    backgroundColor: baseTheme.color.base70 // qmllint disable unqualified
                    fillColor: baseTheme.color.auto50 // qmllint disable unqualified
                }
            }
            TRadioButton { text: "Checked"; checked: true }
            TRadioButton { text: "Plain" }
            TRadioButton { text: "Disabled"; enabled: false }
        }
    }

    Caption { text: "Two-way toggles: plain, Vureruviz, small with icons, disabled" }
    RowLayout {
        spacing: 8
        TToggleButton {
            Layout.preferredWidth: 150
            leftText: "Before"
            rightText: "After"
        }
        TToggleButton {
            Layout.preferredWidth: 120
            leftText: "Auto"
            rightText: "Manual"
            isAuto: true
        }
        TToggleButton {
            Layout.preferredWidth: 64
            leftText: "Day"
            rightText: "Night"
            leftIcon: BrisaStyle.icon.brightnessAlt
            rightIcon: BrisaStyle.icon.moon
            small: true
            value: 1
        }
        TToggleButton {
            Layout.preferredWidth: 120
            leftText: "On"
            rightText: "Off"
            enabled: false
        }
    }

    Caption { text: "Message dialog (under the window's 49 px header band)" }
    Rectangle {
        Layout.preferredWidth: 500
        Layout.preferredHeight: 228
        color: BrisaStyle.color.darkerGray
        TMessageDialog {
            id: _dialog
            icon: BrisaStyle.icon.helpQuestion
            title: "Discard your edits?"
            message: "Changes will be lost."
            secondaryMessage: "Exported copies stay."
            confirmText: "Discard"
            confirmColor: BrisaStyle.color.primeRed
            Component.onCompleted: show()
        }
    }
}
