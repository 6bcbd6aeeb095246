import QtQuick
import QtQuick.Layouts
import BrisaUI

// An info card that announces a new model: a picture with rounded top
// corners and captions over its lower edge, a headline with an optional
// green icon and green second headline, a body text and two buttons.
WInfoCard {
    id: _top

    required property url imageSource
    required property string headerText
    required property string bodyText
    required property string dismissButtonText
    required property string acceptButtonText
    // Caption maps { text, type, alignment }, left to right.
    required property var imageLabels
    property url iconSource: ""
    property string secondaryHeaderText: ""

    allowDisabling: false
    buttons: [
        { type: WButton.Type.Secondary, text: _top.dismissButtonText, onClicked: _top.dismiss },
        { type: WButton.Type.Primary, text: _top.acceptButtonText, onClicked: _top.accept }
    ]

    // The two parts are loaded by the card's loaders, outside this
    // document's context, so they cannot be bound components; they reach
    // this card by id through the context they were declared in.
    // qmllint disable unqualified
    headerComponent: Item {
        id: _picture
        width: _top.width
        height: 100

        Image {
            id: _image
            objectName: "picture"
            anchors.fill: parent
            source: _top.imageSource
            fillMode: Image.PreserveAspectCrop
            sourceSize.width: 268
            sourceSize.height: 100
            asynchronous: true
        }

        // Rounded top corners, square bottom ones; used only as the mask (hidden
        // by its texture).
        Item {
            id: _mask
            anchors.fill: parent
            Rectangle {
                anchors.fill: parent
                radius: 4
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height / 2
            }
        }

        WMaskShader {
            anchors.fill: parent
            source: ShaderEffectSource { sourceItem: _image; hideSource: true }
            mask: ShaderEffectSource { sourceItem: _mask; hideSource: true }
        }

        Rectangle {
            objectName: "captionStrip"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 48
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.2; color: "transparent" }
                GradientStop { position: 1; color: BrisaStyle.color.almostBlack }
            }

            Row {
                id: _captions
                objectName: "captions"
                anchors.fill: parent
                anchors.margins: 12
                anchors.bottomMargin: 14

                Repeater {
                    model: _top.imageLabels
                    delegate: WLabel {
                        required property var modelData
                        width: _captions.width / Math.max(1, _top.imageLabels.length)
                        height: _captions.height
                        text: modelData.text === undefined ? "" : modelData.text
                        type: modelData.type === undefined ? WLabel.Type.Body : modelData.type
                        horizontalAlignment: modelData.alignment === undefined ? Text.AlignHCenter
                                                                               : modelData.alignment
                    }
                }
            }
        }
    }

    bodyComponent: ColumnLayout {
        width: _top.width
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            WLabel {
                objectName: "headline"
                text: _top.headerText
                type: WLabel.Type.CTA
            }
            WIconImage {
                objectName: "headlineIcon"
                source: _top.iconSource
                sourceSize.width: 16
                sourceSize.height: 16
                color: BrisaStyle.color.primeGreen
                visible: _top.iconSource.toString() !== ""
            }
            WLabel {
                objectName: "secondaryHeadline"
                text: _top.secondaryHeaderText
                type: WLabel.Type.Body
                color: BrisaStyle.color.primeGreen
                visible: _top.secondaryHeaderText !== ""
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 1
            }
        }

        WLabel {
            objectName: "bodyText"
            Layout.fillWidth: true
            text: _top.bodyText
            type: WLabel.Type.Body
        }
    }
    // qmllint enable unqualified
}
