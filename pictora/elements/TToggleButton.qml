pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI

// A two-way segmented toggle: two halves of text and icon side by side, one of
// them selected. A click on the other half selects it and reports the click.
Item {
    id: _top

    required property string leftText
    required property string rightText
    property url leftIcon
    property url rightIcon
    property bool isAuto: false
    property int textPixelSize: 14
    property int iconSize: 12
    property bool small: false
    property alias value: _state.selected
    readonly property string currentText: value === 0 ? leftText : rightText

    signal clicked()

    // Selects a half without reporting a click; any index but 0 and 1 is ignored.
    function setValue(index: int) {
        if (index === 0 || index === 1)
            _state.selected = index
    }

    QtObject {
        id: _state
        property int selected: 0
    }

    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        color: BrisaStyle.color.almostBlack
        radius: 4

        RowLayout {
            anchors.fill: parent
            anchors.margins: 2
            spacing: 2

            Repeater {
                model: 2

                delegate: TRoundedRectangle {
                    id: _half
                    required property int index
                    readonly property bool selected: _state.selected === index
                    readonly property string text: index === 0 ? _top.leftText : _top.rightText
                    readonly property url icon: index === 0 ? _top.leftIcon : _top.rightIcon

                    objectName: index === 0 ? "leftHalf" : "rightHalf"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    radius: 4
                    color: selected ? (_top.isAuto ? baseTheme.color.auto50 // qmllint disable unqualified
                                                   : BrisaStyle.color.darkGray)
                                    : _area.containsMouse ? BrisaStyle.color.darkerGray
                                                          : BrisaStyle.color.almostBlack

                    Row {
                        anchors.centerIn: parent
                        spacing: 6

                        WIconImage {
                            objectName: "icon"
                            anchors.verticalCenter: parent.verticalCenter
                            width: _top.iconSize
                            height: _top.iconSize
                            sourceSize.width: _top.iconSize
                            sourceSize.height: _top.iconSize
                            visible: String(_half.icon) !== ""
                            source: _half.icon
                            color: !_top.enabled ? BrisaStyle.color.gray
                                 : _top.isAuto ? baseTheme.color.auto70 // qmllint disable unqualified
                                 : _half.selected ? BrisaStyle.color.white : BrisaStyle.color.gray
                        }

                        TLabel {
                            objectName: "text"
                            anchors.verticalCenter: parent.verticalCenter
                            type: TLabel.Type.ControlButton
                            // In pixels rather than the label's points.
                            font: Qt.font({ pixelSize: _top.textPixelSize, weight: Font.Normal })
                            visible: _half.text !== "" && !_top.small
                            text: _half.text
                            color: !_top.enabled ? baseTheme.color.base30 // qmllint disable unqualified
                                 : _top.isAuto && _half.selected ? baseTheme.color.auto70 // qmllint disable unqualified
                                 : _half.selected ? baseTheme.color.base10 : baseTheme.color.base20 // qmllint disable unqualified
                            opacity: _half.selected ? 1 : 0.7
                        }
                    }

                    MouseArea {
                        id: _area
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            if (_half.selected)
                                return
                            _state.selected = _half.index
                            _top.clicked()
                        }
                    }
                }
            }
        }
    }
}
