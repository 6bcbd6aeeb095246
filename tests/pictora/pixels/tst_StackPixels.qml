import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// Five stack entries (newest at the top: one expanded, one hidden, the
// flattening one with its row and, below it, a locked one) beside the open
// picker whose focused row became disabled and shows its tooltip, in both
// themes. Screenshots go to the screenshot folder for a look.
TestCase {
    id: test
    name: "StackPixels"
    width: 900
    height: 760
    visible: true
    when: windowShown

    readonly property var panelState: _state // qmllint disable unqualified

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: sceneComponent
        Rectangle {
            id: scene
            required property TControls controls
            property string current: ""
            property alias picker: picker
            property alias stack: stack
            width: 900
            height: 760
            color: BrisaStyle.color.panelBkg

            Column {
                id: stack
                x: 580
                y: 20
                width: 300
                spacing: 1

                Repeater {
                    model: scene.controls ? scene.controls.filterOrder.slice().reverse() : []

                    EnhancementsDelegate {
                        required property string modelData
                        required property int index
                        width: 300
                        controlState: scene.controls
                        imageProcessor: null
                        currentImage: null
                        inEditMode: RightPanel.EditMode.None
                        originalSize: Qt.size(100, 100)
                        currentCropRect: Qt.rect(0, 0, 1, 1)
                        subjectControls: null
                        textControls: null
                        currentSetFilter: scene.current
                        filterName: modelData
                        lastFlattenLayer: modelData === "Inpaint"
                        lastFlattenIndex: 3
                        draggingIndex: index
                    }
                }
            }

            EnhancementListPanel {
                id: picker
                x: 330
                y: 20
                width: 215
                controlState: scene.controls
                shiftHeld: false
                filesListHeight: 0
            }
        }
    }

    function shot(item, name) {
        const image = grabImage(item)
        image.save(testFiles.screenshotFolder + "/" + name + (BrisaStyle.darkMode ? "-dark" : "-light") + ".png") // qmllint disable unqualified
        return image
    }

    function test_pixels_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_pixels(data) {
        BrisaStyle.darkMode = data.dark
        const controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        const order = ["Denoise", "Inpaint", "Sharpen", "Face Recovery", "White Balance Adjust"]
        for (const name of order) {
            controls.initializeFilter(name, name)
            controls.setParam(name, "enabled", true)
        }
        controls.setParams("Denoise", { "locked": true })
        controls.setParams("Sharpen", { "enabled": false })
        controls.setParams("Face Recovery", { "params": { "faceOption": "auto", "selectedFaces": [0, 1] } })
        controls.setFilterOrder(order)

        panelState.faceCount = 2
        const scene = createTemporaryObject(sceneComponent, test, { "controls": controls })
        scene.current = "Face Recovery"
        const picker = scene.picker
        // The picker hides once it loses the active focus, as it does when
        // another program's window takes the activation: this window is
        // made active first.
        scene.Window.window.requestActivate()
        tryVerify(() => scene.Window.active)
        picker.visible = true
        picker.clearFocus()
        findChild(picker, "row_faces").forceActiveFocus()
        panelState.faceCount = 0

        // Newest first: balance color, the open faces entry, the hidden
        // sharpen, remove with its flatten row, the locked denoise.
        const entries = []
        for (let i = 0; i < scene.stack.children.length; ++i) {
            if (scene.stack.children[i] instanceof EnhancementsDelegate)
                entries.push(scene.stack.children[i])
        }
        compare(entries.map(e => e.filterName), order.slice().reverse())
        // The open entry shows the Recover faces control under its header,
        // once it has grown to it.
        const faces = findChild(entries[1], "FaceFilterControl")
        const heights = () => [44, 52 + faces.height, 44, 44 + 37, 44]
        tryVerify(() => JSON.stringify(entries.map(e => e.height)) === JSON.stringify(heights()), 5000,
                  "the entries' heights: " + entries.map(e => e.height))
        const tip = findChild(findChild(picker, "row_faces"), "rowTooltip")
        tryVerify(() => tip.visible, 5000, "the focused row's tooltip")
        waitForRendering(scene)
        const image = shot(scene, "stack-and-picker")
        verify(faces.height > 100, "the face control: " + faces.height)
        compare(entries.map(e => e.height), heights())
        verify(findChild(entries[3], "flattenText").text === "1 filter flattened")

        // The locked entry's header is black, the others on the panel's ground.
        const locked = entries[4].mapToItem(scene, 40, 10)
        const open = entries[0].mapToItem(scene, 200, 10)
        verify(Qt.colorEqual(image.pixel(locked.x, locked.y), BrisaStyle.color.black))
        verify(Qt.colorEqual(image.pixel(open.x, open.y), BrisaStyle.color.panelBkg))

        // The disabled faces row keeps the focus, and its tooltip is drawn in
        // full to the left of the picker.
        verify(tip.visible)
        const corner = tip.mapToItem(scene, 20, tip.height / 2)
        verify(corner.x < picker.x - 200)
        verify(!Qt.colorEqual(image.pixel(corner.x, corner.y), BrisaStyle.color.panelBkg))
        panelState.faceCount = -1
    }
}
