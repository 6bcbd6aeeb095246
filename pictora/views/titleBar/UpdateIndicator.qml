import QtQuick
import BrisaUI

// The header's badge of an available update: it fades in once each time it
// is created; a click opens the update dialog.
Item {
    id: _top

    required property QtObject updater
    // The right panel's collapsed icon column is shown: the tip's caret
    // moves by its width.
    required property bool isCollapsedIconVisible

    implicitWidth: _button.implicitWidth
    implicitHeight: 36

    WButton {
        id: _button
        objectName: "updateBadge"
        anchors.fill: parent
        text: "Update available"
        iconSource: BrisaStyle.icon.download
        size: WButton.Size.Compact
        type: WButton.Type.Secondary
        onClicked: updateDialogLoader.active = true // qmllint disable unqualified
    }

    WHoverTip {
        target: _button
        alignment: WTooltipPlane.Alignment.Bottom
        pivotOffsetX: _top.isCollapsedIconVisible ? 48 : 0
        text: "A new version is ready to download"
    }

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 300
    }
}
