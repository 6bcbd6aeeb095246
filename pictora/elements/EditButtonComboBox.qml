import QtQuick
import QtQuick.Layouts
import BrisaUI

// A framed pair of the caller's combo box and the 32 px "Edit selection"
// brush button.
Rectangle {
    id: _top

    required property Component comboBox
    readonly property var combo: _comboLoader.item
    readonly property bool hovered: _state.hovered

    signal editButtonClicked()

    color: BrisaStyle.color.darkGray
    radius: 4
    border.width: 1
    border.color: BrisaStyle.color.darkGray
    implicitHeight: 32 + border.width
    Layout.fillWidth: true
    Layout.preferredHeight: 32 + border.width

    QtObject {
        id: _state
        property bool hovered: false
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 1

        Loader {
            id: _comboLoader
            sourceComponent: _top.comboBox
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        TRoundedRectangle {
            id: _editButton
            objectName: "editButton"
            radius: 4
            topLeftRounded: false
            bottomLeftRounded: false
            color: _top.hovered ? BrisaStyle.color.darkestGray : BrisaStyle.color.darkGray
            Layout.preferredWidth: 32
            Layout.fillHeight: true

            WIconImage {
                anchors.centerIn: parent
                source: BrisaStyle.icon.brushAI
                sourceSize.width: 12
                sourceSize.height: 12
                color: _top.hovered ? BrisaStyle.color.white : BrisaStyle.color.lightGray
            }

            // Hover is tracked by a handler, which sees the pointer beside the
            // hover tip's own area.
            HoverHandler {
                onHoveredChanged: _state.hovered = hovered
            }
            MouseArea {
                objectName: "editArea"
                anchors.fill: parent
                onClicked: _top.editButtonClicked()
            }

            WHoverTip {
                text: "Edit selection"
                alignment: WTooltipPlane.Alignment.Top
                hugContents: true
                centerPivot: false
                pivotOffsetX: widthOfText
                targetForX: _editButton
            }
        }
    }
}
