import QtQuick
import QtQuick.Layouts
import BrisaUI

// A text page of the image carousel: icon and title on one line, the body
// with its links below.
Item {
    id: _top

    required property string headerText
    required property string bodyText
    required property string icon
    required property string iconColor
    required property int index
    required property int currentIndex
    property int textWidth: 500

    readonly property bool isCurrent: index === currentIndex
    readonly property alias fade: _fade

    opacity: isCurrent ? 1 : 0
    // The first value only; fades take over from there.
    Component.onCompleted: opacity = opacity

    onIsCurrentChanged: {
        _fade.stop()
        _fade.from = isCurrent ? 0 : 1
        _fade.to = isCurrent ? 1 : 0
        _fade.start()
    }

    OpacityAnimator {
        id: _fade
        target: _top
        duration: 200
        easing.type: Easing.Linear
    }

    ColumnLayout {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: _top.textWidth
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            WIconImage {
                objectName: "slideIcon"
                source: _top.icon
                visible: _top.icon !== ""
                color: _top.iconColor === "" ? BrisaStyle.color.alwaysPrimeGreen : _top.iconColor
            }
            WLabel {
                objectName: "slideTitle"
                Layout.fillWidth: true
                // One line: a wrapping title would keep the row at the
                // height it had before the title got its width.
                wrapMode: Text.NoWrap
                type: WLabel.Type.CTA
                color: BrisaStyle.color.almostWhite
                textFormat: Text.RichText
                text: _top.headerText
            }
        }

        WLabel {
            objectName: "slideBody"
            Layout.fillWidth: true
            type: WLabel.Type.Title
            color: BrisaStyle.color.lightestGray
            opacity: 0.72
            textFormat: Text.StyledText
            text: _top.bodyText
            onLinkActivated: link => BrisaStyle.openWebAddress(link)
        }
    }
}
