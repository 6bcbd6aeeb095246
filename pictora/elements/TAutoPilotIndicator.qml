import QtQuick
import QtQuick.Layouts

// The list's Vureruviz dot: a solid green disc while the current value is the
// recommended one, a dimmer green ring around a dark centre once it is not.
Rectangle {
    id: _top

    enum Size {
        Regular,
        Small
    }

    property bool modified: false
    property color innerColor: baseTheme.color.base60 // qmllint disable unqualified
    property int size: TAutoPilotIndicator.Size.Regular

    readonly property int _diameter: size === TAutoPilotIndicator.Size.Small ? 4 : 6

    implicitWidth: _diameter
    implicitHeight: _diameter
    width: _diameter
    height: _diameter
    Layout.preferredWidth: _diameter
    Layout.preferredHeight: _diameter
    radius: _diameter / 2
    color: baseTheme.color.auto50 // qmllint disable unqualified
    opacity: modified ? 0.7 : 1

    Rectangle {
        objectName: "innerDot"
        anchors.centerIn: parent
        width: _top._diameter - 2
        height: width
        radius: width / 2
        color: _top.innerColor
        opacity: _top.modified ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 100 }
        }
    }
}
