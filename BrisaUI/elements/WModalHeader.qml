import QtQuick
import QtQuick.Layouts
import BrisaUI

// The header row of a modal panel: a title, an optional second text, a
// filler and a close button, over a one-pixel rule that lies just below the
// header's bottom edge. The header only reports the close button's click;
// its owner decides what closing means.
Rectangle {
    id: _top

    required property string headerText
    property bool showCloseButton: true
    property alias secondaryText: _secondary.text
    property alias headerType: _title.type
    property alias secondaryLabelType: _secondary.type
    property alias headerColor: _title.color
    property alias secondaryLabelColor: _secondary.color
    property alias spacing: _row.spacing

    readonly property bool closeButtonContainsMouse: _closeButton.visible && _closeButton.hovered
    readonly property alias titleLabel: _title
    readonly property alias secondaryLabel: _secondary
    readonly property alias closeButton: _closeButton

    signal clicked()

    implicitWidth: _row.implicitWidth + 16
    implicitHeight: 41
    width: parent ? parent.width : implicitWidth
    height: 41
    color: BrisaStyle.color.darkestGray

    RowLayout {
        id: _row
        anchors.fill: parent
        anchors.leftMargin: 16
        spacing: 0

        WLabel {
            id: _title
            objectName: "headerTitle"
            type: WLabel.Type.Title
            color: BrisaStyle.color.textSecondary
            text: _top.headerText
            wrapMode: Text.NoWrap
            Layout.alignment: Qt.AlignVCenter
        }

        WLabel {
            id: _secondary
            objectName: "headerSecondary"
            type: WLabel.Type.Title
            color: BrisaStyle.color.textSecondary
            visible: text !== ""
            wrapMode: Text.NoWrap
            Layout.alignment: Qt.AlignVCenter
        }

        Item {
            objectName: "headerFiller"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        WButton {
            id: _closeButton
            objectName: "headerCloseButton"
            type: WButton.Type.Tertiary
            iconSource: BrisaStyle.icon.close
            iconSize: 16
            visible: _top.showCloseButton
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignVCenter
            onClicked: _top.clicked()
        }
    }

    // The rule under the header, over the top pixel of what follows.
    Rectangle {
        objectName: "headerRule"
        y: parent.height
        width: parent.width
        height: 1
        color: BrisaStyle.color.darkGray
    }
}
