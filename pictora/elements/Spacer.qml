import QtQuick
import QtQuick.Layouts
import BrisaUI

// A 1 px divider line across the parent's width, for column layouts.
Rectangle {
    width: parent ? parent.width : 0
    height: 1
    Layout.fillWidth: true
    Layout.preferredHeight: 1
    color: BrisaStyle.color.black
}
