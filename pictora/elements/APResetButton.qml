import QtQuick
import QtQuick.Layouts
import BrisaUI

// The "Reset" link that returns a filter's settings to their Vureruviz values;
// greyed and inert while they already are.
Item {
    id: _top

    required property bool areAllSettingsAlreadyAutoPilot
    property color disabledColor: "#545454"
    property color enabledColor: BrisaStyle.color.primeGreen
    property color stateColor: areAllSettingsAlreadyAutoPilot ? disabledColor : enabledColor

    signal clicked()

    implicitHeight: 20
    Layout.preferredHeight: 12 + 8
    Layout.fillWidth: true

    RowLayout {
        anchors.fill: parent
        spacing: 4

        WIconImage {
            objectName: "resetIcon"
            source: BrisaStyle.icon.refresh
            sourceSize.width: 10
            sourceSize.height: 10
            color: _top.stateColor
        }
        WLabel {
            objectName: "resetText"
            text: "Reset"
            type: WLabel.Type.Body
            color: _top.stateColor
        }
        Item {
            Layout.fillWidth: true
        }
    }

    MouseArea {
        objectName: "resetArea"
        anchors.fill: parent
        enabled: !_top.areAllSettingsAlreadyAutoPilot
        onClicked: _top.clicked()
    }
}
