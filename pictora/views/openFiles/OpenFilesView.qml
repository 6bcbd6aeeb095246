pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import BrisaUI
import TControls
import pictora

// The strip of open images under the preview: one tile per image in opening
// order, the selection the batch commands act on (handed to the controller),
// the hover card over the tiles and the range of tiles that get thumbnails.
Item {
    id: _top

    // The hover card the strip fills, places, shows and hides.
    property OpenFileTooltip tooltip: null
    property TControls controlState: null
    // The window's image context menu; only its `visible` is read.
    property var contextMenu: null
    property bool shiftPressed: false
    property bool ctrlPressed: false
    property bool samplesOpen: false

    // The tiles the thumbnail writer works on: the visible ones and two more
    // on each side.
    readonly property int leftmostVisibleIndex: _private.leftmost
    readonly property int rightmostVisibleIndex: StripRules.rightmostVisible(
        _private.leftmost, _list.visibleArea.widthRatio * _list.contentWidth)

    // The rows and, as `imageModel.selectedItems`, the selection: a Set of
    // row indexes edited in place, each edit followed by
    // `imageModel.selectedItemsChanged()`.
    property alias imageModel: _imageModel

    signal menuRequestedForItem(var mouse, Item item, string path)
    signal closeSamples()

    function selectAllFiles() {
        const set = _imageModel.selectedItems
        for (let i = 0; i < _imageModel.count; ++i)
            set.add(i)
        _imageModel.selectedItemsChanged()
    }

    function deselectAllFiles() {
        _imageModel.selectedItems.clear()
        if (_list.currentIndex >= 0)
            _imageModel.selectedItems.add(_list.currentIndex)
        _imageModel.selectedItemsChanged()
    }

    function invertSelection() {
        const current = _top.controlState ? _top.controlState.currentIndex : -1
        const result = StripRules.invert(_imageModel.count, _imageModel.selectedItems, current)
        _private.replaceSelection(result.selection)
        if (result.current >= 0 && _top.controlState)
            _top.controlState.currentIndex = result.current
        _imageModel.selectedItemsChanged()
    }

    function appliedToAll() {
        for (let i = 0; i < _imageModel.count; ++i)
            _private.updateControlsForIndex(i)
    }

    function appliedToIndex(index: int) {
        if (index >= 0 && index < _imageModel.count)
            _private.updateControlsForIndex(index)
    }

    clip: true

    ListModel {
        id: _imageModel

        property var selectedItems: new Set()
    }

    QtObject {
        id: _private

        readonly property int leftmost: {
            // Depends on the rows and the scroll position.
            const rows = _imageModel.count
            const y = _list.contentY + _list.height / 2
            return StripRules.leftmostVisible(rows > 0 ? _list.indexAt(_list.contentX, y) : -1,
                                              rows > 0 ? _list.indexAt(_list.contentX - StripRules.TileSpacing, y) : -1)
        }

        function replaceSelection(list: var) {
            const set = _imageModel.selectedItems
            set.clear()
            for (const i of list)
                set.add(i)
        }

        function rowFor(index: int, path: string): var {
            const controls = _top.controlState.getControls(index)
            const data = _top.controlState.getImageData(index)
            const row = StripRules.badges(Object.keys(controls), controls)
            row.filepath = path
            row.thumbnail = StripRules.thumbnailOf(data, path)
            row.cropEnabled = StripRules.cropEnabled(data)
            row.isModifiedFromAutopilot = _top.controlState.isModifiedFromAutopilot(path)
            row.applyAutopilotOnceCalculated = controls.applyAutopilotOnceCalculated === true
            return row
        }

        function updateControlsForIndex(index: int) {
            const controls = _top.controlState.getControls(index)
            const order = _top.controlState.getFilterOrder(index)
            const path = _top.controlState.loadedImages[index]
            const row = StripRules.badges(order, controls)
            row.isModifiedFromAutopilot = _top.controlState.isModifiedFromAutopilot(path)
            row.applyAutopilotOnceCalculated = controls.applyAutopilotOnceCalculated === true
            _imageModel.set(index, row)
            if (_top.tooltip && _top.tooltip.visibleIndexes[index] === true)
                setValues(index, path, imageUtils.getFilename(path)) // qmllint disable unqualified
        }

        // Hands the sorted selection to the controller once per turn.
        function handOff() {
            if (_top.controlState)
                _top.controlState.setSelectedImages(StripRules.sorted(_imageModel.selectedItems))
        }

        // Follows the controller's current image, once its rows exist.
        function followCurrent() {
            if (!_top.controlState)
                return
            const index = _top.controlState.currentIndex
            if (index >= _imageModel.count)
                return
            _list.currentIndex = index
            if (index >= 0)
                _list.positionViewAtIndex(index, ListView.Contain)
        }

        // The tiles of closed rows are destroyed now rather than kept for
        // reuse: a tile waiting in the reuse pool is deleted only after the
        // window when the window closes, and then reaches into the window
        // that is gone. Tiles that scroll out of view are still reused.
        function dropClosedTiles() {
            _list.forceLayout()
            _list.reuseItems = false
            _list.reuseItems = true
        }

        function setCurrent(index: int) {
            _top.controlState.setCurrentIndex(index, true)
        }

        function tileClicked(index: int) {
            const current = _list.currentIndex
            const set = _imageModel.selectedItems
            if (_top.shiftPressed) {
                replaceSelection(StripRules.shiftClick(set, current, index))
            } else if (_top.ctrlPressed) {
                replaceSelection(StripRules.ctrlClick(set, current, index))
            } else {
                const result = StripRules.plainClick(set, _top.controlState.currentIndex, index)
                replaceSelection(result.selection)
                if (result.current >= 0) {
                    _list.currentIndex = result.current
                    _top.controlState.currentIndex = result.current
                }
            }
            _imageModel.selectedItemsChanged()
        }

        function setVisible(index: int, visible: bool) {
            const tip = _top.tooltip
            if (!tip)
                return
            let shown = tip.visibleIndexes
            if (visible) {
                shown = {}
                shown[index] = true
            } else {
                delete shown[index]
            }
            tip.visibleIndexes = shown
            const menuOpen = !!_top.contextMenu && _top.contextMenu.visible === true
            tip.visible = !menuOpen && Object.keys(shown).some(key => shown[key] === true)
        }

        function setValues(index: int, path: string, fileName: string) {
            const tip = _top.tooltip
            if (!tip || index < 0 || index >= _imageModel.count)
                return
            tip.controls = _top.controlState.getControls(index)
            tip.filterOrder = _top.controlState.getFilterOrder(index)
            tip.currentFile = path
            tip.filePath = fileName
            updatePosition(index)
        }

        function updatePosition(index: int) {
            const tip = _top.tooltip
            if (!tip)
                return
            tip.x = StripRules.tooltipX(index * StripRules.TilePitch, _list.contentX - _list.originX,
                                        _top.width, tip.implicitWidth)
        }
    }

    Connections {
        target: _imageModel

        function onSelectedItemsChanged() {
            Qt.callLater(_private.handOff) // qmllint disable type
        }
    }

    Connections {
        target: _top.controlState

        function onImagesOpened(imagePaths: var) {
            if (imagePaths.length === 0)
                return
            const start = _top.controlState.loadedImages.indexOf(imagePaths[0])
            const rows = []
            for (let i = 0; i < imagePaths.length; ++i)
                rows.push(_private.rowFor(start + i, imagePaths[i]))
            _imageModel.append(rows)
            const set = _imageModel.selectedItems
            set.clear()
            if (_top.controlState.currentIndex >= 0)
                set.add(_top.controlState.currentIndex)
            _imageModel.selectedItemsChanged()
        }

        function onImagesClosed(total: int) {
            if (_top.tooltip)
                _top.tooltip.visible = false
            const paths = []
            for (let i = 0; i < _imageModel.count; ++i)
                paths.push(_imageModel.get(i).filepath)
            const result = StripRules.afterClose(paths, _top.controlState.loadedImages,
                                                 _imageModel.selectedItems, _top.controlState.currentIndex, total)
            for (const row of result.removed)
                _imageModel.remove(row)
            _private.dropClosedTiles()
            _private.replaceSelection(result.selection)
            if (result.current !== null)
                _private.setCurrent(result.current)
            _imageModel.selectedItemsChanged()
        }

        function onCurrentIndexChanged() {
            Qt.callLater(_private.followCurrent) // qmllint disable type
        }

        function onCurrentControlsChanged() {
            const index = _top.controlState.currentIndex
            if (index >= 0 && index < _imageModel.count)
                _private.updateControlsForIndex(index)
        }

        function onImageDataChanged(index: int) {
            if (index < 0 || index >= _imageModel.count)
                return
            const data = _top.controlState.getImageData(index)
            _imageModel.setProperty(index, "thumbnail",
                                    StripRules.thumbnailOf(data, _top.controlState.loadedImages[index]))
            _imageModel.setProperty(index, "cropEnabled", StripRules.cropEnabled(data))
        }
    }

    // Tiles that scrolled out of view wait in the reuse pool; like closed
    // ones they must go while the window is still there, not after it.
    Connections {
        target: Qt.application

        function onAboutToQuit() {
            _private.dropClosedTiles()
        }
    }

    Connections {
        target: _top.tooltip

        function onImplicitWidthChanged() {
            const shown = Object.keys(_top.tooltip.visibleIndexes)
            if (shown.length > 0)
                _private.updatePosition(Number(shown[0]))
        }
    }

    Connections {
        target: _top.contextMenu
        ignoreUnknownSignals: true

        function onVisibleChanged() {
            if (_top.contextMenu.visible === true && _top.tooltip)
                _top.tooltip.visible = false
        }
    }

    // A click in the margins around the list.
    MouseArea {
        objectName: "stripArea"
        anchors.fill: parent
        onClicked: _top.deselectAllFiles()
    }

    ListView {
        id: _list
        objectName: "tileList"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.topMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        spacing: StripRules.TileSpacing
        model: _imageModel
        reuseItems: true
        currentIndex: -1
        highlightFollowsCurrentItem: false
        boundsBehavior: Flickable.StopAtBounds

        delegate: OpenFileDelegate {
            id: _tile
            width: 100
            height: 99
            visible: _tile.index >= 0
            controlState: _top.controlState
            selected: _imageModel.selectedItems.has(_tile.index) || _tile.index === _list.currentIndex

            onClicked: index => _private.tileClicked(index)
            onHoveredChanged: hovered => {
                if (hovered)
                    _private.setValues(_tile.index, String(_tile.filepath), _tile.filename)
                _private.setVisible(_tile.index, hovered)
            }
            onMenuRequestedForItem: (mouse, item, path) => _top.menuRequestedForItem(mouse, item, path)
        }

        ScrollBar.horizontal: WScrollBar {
            id: _bar
            objectName: "stripScrollBar"
            orientation: Qt.Horizontal
            height: 6
            y: _list.height - 8
            stepSize: _list.contentWidth > 0 ? _list.width / (10 * _list.contentWidth) : 0.1
        }

        // Under the tiles, over their span: the wheel, and clicks in the
        // gaps between tiles.
        MouseArea {
            objectName: "tileSpan"
            parent: _list.contentItem
            x: _list.originX
            width: _list.contentWidth
            height: _list.height
            z: -1
            onClicked: _top.deselectAllFiles()
            onWheel: wheel => {
                const mouse = wheel.device.type === PointerDevice.Mouse
                              || (wheel.pixelDelta.x === 0 && wheel.pixelDelta.y === 0)
                const step = StripRules.wheelStep(mouse, wheel.angleDelta,
                                                  appContext.isMac) // qmllint disable unqualified
                if (step === 0) {
                    wheel.accepted = false
                    return
                }
                if (step < 0)
                    _bar.decrease()
                else
                    _bar.increase()
            }
        }
    }

    WButton {
        objectName: "hideSamplesButton"
        type: WButton.Type.Secondary
        size: WButton.Size.Compact
        iconSource: BrisaStyle.icon.invisibleEye
        text: "Hide sample images"
        visible: _top.samplesOpen
        anchors.verticalCenter: parent.verticalCenter
        x: _list.x + StripRules.TilePitch * _imageModel.count
        onClicked: _top.closeSamples()
    }
}
