import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A bordered button with an icon, a title and an optional "Zidi" badge.
TRoundedRectangle {
    id: _top

    required property url icon
    required property string title
    property bool isZidi: false

    readonly property bool containsMouse: _area.enabled && _area.containsMouse

    signal click()

    color: !_top.enabled ? "transparent"
         : _area.containsMouse ? baseTheme.color.base70 // qmllint disable unqualified
                               : baseTheme.color.base80 // qmllint disable unqualified
    border.width: 1
    border.color: _top.enabled ? baseTheme.color.base70 : "transparent" // qmllint disable unqualified
    radius: baseTheme.largeRadius // qmllint disable unqualified

    RowLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, _top.width)
        spacing: 6

        WIconImage {
            objectName: "icon"
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter
            sourceSize.width: 16
            sourceSize.height: 16
            source: _top.icon
            color: _top.enabled ? baseTheme.color.base10 : baseTheme.color.base30 // qmllint disable unqualified
        }

        TLabel {
            objectName: "title"
            Layout.alignment: Qt.AlignVCenter
            Layout.fillWidth: true
            type: TLabel.Type.EnhancementHeader
            elide: Text.ElideRight
            enabled: _top.enabled
            text: _top.title
        }

        Rectangle {
            objectName: "zidiBadge"
            Layout.alignment: Qt.AlignVCenter
            visible: _top.isZidi
            implicitWidth: _badge.implicitWidth + 12
            implicitHeight: _badge.implicitHeight + 6
            color: baseTheme.color.base60 // qmllint disable unqualified
            radius: 2

            TLabel {
                id: _badge
                anchors.centerIn: parent
                type: TLabel.Type.BadgeText
                text: "Zidi"
            }
        }
    }

    MouseArea {
        id: _area
        objectName: "area"
        anchors.fill: parent
        hoverEnabled: true
        enabled: _top.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: _top.click()
    }
}
