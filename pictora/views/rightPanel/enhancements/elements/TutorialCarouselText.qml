import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A tutorial card's text page: heading, body and an optional link line.
Item {
    id: _top

    required property int index
    required property int currentIndex
    required property string headingText
    required property string bodyText
    required property string hyperLinkText
    required property string hyperLink
    readonly property bool isCurrentIndex: index === currentIndex
    // The link opened by the link line: web addresses only, "" otherwise.
    readonly property string shownLink: {
        const safe = PanelCards.safeLink(hyperLink)
        if (hyperLink !== "" && safe === "")
            console.warn("Tutorial link dropped, not a web address:", hyperLink)
        return safe
    }

    ColumnLayout {
        id: _column
        objectName: "textColumn"
        anchors.fill: parent
        spacing: 8
        opacity: _top.isCurrentIndex ? 1 : 0

        Behavior on opacity {
            OpacityAnimator { duration: 200 }
        }

        WLabel {
            objectName: "heading"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            type: WLabel.Type.CTA
            wrapMode: Text.Wrap
            text: _top.headingText
        }

        WLabel {
            objectName: "body"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            type: WLabel.Type.Footnote
            color: BrisaStyle.color.textSecondary
            wrapMode: Text.Wrap
            text: _top.bodyText
        }

        WLabel {
            objectName: "linkLine"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: _top.hyperLinkText !== "" && _top.shownLink !== ""
            type: WLabel.Type.Footnote
            wrapMode: Text.Wrap
            textFormat: Text.RichText
            text: BrisaStyle.hyperlink(PanelCards.escapeHtml(_top.hyperLinkText), PanelCards.escapeHtml(_top.shownLink),
                                       BrisaStyle.color.primeBlue, false)
            onLinkActivated: link => BrisaStyle.openWebAddress(link)
        }

        Item {
            Layout.fillHeight: true
        }
    }
}
