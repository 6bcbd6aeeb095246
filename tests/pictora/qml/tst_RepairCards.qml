import QtQuick
import QtQuick.Controls
import QtTest
import TMaskController
import pictora

// The dust & scratch and spot-healing cards over the real session controller
// and mask controller, with an engine that records the masks it is asked
// for, and the preview's routing of finished strokes to the display lists.
Item {
    id: stage
    width: 400
    height: 900

    readonly property var sessionControls: controlState // qmllint disable unqualified
    // The display list the preview appends to: "dust", "healing" or "".
    property string routing: ""

    QtObject {
        id: engine
        property var inputImage: ({ "uid": "/photos/a.jpg" })
        // One entry per editSubjectMask call: [image uid, subject settings].
        property var masks: []
        signal procResultChanged()
        function editSubjectMask(image: var, settings: var) {
            masks = masks.concat([[image.uid, settings]])
        }
    }

    TMaskController {
        id: mask
        imageSize: Qt.size(3200, 2000)
    }

    // The preview: a finished stroke goes to the open mode's display list.
    Connections {
        target: mask
        function onAddStroke(stroke: var) {
            const cs = stage.sessionControls
            if (stage.routing === "dust")
                cs.setCurrentDustStrokes(cs.currentDustStrokes.concat([stroke]))
            else if (stage.routing === "healing")
                cs.setCurrentHealStrokes(cs.currentHealStrokes.concat([stroke]))
        }
    }

    Component {
        id: dustComponent
        DustRemovalControls {
            width: 320
            height: 600
            visible: false
            controlState: stage.sessionControls
            imageProcessor: engine
            imageData: ({})
            maskController: mask
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            filterName: "Dust Removal"
        }
    }

    Component {
        id: healingComponent
        HealingToolControls {
            width: 320
            height: 600
            visible: false
            controlState: stage.sessionControls
            imageProcessor: engine
            imageData: ({})
            maskController: mask
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            filterName: "GAN Removal"
        }
    }

    // The window's menu entry on the standard Undo key, which reaches the
    // open card as the card's own key does.
    Component {
        id: menuComponent
        Item {
            id: menu
            property var card: null
            property int triggered: 0
            Action {
                shortcut: StandardKey.Undo
                onTriggered: {
                    menu.triggered += 1
                    menu.card.undo()
                }
            }
        }
    }

    TestCase {
        id: test
        name: "RepairCards"
        when: windowShown

        function init() {
            const controls = stage.sessionControls
            controls.reset()
            controls.setModelParamInfo(imageProcessor.modelParamInfo) // qmllint disable unqualified
            controls.loadImages(["/photos/a.jpg", "/photos/b.jpg"])
            controls.setCurrentIndex(0)
            controls.initializeFilter("Denoise", "Denoise")
            controls.setActiveCategory("Denoise")
            controls.setCurrentDustStrokes([])
            controls.setCurrentHealStrokes([])
            mask.mode = "add"
            mask.basicBrushSize = 50
            engine.masks = []
            osUtils.cursorCalls = [] // qmllint disable unqualified
            stage.routing = ""
        }

        function card(kind) {
            const made = createTemporaryObject(kind === "healing" ? healingComponent : dustComponent, stage)
            verify(made)
            return made
        }

        function show(made) {
            stage.routing = made.kind
            made.visible = true
            wait(0)
        }

        function filterOf(made) {
            return made.kind === "healing" ? "GAN Removal" : "Dust Removal"
        }

        function displayList(made) {
            const cs = stage.sessionControls
            return made.kind === "healing" ? cs.currentHealStrokes : cs.currentDustStrokes
        }

        function subject(name) {
            const entry = stage.sessionControls.currentControls[name]
            return entry && entry.subjectSettings ? entry.subjectSettings : ({})
        }

        // One stroke as the mask controller finishes it; its id.
        function paint(x, y) {
            mask.startStroke(Qt.point(x, y), false)
            mask.mouseMoved(Qt.point(x + 10, y))
            const id = mask.currentStroke.id
            mask.endStroke()
            return id
        }

        function ids(list) {
            return Array.from(list).map(s => s.id)
        }

        function child(item, name) {
            const found = findChild(item, name)
            verify(found, name)
            return found
        }

        function kinds_data() {
            return [{ tag: "dust", kind: "dust" }, { tag: "healing", kind: "healing" }]
        }

        // ---- showing --------------------------------------------------------

        function test_firstShow_data() { return kinds_data() }

        // The first show sets the Regular brush, adding, at size 15 and makes
        // the filter; a size chosen later survives hiding.
        function test_firstShow(data) {
            const made = card(data.kind)
            show(made)
            compare(mask.mode, "basic-add")
            compare(mask.basicBrushSize, 15)
            verify(stage.sessionControls.currentControls[filterOf(made)])
            compare(stage.sessionControls.currentControls[filterOf(made)].category, filterOf(made))
            mask.basicBrushSize = 30
            made.visible = false
            mask.mode = "sub"
            show(made)
            compare(mask.basicBrushSize, 30)
            compare(mask.mode, "basic-add")
        }

        // Each card sets its own first size.
        function test_eachCardItsOwnFirstSize() {
            const dust = card("dust")
            const healing = card("healing")
            show(dust)
            mask.basicBrushSize = 30
            dust.visible = false
            show(healing)
            compare(mask.basicBrushSize, 15)
        }

        // ---- painting ---------------------------------------------------------

        function test_stroke_data() { return kinds_data() }

        function test_stroke(data) {
            const made = card(data.kind)
            show(made)
            stage.sessionControls.setSubjectSettings(filterOf(made), { "strokes": [{ "id": "old" }] })
            const id = paint(100, 100)
            compare(ids(displayList(made)), [id])
            compare(ids(subject(filterOf(made)).strokes), ["old", id])
            compare(subject(filterOf(made)).feather, 100)
            compare(engine.masks.length, 1)
            compare(engine.masks[0][0], "/photos/a.jpg")
            compare(ids(engine.masks[0][1].strokes), ["old", id])
            compare(engine.masks[0][1].feather, 100)
            verify(made.pulsing)
            verify(MaskOverlayPulse.pulsing)
            engine.procResultChanged()
            compare(displayList(made).length, 0)
            verify(!made.pulsing)
            verify(!MaskOverlayPulse.pulsing)
            compare(ids(subject(filterOf(made)).strokes), ["old", id])
        }

        // A hidden card stores nothing and keeps its display list.
        function test_hiddenCard() {
            const made = card("dust")
            show(made)
            made.visible = false
            stage.routing = "dust"
            paint(100, 100)
            compare(subject("Dust Removal").strokes ?? [], [])
            compare(engine.masks.length, 0)
            verify(!made.pulsing)
            engine.procResultChanged()
            compare(displayList(made).length, 1)
        }

        // The cross cursor while brushing, cleared by the stroke and on hiding.
        function test_cursor() {
            const made = card("healing")
            show(made)
            osUtils.cursorCalls = [] // qmllint disable unqualified
            mask.startStroke(Qt.point(100, 100), false)
            const calls = osUtils.cursorCalls // qmllint disable unqualified
            compare(calls.length, 1, JSON.stringify(calls))
            compare(calls[0][0], "set")
            compare(Number(calls[0][1]), Qt.CrossCursor)
            mask.mouseMoved(Qt.point(120, 100))
            mask.endStroke()
            compare(osUtils.cursorCalls[1], ["clear", ""]) // qmllint disable unqualified
            made.visible = false
            compare(osUtils.cursorCalls.length, 3) // qmllint disable unqualified
            compare(osUtils.cursorCalls[2], ["clear", ""]) // qmllint disable unqualified
        }

        // ---- undo and redo ------------------------------------------------------

        function test_undoRedo_data() { return kinds_data() }

        function test_undoRedo(data) {
            const made = card(data.kind)
            show(made)
            const a = paint(100, 100)
            const b = paint(300, 300)
            engine.procResultChanged()
            engine.masks = []
            made.undo()
            compare(ids(subject(filterOf(made)).strokes), [a])
            compare(ids(displayList(made)), [a])
            verify(made.pulsing)
            compare(ids(engine.masks[0][1].strokes), [a])
            verify(child(made, "undoButton").enabled)
            verify(child(made, "redoButton").enabled)
            made.undo()
            compare(subject(filterOf(made)).strokes, [])
            verify(!child(made, "undoButton").enabled)
            made.undo()
            compare(made.strokesHistory.length, 2)
            made.redo()
            compare(ids(subject(filterOf(made)).strokes), [a])
            made.redo()
            compare(ids(subject(filterOf(made)).strokes), [a, b])
            compare(ids(displayList(made)), [a, b])
            verify(!child(made, "redoButton").enabled)
            compare(engine.masks.length, 4)
        }

        function test_imageSwitchEmptiesRedo() {
            const made = card("dust")
            show(made)
            paint(100, 100)
            made.undo()
            verify(child(made, "redoButton").enabled)
            made.visible = false
            stage.sessionControls.setCurrentIndex(1)
            stage.sessionControls.setCurrentIndex(0)
            show(made)
            verify(!child(made, "redoButton").enabled)
            made.redo()
            compare(subject("Dust Removal").strokes, [])
        }

        // ---- several filters of one kind ----------------------------------------

        function test_editedFilter_data() {
            return [
                { tag: "a second dust filter", kind: "dust", make: [["Dust Removal", "Dust Removal"],
                  ["Dust Removal2", "Dust Removal"]], current: "Dust Removal2", edited: "Dust Removal2",
                  untouched: "Dust Removal" },
                { tag: "a second healing filter", kind: "healing", make: [["GAN Removal", "GAN Removal"],
                  ["GAN Removal2", "GAN Removal"]], current: "GAN Removal2", edited: "GAN Removal2",
                  untouched: "GAN Removal" },
                { tag: "another kind current: the fixed filter", kind: "dust", make: [["Dust Removal2", "Dust Removal"]],
                  current: "Denoise", edited: "Dust Removal", untouched: "Dust Removal2" }
            ]
        }

        function test_editedFilter(data) {
            const controls = stage.sessionControls
            for (const [name, category] of data.make)
                controls.initializeFilter(name, category)
            controls.setActiveCategory(data.current)
            const made = card(data.kind)
            show(made)
            compare(made.editedFilter, data.edited)
            const id = paint(100, 100)
            compare(ids(subject(data.edited).strokes), [id])
            verify(!subject(data.untouched).strokes || subject(data.untouched).strokes.length === 0,
                   JSON.stringify(subject(data.untouched)))
            compare(ids(engine.masks[0][1].strokes), [id])
            made.undo()
            compare(subject(data.edited).strokes, [])
        }

        // ---- keys -----------------------------------------------------------------

        // One press of the Undo key is one undo, with the menu entry on the
        // same key or without it.
        function test_undoKey_data() {
            return [{ tag: "card alone", menu: false }, { tag: "with the menu", menu: true }]
        }

        function test_undoKey(data) {
            const made = card("dust")
            const menu = data.menu ? createTemporaryObject(menuComponent, stage, { "card": made }) : null
            show(made)
            paint(100, 100)
            paint(200, 200)
            paint(300, 300)
            keySequence(StandardKey.Undo)
            compare(subject("Dust Removal").strokes.length, 2)
            keySequence(StandardKey.Undo)
            compare(subject("Dust Removal").strokes.length, 1)
            keySequence(StandardKey.Redo)
            compare(subject("Dust Removal").strokes.length, 2)
            // Each holder of the key took one of the two presses.
            if (menu)
                compare(menu.triggered, 1)
        }
    }
}
