pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// The brush block every brush card shows: the "b" key cap, the brush type
// tiles, the super-pixel grain tiles, the Regular brush's size slider and the
// add/remove toggle. It writes the mask controller's mode, grain and size and
// stores each mode change in the card's brush setting (`settingKey` of the
// window's settings); a card that is not `shown` only follows the mode.
ColumnLayout {
    id: _top

    required property TControls controlState
    required property var maskController
    required property var currentImage
    required property string settingKey
    required property bool shown
    // Busy flags and the card's own switch.
    property bool typesEnabled: true
    property bool grainEnabled: true
    property bool controlsEnabled: true
    // Whether the size slider shows (the Regular brush unless the card says).
    property bool sliderShown: _top.brushType === "regular"

    readonly property string mode: _top.maskController ? _top.maskController.mode ?? "add" : "add"
    readonly property string brushType: BrushRules.brushType(_top.mode)
    readonly property bool previewBrushSize: _sizeSlider.visible && _sizeSlider.pressed
    readonly property alias sizeSlider: _sizeSlider

    // Superpixels for the current grain, and the object selection's encoder.
    signal setupSuperpixels()
    signal requestEncoder()

    function storeMode(next: string) {
        if (_top.maskController && _top.maskController.mode !== next)
            _top.maskController.mode = next
        mainSettings[_top.settingKey] = next // qmllint disable unqualified
    }

    function prepare(what: string) {
        if (what === "superpixels")
            _top.setupSuperpixels()
        else if (what === "encoder")
            _top.requestEncoder()
    }

    // Key B: Super-pixel, Regular, Object, keeping the direction.
    function switchBrushType() {
        if (!_top.shown)
            return
        const next = BrushRules.nextType(_top.mode)
        _top.storeMode(next.mode)
        _top.prepare(next.prepare)
    }

    // Key X: add and remove swap inside the brush type.
    function toggleMode() {
        if (!_top.shown)
            return
        const next = BrushRules.toggled(_top.mode)
        _top.storeMode(next)
        if (BrushRules.brushType(next) === "object")
            _top.requestEncoder()
    }

    function chooseType(type: string) {
        if (!_top.shown)
            return
        const choice = BrushRules.tileChoice(_top.mode, type)
        if (!choice)
            return
        _top.storeMode(choice.mode)
        mainSettings.aiBrush = choice.aiBrush // qmllint disable unqualified
        _top.prepare(choice.prepare)
    }

    function chooseGrain(value: real) {
        if (!_top.shown || !_top.maskController || Math.abs(_top.maskController.brushSize - value) < 1e-9)
            return
        _top.maskController.brushSize = value
        if (_top.brushType === "superpixel")
            _top.setupSuperpixels()
    }

    // The grain one tile towards "Large" (1) or "Small" (-1); nothing past the ends.
    function stepGrain(delta: int) {
        if (!_top.maskController)
            return
        const next = BrushRules.steppedGrain(_top.maskController.brushSize, delta)
        if (next !== null)
            _top.chooseGrain(next)
    }

    function chooseDirection(dir: string) {
        if (!_top.shown)
            return
        _top.storeMode(BrushRules.modeOf(_top.brushType, dir))
    }

    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        WLabel {
            objectName: "brushSettingsTitle"
            type: WLabel.Type.Title
            text: "Brush settings"
            color: BrisaStyle.color.almostWhite
            Layout.fillWidth: true
        }

        WLabel {
            type: WLabel.Type.Footnote
            text: "switch brush"
            color: BrisaStyle.color.lightGray
        }

        Rectangle {
            objectName: "keyCap"
            Layout.preferredWidth: 19
            Layout.preferredHeight: 17
            color: "transparent"
            border.width: 1
            border.color: BrisaStyle.color.gray
            radius: 4

            WLabel {
                anchors.centerIn: parent
                type: WLabel.Type.Footnote
                text: "b"
                color: BrisaStyle.color.lightGray
            }
        }
    }

    WGridSelect {
        id: _typeTiles
        objectName: "brushTypeSelector"
        Layout.fillWidth: true
        column: 3
        row: 1
        style: WGridSelect.Style.Dark
        useHorizontalGridDelegates: false
        enabled: _top.typesEnabled && _top.controlsEnabled
        model: [
            { "text": "Regular", "value": "regular", "iconSource": BrisaStyle.icon.brush },
            { "text": "Object", "value": "object", "iconSource": BrisaStyle.icon.brushAI },
            { "text": "Super-pixel", "value": "superpixel", "iconSource": BrisaStyle.icon.brushMagnet }
        ]
        onSelectedItemChanged: {
            const shown = BrushRules.typeIndex(_top.mode)
            if (selectedItem === shown || selectedItem < 0)
                return
            _top.chooseType(BrushRules.brushTypes[selectedItem].type)
            _typeTiles.selectedItem = BrushRules.typeIndex(_top.mode)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        Binding on selectedItem {
            value: BrushRules.typeIndex(_top.mode)
        }
    }

    ColumnLayout {
        objectName: "grainBlock"
        Layout.fillWidth: true
        visible: _top.brushType === "superpixel"
        spacing: 8

        WLabel {
            type: WLabel.Type.Body
            text: "Brush size"
            color: BrisaStyle.color.lightGray

            WHoverTip {
                anchors.fill: parent
                hugContents: true
                text: "Control the size of the superpixels."
            }
        }

        WGridSelect {
            id: _grainTiles
            objectName: "brushSizeList"
            Layout.fillWidth: true
            column: 3
            row: 1
            style: WGridSelect.Style.Dark
            enabled: _top.grainEnabled
            model: BrushRules.grains
            readonly property int shownIndex: _top.maskController ? BrushRules.grainIndex(_top.maskController.brushSize) : -1
            onSelectedItemChanged: {
                if (selectedItem === shownIndex || selectedItem < 0)
                    return
                _top.chooseGrain(BrushRules.grains[selectedItem].value)
                _grainTiles.selectedItem = _grainTiles.shownIndex
            }

            Binding on selectedItem {
                value: _grainTiles.shownIndex
            }
        }
    }

    BrushSizeSlider {
        id: _sizeSlider
        objectName: "basicBrushSizeSlider"
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        visible: _top.sliderShown
        enabled: _top.controlsEnabled
        controlState: _top.controlState
        maskController: _top.maskController
        currentImage: _top.currentImage
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: 32

        WLabel {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            type: WLabel.Type.Body
            text: "Add / remove"
            color: BrisaStyle.color.lightGray
        }

        // Two icon tiles, add and remove; the selected one follows the mode.
        Rectangle {
            id: _toggle
            objectName: "modeToggle"
            anchors.right: parent.right
            width: 102
            height: 32
            radius: 4
            color: WGridOptionStyles.dark.backgroundColor
            enabled: _top.controlsEnabled
            opacity: enabled ? 1 : 0.5
            property int selectedItem: shownIndex
            readonly property int shownIndex: BrushRules.isAdd(_top.mode) ? 0 : 1
            onSelectedItemChanged: {
                if (selectedItem === shownIndex || selectedItem < 0)
                    return
                _top.chooseDirection(selectedItem === 0 ? "add" : "sub")
                _toggle.selectedItem = _toggle.shownIndex
            }

            Binding on selectedItem {
                value: _toggle.shownIndex
            }

            Row {
                anchors.fill: parent
                anchors.margins: 2

                Repeater {
                    model: [BrisaStyle.icon.plusCircle, BrisaStyle.icon.minusCircle]

                    delegate: Rectangle {
                        id: _tile
                        required property int index
                        required property string modelData
                        width: (_toggle.width - 4) / 2
                        height: _toggle.height - 4
                        radius: 3
                        color: _toggle.selectedItem === _tile.index ? WGridOptionStyles.dark.backgroundColorSelected
                                                                     : "transparent"

                        WIconImage {
                            anchors.centerIn: parent
                            source: _tile.modelData
                            sourceSize.width: 16
                            sourceSize.height: 16
                            color: _toggle.selectedItem === _tile.index ? BrisaStyle.color.white
                                                                         : BrisaStyle.color.lightGray
                        }

                        MouseArea {
                            anchors.fill: parent
                            enabled: _toggle.enabled
                            onClicked: _toggle.selectedItem = _tile.index
                        }
                    }
                }
            }
        }
    }
}
