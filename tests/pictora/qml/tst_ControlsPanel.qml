import QtQuick
import QtTest
import BrisaUI
import TControls
import TEngineController
import pictora

// The floating filter panel in a 1400 x 1000 window, its parent standing
// where the right panel does (the window's last 320 px): docking, dragging,
// the drop indicator, the menu and the header by category, on the real
// session controller and settings.
Item {
    id: root
    width: 1400
    height: 1000

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: contextComponent
        QtObject {
            property string filterName: ""
        }
    }

    Item {
        id: sidebar
        x: root.width - width
        width: 320
        height: root.height
    }

    Component {
        id: panelComponent
        ControlsPanel {
            imageProcessor: null
            maskController: null
            currentImage: null
            editMode: RightPanel.EditMode.None
            rightPanelWidth: 320
        }
    }

    TestCase {
        id: test
        name: "ControlsPanel"
        when: windowShown

        property TControls controls: null

        function init() {
            mainSettings.controlsPanelAttached = true // qmllint disable unqualified
            mainSettings.dragState = Qt.point(0, 0) // qmllint disable unqualified
            controls = createTemporaryObject(controlsComponent, test)
            controls.setModelParamInfo(modelSource.modelParamInfo)
            controls.loadImages(["a.jpg"])
            controls.setCurrentIndex(0)
            for (const name of ["RAW", "Denoise", "Dust Removal", "Face Recovery", "Text Recovery"])
                controls.initializeFilter(name, name)
            controls.setFilterOrder(["RAW", "Denoise", "Dust Removal", "Face Recovery", "Text Recovery"])
        }

        function makePanel(filterName: string): var {
            const context = createTemporaryObject(contextComponent, test, { "filterName": filterName })
            const panel = createTemporaryObject(panelComponent, sidebar, { "controlState": controls,
                                                                           "filterContext": context,
                                                                           "filterName": filterName })
            verify(panel)
            waitForRendering(panel)
            return panel
        }

        function inWindow(panel): point {
            return panel.mapToItem(null, 0, 0)
        }

        function screenOf(x: real, y: real): point {
            return root.mapToGlobal(x, y)
        }

        function test_dockedAtTheSidebar() {
            const panel = makePanel("Denoise")
            compare(Qt.point(panel.x, panel.y), Qt.point(-252, 0))
            compare(panel.width, 252)
            compare(panel.height, 1000 - 49 - 28)
            verify(!findChild(panel, "shadow").visible)
            verify(!findChild(panel, "dropIndicator").visible)
            compare(findChild(panel, "_state").rightEdgeWidth, 450)
            panel.rightPanelWidth = 48
            compare(findChild(panel, "_state").rightEdgeWidth, 298)
        }

        // A drag undocks at its first move and is held inside the window,
        // below the 80 px title bar.
        function test_dragHeldInsideTheWindow_data() {
            return [
                { tag: "up and left", dx: -2000, dy: -2000, x: 0, y: 80 },
                { tag: "down", dx: -400, dy: 2000, x: null, y: null }
            ]
        }

        function test_dragHeldInsideTheWindow(data) {
            const panel = makePanel("Denoise")
            const header = findChild(panel, "draggableHeader")
            const start = header.mapToItem(root, 100, 20)
            mousePress(root, start.x, start.y)
            let moved = false
            for (let i = 1; i <= 10; ++i) {
                mouseMove(root, start.x + data.dx * i / 10, start.y + data.dy * i / 10)
                if (!moved && !mainSettings.controlsPanelAttached) // qmllint disable unqualified
                    moved = true
            }
            mouseRelease(root, start.x + data.dx, start.y + data.dy)
            verify(moved)
            verify(!mainSettings.controlsPanelAttached) // qmllint disable unqualified
            const corner = inWindow(panel)
            verify(corner.x >= 0 && corner.x + panel.width <= root.width, String(corner.x))
            verify(corner.y >= 80 && corner.y + panel.height <= root.height, String(corner.y))
            if (data.x !== null)
                compare(corner.x, data.x)
            if (data.y !== null)
                compare(corner.y, data.y)
            else
                compare(corner.y, root.height - panel.height)
            compare(mainSettings.dragState, screenOf(corner.x, corner.y)) // qmllint disable unqualified
            verify(findChild(panel, "shadow").visible)
        }

        // The frame shows while the floating panel is close enough to the
        // right panel: within 450 px of the window's edge and more than 100 px
        // free right of it.
        function test_dropIndicator_data() {
            return [
                { tag: "far left", left: 200, shows: false },
                { tag: "inside the zone", left: 1400 - 449, shows: true },
                { tag: "over the right panel", left: 1400 - 352, shows: false }
            ]
        }

        function test_dropIndicator(data) {
            const panel = makePanel("Denoise")
            mainSettings.dragState = screenOf(data.left, 300) // qmllint disable unqualified
            mainSettings.controlsPanelAttached = false // qmllint disable unqualified
            compare(inWindow(panel), Qt.point(data.left, 300))
            compare(panel.canReattach, data.shows)
            compare(findChild(panel, "dropIndicator").visible, data.shows)
        }

        function test_menuByCategory_data() {
            return [
                { tag: "RAW", name: "RAW", acts: false, icon: "raw", title: "RAW denoise", tabs: false },
                { tag: "Denoise", name: "Denoise", acts: true, icon: "blur", title: "Denoise", tabs: true },
                { tag: "Dust Removal", name: "Dust Removal", acts: true, icon: "stars", title: "Unknown filter", tabs: false },
                { tag: "no filter", name: "", acts: true, icon: "stars", title: "Unknown filter", tabs: false }
            ]
        }

        function test_menuByCategory(data) {
            const panel = makePanel(data.name)
            compare(findChild(panel, "hideItem").enabled, data.acts)
            compare(findChild(panel, "removeItem").enabled, data.acts)
            verify(findChild(panel, "dockItem").enabled)
            compare(findChild(panel, "categoryIcon").source, Qt.resolvedUrl(BrisaStyle.icon[data.icon]))
            compare(findChild(panel, "title").text, data.title)
            compare(findChild(panel, "tabRow").visible, data.tabs)
            compare(findChild(panel, "draggableHeader").implicitHeight, data.tabs ? 74 : 42)
        }

        function test_hideAndRemove() {
            const panel = makePanel("Denoise")
            const closed = signalSpy.createObject(test, { "target": panel, "signalName": "close" })
            const removed = signalSpy.createObject(test, { "target": panel, "signalName": "removeFilter" })
            findChild(panel, "hideItem").triggered()
            compare(controls.currentControls["Denoise"].enabled, false)
            compare(closed.count, 1)
            findChild(panel, "removeItem").triggered()
            compare(removed.count, 1)
        }

        function test_selectionTabs_data() {
            const M = RightPanel.EditMode
            return [
                { tag: "faces", name: "Face Recovery", mode: M.Faces, label: "Select faces" },
                { tag: "text", name: "Text Recovery", mode: M.Text, label: "Edit selection" },
                { tag: "denoise", name: "Denoise", mode: M.Subject, label: "Edit selection" }
            ]
        }

        function test_selectionTabs(data) {
            const panel = makePanel(data.name)
            const modes = signalSpy.createObject(test, { "target": panel, "signalName": "changeEditMode" })
            compare(findChild(panel, "selectionLabel").text, data.label)
            mouseClick(findChild(panel, "selectionTab"))
            compare(modes.count, 1)
            compare(modes.signalArguments[0][0], data.mode)
            panel.editMode = data.mode
            compare(findChild(panel, "textHost").visible, data.mode === RightPanel.EditMode.Text)
            mouseClick(findChild(panel, "controlsTab"))
            compare(modes.signalArguments[1][0], RightPanel.EditMode.None)
        }

        // "Undock from sidebar" puts the panel at the window's bottom, just
        // left of the right panel; "Dock to sidebar" brings it back.
        function test_undockAndDock() {
            const panel = makePanel("Denoise")
            const item = findChild(panel, "dockItem")
            compare(item.text, "Undock from sidebar")
            item.triggered()
            verify(!mainSettings.controlsPanelAttached) // qmllint disable unqualified
            const floatingHeight = panel.height
            const point = Qt.point(1400 - 252 - 320, 1000 - floatingHeight)
            compare(mainSettings.dragState, screenOf(point.x, point.y)) // qmllint disable unqualified
            compare(inWindow(panel), point)
            compare(item.text, "Dock to sidebar")
            item.triggered()
            verify(mainSettings.controlsPanelAttached) // qmllint disable unqualified
            compare(Qt.point(panel.x, panel.y), Qt.point(-252, 0))
        }

        // Moving the window keeps a floating panel where it is in the window
        // and stores its new screen position.
        function test_windowMoveKeepsThePlace() {
            const panel = makePanel("Denoise")
            const window = panel.Window.window
            mainSettings.dragState = screenOf(300, 200) // qmllint disable unqualified
            mainSettings.controlsPanelAttached = false // qmllint disable unqualified
            compare(inWindow(panel), Qt.point(300, 200))
            // The first call only records the window's size.
            const x0 = window.x
            const y0 = window.y
            window.x = x0 + 1
            tryCompare(window, "x", x0 + 1)
            wait(50)
            window.x = x0 + 41
            window.y = y0 + 30
            tryCompare(window, "x", x0 + 41)
            tryCompare(window, "y", y0 + 30)
            tryVerify(() => mainSettings.dragState.x === screenOf(300, 200).x // qmllint disable unqualified
                      && mainSettings.dragState.y === screenOf(300, 200).y) // qmllint disable unqualified
            compare(inWindow(panel), Qt.point(300, 200))
            compare(mainSettings.dragState, screenOf(300, 200)) // qmllint disable unqualified
            verify(!mainSettings.controlsPanelAttached) // qmllint disable unqualified
        }

        Component {
            id: signalSpy
            SignalSpy {}
        }
    }
}
