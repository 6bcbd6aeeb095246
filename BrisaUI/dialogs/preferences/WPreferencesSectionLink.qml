import QtQuick
import BrisaUI

// The entry of one section in the preferences dialog's link column: the
// section's title, preceded by the group's icon and header when the section
// starts a group; the title brightens while the section is active or the
// pointer is over the link.
Item {
    id: _top

    required property int index
    required property WPreferencesSection modelData

    readonly property bool hovered: _mouse.containsMouse
    readonly property alias titleLabel: _titleLabel

    signal clicked()

    QtObject {
        id: _private

        readonly property string header: _top.modelData ? _top.modelData.header : ""
        readonly property bool hasHeader: header !== ""
        readonly property bool active: _top.modelData ? _top.modelData.isActiveSection : false
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitWidth: 200
    height: _private.hasHeader ? 52 : 20

    Row {
        id: _groupRow
        objectName: "linkGroupRow"
        y: 8
        spacing: 16
        visible: _private.hasHeader

        WIconImage {
            objectName: "linkIcon"
            anchors.verticalCenter: parent.verticalCenter
            source: _top.modelData ? _top.modelData.iconSource : ""
            sourceSize.width: 16
            sourceSize.height: 16
            color: BrisaStyle.color.almostWhite
        }

        WLabel {
            objectName: "linkHeader"
            type: WLabel.Type.CTA
            color: BrisaStyle.color.almostWhite
            wrapMode: Text.NoWrap
            text: _private.header
        }
    }

    WLabel {
        id: _titleLabel
        objectName: "linkTitle"
        type: WLabel.Type.Body
        x: 32
        y: _private.hasHeader ? _groupRow.y + _groupRow.height + 8 : 0
        width: Math.max(0, _top.width - 32)
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        text: _top.modelData ? _top.modelData.title : ""
        color: _private.active || _top.hovered ? BrisaStyle.color.almostWhite : BrisaStyle.color.lightGray
    }

    MouseArea {
        id: _mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: _top.clicked()
    }
}
