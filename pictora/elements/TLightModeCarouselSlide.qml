import QtQuick
import BrisaUI
import pictora

// A carousel page that offers the Light, System and Dark colour schemes and
// stores the choice in the settings at once; the window's theme follows.
Rectangle {
    id: _top

    required property int index
    required property int currentIndex
    property alias selected: _grid.selectedItem
    property bool isCurrentIndex: index === currentIndex

    // Every change of the tile stores its scheme; a tile that already shows
    // the stored scheme (also none for a value no tile stores) stores nothing,
    // so creating the page leaves the setting as it is.
    onSelectedChanged: {
        if (selected === Carousels.schemeIndex(mainSettings.colorScheme)) // qmllint disable unqualified
            return
        mainSettings.colorScheme = Carousels.schemeValue(selected) // qmllint disable unqualified
    }

    color: BrisaStyle.color.darkestGray

    Connections {
        target: mainSettings // qmllint disable unqualified
        function onColorSchemeChanged() {
            _grid.selectedItem = Carousels.schemeIndex(mainSettings.colorScheme) // qmllint disable unqualified
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        WLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            type: WLabel.Type.Title
            color: BrisaStyle.color.lighterGray
            text: "UI theme"
        }

        WGridSelect {
            id: _grid
            objectName: "schemeGrid"
            width: 313
            column: 3
            row: 1
            multiSelect: false
            selectedItem: Carousels.schemeIndex(mainSettings.colorScheme) // qmllint disable unqualified
            model: [
                { text: "Light", iconSource: BrisaStyle.icon.brightnessAlt, value: Carousels.schemeValues[0] },
                { text: "System", iconSource: BrisaStyle.icon.auto, value: Carousels.schemeValues[1] },
                { text: "Dark", iconSource: BrisaStyle.icon.moon, value: Carousels.schemeValues[2] },
            ]
        }

        Row {
            id: _tryRow
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 8
            spacing: 0

            readonly property color tint: BrisaStyle.darkMode ? BrisaStyle.color.primeBlue
                                                              : BrisaStyle.color.almostWhite

            WIconImage {
                width: 55
                height: 38
                sourceSize.width: 55
                sourceSize.height: 38
                source: BrisaStyle.icon.curveArrow
                color: _tryRow.tint
            }

            WLabel {
                objectName: "tryMe"
                height: 38
                verticalAlignment: Text.AlignBottom
                type: WLabel.Type.Title
                color: _tryRow.tint
                text: "Try me"
            }

            WIconImage {
                width: 55
                height: 38
                sourceSize.width: 55
                sourceSize.height: 38
                source: BrisaStyle.icon.curveArrow
                mirror: true
                color: _tryRow.tint
            }
        }
    }
}
