import QtQuick
import BrisaUI
import pictora

// The header's title: the raw tag, the camera-profile tag and the file
// name, whose hover tip shows the whole name when it is estimated not to
// fit.
Row {
    id: _top

    required property string title
    required property bool showRawTag
    required property string cameraProfile
    required property real windowWidth

    readonly property alias rawTag: _rawTag
    readonly property alias cameraProfileTag: _cameraProfileTag
    readonly property alias imageFilename: _imageFilename
    readonly property alias filenameTip: _filenameTip

    spacing: 4

    QtObject {
        id: _state

        readonly property bool profileShown: _top.showRawTag && _top.cameraProfile !== ""
    }

    Rectangle {
        id: _rawTag
        objectName: "rawTag"
        anchors.verticalCenter: parent.verticalCenter
        width: 38
        height: 22
        radius: 4
        color: BrisaStyle.color.warningYellow
        visible: _top.showRawTag

        WLabel {
            anchors.centerIn: parent
            type: WLabel.Type.Title
            text: "RAW"
            color: BrisaStyle.color.alwaysDark
        }
    }

    Rectangle {
        id: _cameraProfileTag
        objectName: "cameraProfileTag"
        anchors.verticalCenter: parent.verticalCenter
        height: 22
        width: _profileRow.implicitWidth + 8
        radius: 4
        color: BrisaStyle.darkMode ? "#979797" : BrisaStyle.color._gray2
        visible: _state.profileShown

        Row {
            id: _profileRow
            x: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4

            WIconImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                sourceSize.width: 20
                sourceSize.height: 20
                source: BrisaStyle.icon.checkSolid
                color: BrisaStyle.color.alwaysDark
            }

            WLabel {
                anchors.verticalCenter: parent.verticalCenter
                type: WLabel.Type.Title
                text: _top.cameraProfile
                textFormat: Text.PlainText
                color: BrisaStyle.color.alwaysDark
                width: Math.min(implicitWidth, 130)
                elide: Text.ElideRight
            }
        }

        WHoverTip {
            objectName: "cameraProfileTip"
            alignment: WTooltipPlane.Alignment.Bottom
            hugContents: true
            text: "Matching camera profile applied <br>"
                  + BrisaStyle.bold(TitleBarRules.escaped(_top.cameraProfile), BrisaStyle.color.alwaysLight)
        }
    }

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: (_top.showRawTag ? 6 : 16) - _top.spacing
        height: 1
        visible: _imageFilename.visible
    }

    WLabel {
        id: _imageFilename
        objectName: "imageFilename"
        anchors.verticalCenter: parent.verticalCenter
        // 6 px from the top of the centred box.
        anchors.verticalCenterOffset: 3
        height: 22
        type: WLabel.Type.Title
        text: _top.title
        textFormat: Text.PlainText
        color: BrisaStyle.color.lighterGray
        elide: Text.ElideRight
        visible: _top.title !== ""
        readonly property real preferredWidth: TitleBarRules.titlePreferredWidth(
                                                   _top.windowWidth, _rawTag.visible, _rawTag.width,
                                                   _cameraProfileTag.visible, _cameraProfileTag.width)
        width: Math.max(0, Math.min(implicitWidth, preferredWidth))

        WHoverTip {
            id: _filenameTip
            objectName: "filenameTip"
            alignment: WTooltipPlane.Alignment.Bottom
            text: TitleBarRules.escaped(_top.title)
            hoverEnabled: TitleBarRules.titleNeedsTip(_top.title, _top.windowWidth)
        }
    }
}
