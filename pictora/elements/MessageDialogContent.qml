pragma ComponentBehavior: Bound
import QtQuick
import BrisaUI

// What the message dialog shows while it is open: the dimming overlay and the
// card. Created anew by every show() of its dialog.
Item {
    id: _content

    required property TMessageDialog dialog

    Keys.onEscapePressed: _content.dialog.cancel()
    Keys.onReturnPressed: _content.dialog.confirm()
    Keys.onEnterPressed: _content.dialog.confirm()
    // Asked on the next turn, once the loader has placed the content.
    Component.onCompleted: Qt.callLater(_content.forceActiveFocus)

    TBlockingOverlay {
        objectName: "overlay"
        onClicked: _content.dialog.close()
    }

    TRoundedRectangle {
        id: _card
        objectName: "card"
        anchors.centerIn: parent
        width: _content.dialog.dialogWidth
        height: _column.height + 32
        radius: baseTheme.largeRadius // qmllint disable unqualified
        color: baseTheme.color.base50 // qmllint disable unqualified

        Column {
            id: _column
            x: 12
            y: 16
            width: _card.width - 24
            spacing: 16

            Row {
                width: _column.width
                spacing: 8

                Item {
                    width: 18
                    height: 18

                    WIconImage {
                        anchors.fill: parent
                        sourceSize.width: 18
                        sourceSize.height: 18
                        source: _content.dialog.icon
                        color: _content.dialog.accentColor
                    }
                }

                Column {
                    objectName: "texts"
                    width: _column.width - 18 - 8
                    spacing: 4

                    TLabel {
                        objectName: "title"
                        width: parent.width
                        height: 34
                        text: _content.dialog.title
                        color: _content.dialog.accentColor
                        font.pointSize: baseTheme.pointSize(14) // qmllint disable unqualified
                        font.weight: 500
                        wrapMode: Text.Wrap
                        style: _content.dialog.outlineTitle ? Text.Outline : Text.Normal
                        styleColor: "#000000"
                    }

                    TLabel {
                        objectName: "message"
                        width: parent.width
                        text: _content.dialog.message
                        color: baseTheme.color.base10 // qmllint disable unqualified
                        font.pointSize: baseTheme.pointSize(13) // qmllint disable unqualified
                        font.weight: 400
                        wrapMode: Text.Wrap
                    }

                    TLabel {
                        objectName: "secondaryMessage"
                        width: parent.width
                        topPadding: 12
                        visible: _content.dialog.secondaryMessage !== ""
                        text: _content.dialog.secondaryMessage
                        color: baseTheme.color.base30 // qmllint disable unqualified
                        font.pointSize: baseTheme.pointSize(12) // qmllint disable unqualified
                        font.weight: 400
                        wrapMode: Text.Wrap
                    }
                }
            }

            Item {
                width: _column.width
                height: 32

                Row {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 24
                    anchors.rightMargin: 24
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    Repeater {
                        model: [
                            { name: "cancelButton", confirms: false },
                            { name: "confirmButton", confirms: true },
                        ]

                        delegate: TRoundedRectangle {
                            id: _button
                            required property var modelData
                            readonly property bool confirms: modelData.confirms

                            objectName: modelData.name
                            width: _content.dialog.buttonWidth
                            height: _content.dialog.buttonHeight
                            radius: baseTheme.largeRadius // qmllint disable unqualified
                            color: confirms ? _content.dialog.confirmColor : baseTheme.color.base10o04 // qmllint disable unqualified
                            border.width: confirms ? 0 : 1
                            border.color: baseTheme.color.base10o08 // qmllint disable unqualified
                            opacity: _buttonArea.containsMouse ? 0.8 : 1

                            TLabel {
                                objectName: "buttonText"
                                anchors.centerIn: parent
                                width: parent.width
                                type: TLabel.Type.EnhancementHeader
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: _button.confirms ? _content.dialog.confirmText : _content.dialog.cancelText
                                color: _button.confirms ? _content.dialog.confirmTextColor
                                                        : baseTheme.color.base10 // qmllint disable unqualified
                            }

                            MouseArea {
                                id: _buttonArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: _button.confirms ? _content.dialog.confirm() : _content.dialog.cancel()
                            }
                        }
                    }
                }
            }
        }
    }
}
