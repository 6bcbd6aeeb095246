import QtQuick
import QtQuick.Controls

// A radio button in the application's colours: a 14 px ring with a dot when
// checked, and the control's text beside it.
RadioButton {
    id: _top

    indicator: Rectangle {
        objectName: "ring"
        x: _top.leftPadding
        y: (_top.height - height) / 2
        implicitWidth: 14
        implicitHeight: 14
        radius: 7
        color: baseTheme.color.base70 // qmllint disable unqualified
        border.width: 1
        border.color: _top.checked ? baseTheme.color.primary50 // qmllint disable unqualified
                                   : _top.down ? baseTheme.color.base35 // qmllint disable unqualified
                                               : baseTheme.color.base30 // qmllint disable unqualified

        Rectangle {
            objectName: "dot"
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            visible: _top.checked
            color: _top.down ? baseTheme.color.primary70 : baseTheme.color.primary50 // qmllint disable unqualified
        }
    }

    contentItem: Text {
        objectName: "label"
        leftPadding: _top.indicator.width + _top.spacing
        verticalAlignment: Text.AlignVCenter
        text: _top.text
        font: _top.font
        color: _top.enabled ? baseTheme.color.base10 : baseTheme.color.base30 // qmllint disable unqualified
        opacity: _top.enabled ? 1.0 : 0.3
    }
}
