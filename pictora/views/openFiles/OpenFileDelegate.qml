import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// One tile of the open-image strip: the thumbnail, the badges of the image's
// enhancements with the Vureruviz dot, the file name and the menu button.
// It reports clicks, hover and menu requests; the strip decides the rest.
Item {
    id: _top

    required property TControls controlState
    required property int index
    required property var filepath
    required property var thumbnail
    required property bool enhancementEnabled
    required property bool upscaleEnabled
    required property bool removeObjectEnabled
    required property bool refocusEnabled
    required property bool cropEnabled
    required property bool dustEnabled
    required property bool healEnabled
    required property bool brisaEnabled
    required property bool isModifiedFromAutopilot
    required property bool applyAutopilotOnceCalculated
    required property bool selected

    readonly property bool isCurrentItem: ListView.isCurrentItem
    readonly property string filename: imageUtils.getFilename(String(_top.filepath)) // qmllint disable unqualified

    signal clicked(int index)
    signal hoveredChanged(bool hovered)
    signal menuRequestedForItem(var mouse, Item item, string path)

    width: 100
    height: 99

    QtObject {
        id: _private

        property bool autopilotCalculated: false
        readonly property bool hovered: _tileMouse.containsMouse || _menuMouse.containsMouse
        readonly property bool someFiltersLoaded: _top.enhancementEnabled || _top.upscaleEnabled
                                                  || _top.removeObjectEnabled || _top.refocusEnabled
                                                  || _top.cropEnabled || _top.dustEnabled || _top.healEnabled
                                                  || _top.brisaEnabled
        readonly property bool showAutoIndicator: StripRules.showAutoIndicator(
            _top.isModifiedFromAutopilot, _top.applyAutopilotOnceCalculated, _private.autopilotCalculated,
            mainSettings.autopilotRecommendFilters === true) // qmllint disable unqualified
        readonly property url thumbnailUrl: {
            const path = String(_top.thumbnail)
            const raw = path !== "" && imageUtils.isRawFile(path) // qmllint disable unqualified
            return StripRules.loadsDirectly(path, raw) ? imageUtils.stringToUrl(path) : "" // qmllint disable unqualified
        }
        readonly property real radius: _top.isCurrentItem ? 6 : 4
        readonly property color textColor: _top.selected ? BrisaStyle.color.darkestGray : BrisaStyle.color.white

        function readCalculated() {
            _private.autopilotCalculated = !!_top.controlState && String(_top.filepath) !== ""
                                           && _top.controlState.isAutopilotCalculated(String(_top.filepath))
        }

        onHoveredChanged: _top.hoveredChanged(_private.hovered)
    }

    onFilepathChanged: _private.readCalculated()
    Component.onCompleted: _private.readCalculated()

    Connections {
        target: _top.controlState

        function onAutoPilotCalculated(path: string) {
            if (path === String(_top.filepath))
                _private.readCalculated()
        }
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: _top.selected ? BrisaStyle.color.white : BrisaStyle.color.darkerGray
        radius: _private.radius
    }

    MouseArea {
        id: _tileMouse
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                _top.menuRequestedForItem({ "x": mouse.x, "y": mouse.y, "button": mouse.button }, _top,
                                          String(_top.filepath))
            else
                _top.clicked(_top.index)
        }
    }

    Column {
        anchors.fill: parent

        Item {
            id: _imageArea
            width: parent.width
            height: 79

            WIconImage {
                objectName: "folderIcon"
                anchors.centerIn: parent
                width: 48
                height: 48
                sourceSize.width: 48
                sourceSize.height: 48
                source: BrisaStyle.icon.folderImage
                color: _private.textColor
                visible: _thumbnail.status !== Image.Ready
            }

            Image {
                id: _thumbnail
                objectName: "thumbnail"
                anchors.fill: parent
                visible: false
                asynchronous: true
                autoTransform: true
                mipmap: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 1024
                sourceSize.height: 1024
                source: _private.thumbnailUrl
            }

            TRoundedRectangle {
                id: _thumbnailMask
                anchors.fill: parent
                visible: false
                color: "black"
                radius: _private.radius
                bottomLeftRounded: false
                bottomRightRounded: false
            }

            TMaskShader {
                anchors.fill: parent
                visible: _thumbnail.status === Image.Ready
                source: ShaderEffectSource {
                    sourceItem: _thumbnail
                    hideSource: true
                }
                mask: ShaderEffectSource {
                    sourceItem: _thumbnailMask
                    hideSource: true
                }
            }

            Rectangle {
                objectName: "badgeStrip"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                height: 16
                width: _marks.width + 4
                color: baseTheme.color.base95o70 // qmllint disable unqualified
                visible: _private.showAutoIndicator || _private.someFiltersLoaded

                Row {
                    id: _marks
                    anchors.centerIn: parent
                    spacing: 5

                    Item {
                        objectName: "autoDot"
                        visible: _private.showAutoIndicator
                        width: 4 + 4 + (_private.someFiltersLoaded ? 2 : 4)
                        height: 12

                        WAutoPilotDot {
                            x: 4
                            anchors.verticalCenter: parent.verticalCenter
                            modified: false
                            border.color: BrisaStyle.color.alwaysPrimeGreen
                        }
                    }

                    Repeater {
                        model: [
                            { "role": "enhancementEnabled", "icon": BrisaStyle.icon.stars, "on": _top.enhancementEnabled },
                            { "role": "removeObjectEnabled", "icon": BrisaStyle.icon.remove, "on": _top.removeObjectEnabled },
                            { "role": "refocusEnabled", "icon": BrisaStyle.icon.focusIcon, "on": _top.refocusEnabled },
                            { "role": "upscaleEnabled", "icon": BrisaStyle.icon.resize, "on": _top.upscaleEnabled },
                            { "role": "cropEnabled", "icon": BrisaStyle.icon.crop, "on": _top.cropEnabled },
                            { "role": "dustEnabled", "icon": BrisaStyle.icon.dustBuster, "on": _top.dustEnabled },
                            { "role": "healEnabled", "icon": BrisaStyle.icon.healingBrush, "on": _top.healEnabled },
                            { "role": "brisaEnabled", "icon": BrisaStyle.icon.colorPalette, "on": _top.brisaEnabled }
                        ]

                        delegate: WIconImage {
                            required property var modelData
                            objectName: "badge_" + modelData.role
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            width: 12
                            height: 12
                            sourceSize.width: 12
                            sourceSize.height: 12
                            source: modelData.icon
                            color: "transparent"
                            visible: modelData.on === true
                        }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: 20

            RowLayout {
                anchors.centerIn: parent
                width: 84
                height: parent.height
                spacing: 0

                WLabel {
                    objectName: "nameLabel"
                    Layout.preferredWidth: 68
                    type: WLabel.Type.Label
                    text: _top.filename
                    textFormat: Text.PlainText
                    wrapMode: Text.NoWrap
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    color: _private.textColor
                }

                Item {
                    Layout.fillWidth: true
                }

                WIconImage {
                    objectName: "menuButton"
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12
                    sourceSize.width: 12
                    sourceSize.height: 12
                    source: BrisaStyle.icon.ellipsesMenu
                    color: _private.textColor

                    MouseArea {
                        id: _menuMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: containsMouse ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: mouse => {
                            const point = _menuMouse.mapToItem(_top, mouse.x, mouse.y)
                            _top.menuRequestedForItem({ "x": point.x, "y": point.y, "button": mouse.button }, _top,
                                                      String(_top.filepath))
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "borderOverlay"
        anchors.fill: parent
        anchors.margins: _top.isCurrentItem ? -2 : -1
        color: _private.hovered ? "#20ffffff" : "transparent"
        border.color: _top.isCurrentItem ? BrisaStyle.color.primeBlue
                                         : _top.selected ? BrisaStyle.color.white : BrisaStyle.color.darkerGray
        border.width: _top.isCurrentItem ? 3 : _top.selected ? 1 : 0
        radius: _private.radius
    }
}
