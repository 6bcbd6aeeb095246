pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI
import "NoticeRules.js" as NoticeRules

// A small announcement card: a header and a body that the caller supplies,
// an optional "Don't show again" box and a row of buttons built from button
// descriptors. The card never hides itself: its user acts on the signals.
Item {
    id: _top

    required property Component headerComponent
    required property Component bodyComponent
    property var buttons: [{ type: WButton.Type.Secondary, text: qsTr("Done"), onClicked: _top.accept }]
    property bool allowDisabling: false
    // Follows the "Don't show again" box.
    property bool disable: false

    readonly property alias headerItem: _headerLoader.item
    readonly property alias bodyItem: _bodyLoader.item

    signal accept()
    signal dismiss()

    implicitWidth: 268
    implicitHeight: _header.height + _body.height

    // Presses on the card stop here.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: _header
        objectName: "header"
        anchors.top: parent.top
        width: parent.width
        height: _headerLoader.height
        radius: 4
        color: BrisaStyle.color.darkerGray

        // Square bottom corners.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Math.min(parent.height, parent.radius)
            color: parent.color
        }

        Loader {
            id: _headerLoader
            sourceComponent: _top.headerComponent
        }
    }

    Rectangle {
        id: _body
        objectName: "body"
        anchors.top: _header.bottom
        width: parent.width
        height: _column.height + 32
        radius: 4
        color: BrisaStyle.color.darkestGray

        // Square top corners.
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: Math.min(parent.height, parent.radius)
            color: parent.color
        }

        Column {
            id: _column
            objectName: "bodyColumn"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16
            spacing: 32

            Loader {
                id: _bodyLoader
                sourceComponent: _top.bodyComponent
                // The body takes the column's width once; a width binding
                // of its own is replaced.
                Component.onCompleted: {
                    if (item)
                        item.width = _column.width
                }
            }

            Column {
                width: parent.width
                spacing: 16

                WCheckBox {
                    id: _disableBox
                    objectName: "disableBox"
                    text: qsTr("Don't show again")
                    visible: _top.allowDisabling
                    onCheckedChanged: _top.disable = checked
                }

                Item {
                    id: _buttonRow
                    objectName: "buttonRow"
                    width: parent.width
                    height: 36

                    Row {
                        spacing: 8
                        Repeater {
                            model: _top.buttons
                            delegate: WButton {
                                required property var modelData
                                size: WButton.Size.Compact
                                width: NoticeRules.cellWidth(_buttonRow.width, _top.buttons.length, 8)
                                height: 36
                                type: NoticeRules.buttonType(modelData, WButton.Type.Secondary)
                                text: NoticeRules.buttonText(modelData)
                                enabled: NoticeRules.buttonEnabled(modelData)
                                onClicked: NoticeRules.runClick(modelData)
                            }
                        }
                    }
                }
            }
        }
    }
}
