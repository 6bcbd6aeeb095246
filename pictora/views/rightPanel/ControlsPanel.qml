import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import BrisaUI
import TControls
import pictora

// The open filter's panel, docked to the sidebar (its own width left of its
// parent's origin, at the parent's top) or dragged by its header anywhere in
// the window below the title bar. Whether it is docked, and where it floats
// (a screen position), are settings. It hosts the text-selection card while
// a Preserve text filter's selection is edited.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var maskController
    required property var filterContext
    required property string filterName
    required property int editMode
    required property int rightPanelWidth
    required property var currentImage

    readonly property alias canReattach: _private.canReattach
    // The text-selection card; its host stays empty until the card is placed.
    readonly property var textControls: null
    readonly property alias header: _header
    readonly property alias menu: _menu

    signal changeEditMode(int editMode)
    signal toggleHoverPreview(int editMode)
    signal removeFilter()
    signal close()

    function toggleHover(editMode: int) {
        controlState.setActiveCategory(filterContext.filterName)
        toggleHoverPreview(editMode)
    }

    // The panel's position for the stored screen point; while dragging it is
    // held inside the limits.
    function updatePosition(dragging = false) {
        _private.updatePosition(dragging)
    }

    function updateBounds() {
        _private.updateBounds()
    }

    readonly property bool attached: mainSettings.controlsPanelAttached // qmllint disable unqualified

    width: ControlsPanelRules.panelWidth
    implicitHeight: attached ? ControlsPanelRules.dockedHeight(Window.window ? Window.window.height : 0,
                                                               appContext.isMac) // qmllint disable unqualified
                             : _column.implicitHeight + 16 + 12 - 1
    height: implicitHeight

    QtObject {
        id: _state
        objectName: "_state"

        readonly property string category: {
            const controls = _top.controlState ? _top.controlState.currentControls : null
            const entry = controls && _top.filterName !== "" ? controls[_top.filterName] : undefined
            return entry && typeof entry.category === "string" ? entry.category : ""
        }
        readonly property point attachedPosition: Qt.point(-ControlsPanelRules.panelWidth, 0)
        readonly property int rightEdgeWidth: ControlsPanelRules.rightEdgeWidth(_top.rightPanelWidth)
    }

    QtObject {
        id: _private
        objectName: "_private"

        property bool canReattach: false
        property size prevWindowSize: Qt.size(-1, -1)
        property bool menuOpened: false

        // Runs `call` on the next turn of the event loop, once however often
        // it is asked for within this turn.
        function defer(call: var, argument: var) {
            const later = Qt.callLater
            if (argument === undefined)
                later(call)
            else
                later(call, argument)
        }

        function followMenu() {
            menuOpened = _menu.opened
        }

        function window(): var {
            return _top.Window.window
        }

        // The drag limits for the panel's present size, in its parent's
        // coordinates; null without a window.
        function wantedLimits(): var {
            const win = window()
            if (!win || !_top.parent)
                return null
            const origin = _top.parent.mapFromItem(null, 0, 0)
            return ControlsPanelRules.dragLimits(origin, win.width, win.height, _top.width, _top.height,
                                                 ControlsPanelRules.titleBarHeight(appContext.isMac)) // qmllint disable unqualified
        }

        // Writes the limits that differ into the drag handler; whether any did.
        function writeLimits(wanted: var): bool {
            const axis = _header.dragHandler
            let changed = false
            if (axis.xAxis.minimum !== wanted.minX) {
                axis.xAxis.minimum = wanted.minX
                changed = true
            }
            if (axis.xAxis.maximum !== wanted.maxX) {
                axis.xAxis.maximum = wanted.maxX
                changed = true
            }
            if (axis.yAxis.minimum !== wanted.minY) {
                axis.yAxis.minimum = wanted.minY
                changed = true
            }
            if (axis.yAxis.maximum !== wanted.maxY) {
                axis.yAxis.maximum = wanted.maxY
                changed = true
            }
            return changed
        }

        function updateBounds() {
            const wanted = wantedLimits()
            if (!wanted)
                return
            if (writeLimits(wanted) && !_header.dragHandler.active) {
                updatePosition(true)
                if (canReattach)
                    mainSettings.controlsPanelAttached = true // qmllint disable unqualified
            }
        }

        function updatePosition(dragging: bool) {
            if (mainSettings.controlsPanelAttached) { // qmllint disable unqualified
                canReattach = false
                _top.x = _state.attachedPosition.x
                _top.y = _state.attachedPosition.y
                return
            }
            const win = window()
            // The limits of the size the panel has now: undocking changes
            // its height before the deferred update of the limits runs.
            const limits = wantedLimits()
            if (!limits)
                return
            writeLimits(limits)
            const stored = mainSettings.dragState // qmllint disable unqualified
            const p = _top.parent.mapFromGlobal(stored.x, stored.y)
            const pos = ControlsPanelRules.floatingPosition(p, limits, dragging)
            if (pos.dock) {
                mainSettings.controlsPanelAttached = true // qmllint disable unqualified
                return
            }
            if (_top.x !== pos.x || _top.y !== pos.y) {
                _top.x = pos.x
                _top.y = pos.y
            }
            const rightEdge = win.width - _top.mapToItem(null, 0, 0).x
            canReattach = ControlsPanelRules.canReattach(rightEdge, _top.rightPanelWidth, _top.width)
        }

        function storeScreenPosition() {
            const corner = _top.mapToGlobal(0, 0)
            mainSettings.dragState = Qt.point(Math.round(corner.x), Math.round(corner.y)) // qmllint disable unqualified
        }

        function headerDragged() {
            storeScreenPosition()
            mainSettings.controlsPanelAttached = false // qmllint disable unqualified
            updatePosition(true)
        }

        function windowMoved() {
            const win = window()
            if (!win)
                return
            if (win.width !== prevWindowSize.width || win.height !== prevWindowSize.height) {
                prevWindowSize = Qt.size(win.width, win.height)
                return
            }
            if (_top.x === _state.attachedPosition.x && _top.y === _state.attachedPosition.y) {
                mainSettings.controlsPanelAttached = true // qmllint disable unqualified
                return
            }
            storeScreenPosition()
            mainSettings.controlsPanelAttached = false // qmllint disable unqualified
            updatePosition(true)
        }

        function toggleDock() {
            const settings = mainSettings // qmllint disable unqualified
            const attach = !settings.controlsPanelAttached
            if (!attach) {
                const win = window()
                if (win) {
                    const point = ControlsPanelRules.undockPoint(win.width, win.height, _top.width,
                                                                 _top.implicitHeightFloating(), _top.rightPanelWidth)
                    const global = win.contentItem.mapToGlobal(point.x, point.y)
                    settings.dragState = Qt.point(Math.round(global.x), Math.round(global.y))
                }
            }
            settings.controlsPanelAttached = attach
        }

        function openMenu() {
            if (menuOpened)
                return
            _menu.popup(_top, _top.width - _menu.width, _header.topSection.height)
        }
    }

    // The floating height, whatever the panel is now.
    function implicitHeightFloating(): int {
        return _column.implicitHeight + 16 + 12 - 1
    }

    // The handler moves the panel after it reports the translation: the
    // place where a drag ends is stored once more.
    Connections {
        target: _header.dragHandler

        function onActiveChanged() {
            if (!_header.dragHandler.active && !_top.attached)
                _private.storeScreenPosition()
        }
    }

    Connections {
        target: mainSettings // qmllint disable unqualified

        function onControlsPanelAttachedChanged() {
            _private.updatePosition(true)
        }
    }

    Connections {
        target: _top.Window.window
        ignoreUnknownSignals: true

        function onWidthChanged() {
            _private.updateBounds()
        }
        function onHeightChanged() {
            _private.updateBounds()
        }
        function onXChanged() {
            _private.defer(_private.windowMoved)
        }
        function onYChanged() {
            _private.defer(_private.windowMoved)
        }
    }

    onVisibleChanged: {
        if (visible)
            _private.defer(_private.updateBounds)
    }
    onXChanged: _private.defer(_private.updateBounds)
    onYChanged: _private.defer(_private.updateBounds)
    onWidthChanged: _private.defer(_private.updateBounds)
    onHeightChanged: _private.defer(_private.updateBounds)
    onRightPanelWidthChanged: _private.defer(_private.updatePosition, false)

    Component.onCompleted: {
        _private.updatePosition(true)
        _private.defer(_private.updateBounds)
    }

    // The floating panel's shadow; the opacity dims the shadow only.
    DropShadow {
        objectName: "shadow"
        anchors.fill: _background
        source: _background
        visible: !_top.attached
        transparentBorder: true
        horizontalOffset: 0
        verticalOffset: 0
        radius: 10
        samples: 21
        color: BrisaStyle.color._black
        opacity: 0.25
    }

    Rectangle {
        id: _background
        objectName: "background"
        anchors.fill: parent
        color: BrisaStyle.color.darkestGray
        radius: _top.attached ? 0 : 4
    }

    Rectangle {
        objectName: "border"
        x: -1
        width: parent.width + 1
        height: parent.height
        color: "transparent"
        radius: _background.radius
        border.width: 1
        border.color: _top.attached ? BrisaStyle.color.pageBkg : BrisaStyle.color.darkerGray
    }

    // Takes every press and hover the content leaves, so none reaches the
    // image beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onClicked: globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    ColumnLayout {
        id: _column
        width: parent.width
        spacing: 16

        DraggableHeader {
            id: _header
            objectName: "draggableHeader"
            Layout.fillWidth: true
            Layout.margins: 2
            Layout.preferredHeight: implicitHeight
            dragTarget: _top
            category: _state.category
            isEditingSelection: _top.editMode !== RightPanel.EditMode.None

            onUpdateDragState: _private.headerDragged()
            onOpenMenu: _private.openMenu()
            onClosePanel: _top.close()
            onEditControls: _top.changeEditMode(RightPanel.EditMode.None)
            onEditSelection: {
                const mode = ControlsPanelRules.selectionModeName(_state.category)
                _top.changeEditMode(mode === "Text" ? RightPanel.EditMode.Text
                                                    : mode === "Faces" ? RightPanel.EditMode.Faces
                                                                       : RightPanel.EditMode.Subject)
            }
        }

        Item {
            id: _textHost
            objectName: "textHost"
            Layout.fillWidth: true
            visible: _state.category === "Text Recovery" && _top.editMode === RightPanel.EditMode.Text
        }
    }

    // Docking offer: a frame 3 px outside the panel while it would dock.
    Rectangle {
        objectName: "dropIndicator"
        anchors.fill: parent
        anchors.margins: -3
        visible: _private.canReattach
        color: "transparent"
        radius: _background.radius
        border.width: 3
        border.color: BrisaStyle.color.primeBlue
    }

    WMenu {
        id: _menu
        objectName: "panelMenu"
        width: 200
        pivot: width - _header.closeIcon.width - _header.menuIcon.width / 2
        onOpenedChanged: _private.defer(_private.followMenu)

        WMenuItem {
            objectName: "hideItem"
            text: "Hide"
            iconSource: BrisaStyle.icon.visibleEye
            enabled: ControlsPanelRules.menuActsOn(_state.category)
            onTriggered: {
                _top.controlState.setParam(_top.filterName, "enabled", false)
                _top.close()
            }
        }

        WMenuItem {
            objectName: "removeItem"
            text: "Remove"
            iconSource: BrisaStyle.icon.trash
            enabled: ControlsPanelRules.menuActsOn(_state.category)
            onTriggered: _top.removeFilter()
        }

        WMenuItem {
            objectName: "dockItem"
            text: _top.attached ? "Undock from sidebar" : "Dock to sidebar"
            iconSource: _top.attached ? BrisaStyle.icon.sidebarUndock : BrisaStyle.icon.sidebarDock
            onTriggered: _private.toggleDock()
        }
    }
}
