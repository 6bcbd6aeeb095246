import QtQuick
import QtQuick.Layouts
import BrisaUI

// A text page of the feature carousel: an icon and a title over a body text;
// the page fades in and out as a whole when it becomes or stops being current.
Column {
    id: _top

    required property string headerText
    required property string bodyText
    required property string iconSource
    required property int index
    required property int currentIndex
    property int textWidth: 400
    property bool isCurrentIndex: index === currentIndex

    // Fades the page in when it became current, out when it was left.
    function changeOpacity() {
        if (isCurrentIndex) {
            _fadeOut.stop()
            _fadeIn.start()
        } else {
            _fadeIn.stop()
            _fadeOut.start()
        }
    }

    onIsCurrentIndexChanged: changeOpacity()

    spacing: 8
    opacity: 0
    Component.onCompleted: opacity = isCurrentIndex ? 1 : 0

    RowLayout {
        objectName: "titleLine"
        anchors.horizontalCenter: parent.horizontalCenter
        width: _top.textWidth
        spacing: 8

        WIconImage {
            objectName: "titleIcon"
            Layout.alignment: Qt.AlignVCenter
            visible: _top.iconSource !== ""
            source: _top.iconSource
            color: BrisaStyle.color.primeGreen
        }

        WLabel {
            objectName: "title"
            Layout.fillWidth: true
            type: WLabel.Type.CTA
            color: BrisaStyle.color.almostWhite
            wrapMode: Text.Wrap
            text: _top.headerText
        }
    }

    WLabel {
        objectName: "body"
        anchors.horizontalCenter: parent.horizontalCenter
        width: _top.textWidth
        type: WLabel.Type.Body
        color: BrisaStyle.color.lighterGray
        wrapMode: Text.Wrap
        text: _top.bodyText
    }

    OpacityAnimator {
        id: _fadeIn
        objectName: "fadeIn"
        target: _top
        from: 0
        to: 1
        duration: 200
    }

    OpacityAnimator {
        id: _fadeOut
        objectName: "fadeOut"
        target: _top
        from: 1
        to: 0
        duration: 200
    }
}
