import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI

// The notice cards and carousels. The large ones are drawn at half size
// (the new-model card at three quarters) so that they fit the column.
ColumnLayout {
    id: _section
    spacing: 8

    // A card drawn at `factor` of its size, its top-left corner kept.
    component Preview: Item {
        id: _preview
        required property real factor
        required property real naturalWidth
        required property real naturalHeight
        default property alias content: _inner.data
        width: naturalWidth * factor
        height: naturalHeight * factor
        Item {
            id: _inner
            width: _preview.naturalWidth
            height: _preview.naturalHeight
            scale: _preview.factor
            transformOrigin: Item.TopLeft
        }
    }

    WLabel {
        text: "Notices and carousels (half size; new-model card three quarters)"
        type: WLabel.Type.CTA
        color: BrisaStyle.color.title
    }

    Flow {
        Layout.fillWidth: true
        spacing: 16

        Preview {
            factor: 0.5
            naturalWidth: 724
            naturalHeight: 604
            WCarouselDialog {
                headerText: "What's new in Didiv"
                carouselContentModel: [
                    { headerText: "Sharper faces", icon: BrisaStyle.icon.stars, iconColor: "",
                      bodyText: "Recovers detail in small portraits. <a href=\"https://example.invalid/faces\">Learn more</a>",
                      type: WCarouselImageSlide.CarouselType.Gif, source: BrisaStyle.icon.dualSpinner },
                    { headerText: "Cleaner skies", icon: BrisaStyle.icon.brightnessAlt, iconColor: "#4198FF",
                      bodyText: "Removes banding in smooth gradients.", source: BrisaStyle.icon.dualSpinner }
                ]
            }
        }

        Preview {
            id: _notice
            factor: 0.5
            naturalWidth: 600
            naturalHeight: _noticeCard.card.height
            WSplitColImageDialog {
                id: _noticeCard
                width: 600
                height: card.height
                overlayTopMargin: 0
                imageSource: BrisaStyle.icon.dualSpinner
                buttons: [{ type: WButton.Type.Primary, text: "Got it" }, { text: "Remind me later" }]
                bodyComponent: Column {
                    spacing: 24
                    WLabel {
                        width: parent.width
                        type: WLabel.Type.Heading
                        text: "Masks follow the subject"
                    }
                    WLabel {
                        width: parent.width
                        color: BrisaStyle.color.lighterGray
                        text: "Brush strokes now snap to the edges of the subject, so a rough stroke is enough."
                    }
                }
            }
        }

        // A popup: drawn at half size around the centre of its place.
        Item {
            id: _quentaGround
            width: 450
            height: 367
            WQuentaDialog {
                parent: _quentaGround
                x: (_quentaGround.width - width) / 2
                y: (_quentaGround.height - height) / 2
                scale: 0.5
                modal: false
                closePolicy: Popup.NoAutoClose
                overlayTopMargin: 0
                appName: "Didiv"
                carouselContentModel: ListModel {
                    property int ci: 0
                    ListElement {
                        source: "qrc:/BrisaUI/BrisaUI/icons/dual-spinner.gif"
                        newModel: true
                        headerText: "Portrait 2"
                        bodyText: "Faces keep their texture at every enlargement."
                        link: "https://example.invalid/portrait"
                        length: 3000
                    }
                    ListElement {
                        source: "qrc:/BrisaUI/BrisaUI/icons/dual-spinner.gif"
                        newModel: false
                        headerText: "Batch presets"
                        bodyText: "Apply one preset to a whole folder."
                        link: ""
                        length: 3000
                    }
                }
                Component.onCompleted: open()
            }
        }

        Preview {
            factor: 0.75
            naturalWidth: 268
            naturalHeight: _newModel.height
            WNewModelDialog {
                id: _newModel
                imageSource: BrisaStyle.icon.dualSpinner
                headerText: "Portrait 2"
                iconSource: BrisaStyle.icon.stars
                secondaryHeaderText: "NEW"
                bodyText: "A face model that keeps skin texture at large enlargements."
                dismissButtonText: "Later"
                acceptButtonText: "Try it"
                imageLabels: [{ text: "Before", alignment: Text.AlignLeft }, { text: "After", alignment: Text.AlignRight }]
            }
        }

        WInfoCard {
            allowDisabling: true
            headerComponent: Item {
                width: 268
                height: 40
                WLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 16
                    type: WLabel.Type.Title
                    text: "Tip"
                }
            }
            bodyComponent: WLabel {
                text: "Hold Shift while dragging a slider for finer steps."
            }
        }
    }
}
