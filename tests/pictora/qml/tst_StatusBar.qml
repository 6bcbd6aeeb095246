import QtQuick
import QtTest
import BrisaUI
import pictora

// The status pill over a view: its state, caption, spinner, icon, colours
// and the collapse after "Enhanced".
TestCase {
    id: test
    name: "StatusBar"
    width: 400
    height: 200
    visible: true
    when: windowShown

    Component {
        id: engineComponent
        QtObject {
            property real progress: 0
            property bool processing: false
            property string finishedFilter: ""
            property bool downloadingModels: false
        }
    }

    Component {
        id: sceneComponent
        Item {
            width: 400
            height: 200
            property alias pill: pill
            property alias engine: pill.imageProcessor

            Rectangle {
                id: view
                anchors.fill: parent
                color: "orange"
            }

            StatusBar {
                id: pill
                x: 10
                y: 162
                height: 28
                controlState: null
                imageLoaded: true
                originalRequested: false
                noFiltersAreEnabled: false
                isLoadingImage: false
                isRunningAutopilot: false
                faceCount: -1
                status: ""
                editMode: RightPanel.EditMode.None
                hoverMode: editMode
                previewUpdated: true
                imageProcessor: engineComponent.createObject(pill)
                imageView: view
                panningOffProccedArea: false
            }
        }
    }

    function makePill() {
        const scene = createTemporaryObject(sceneComponent, test)
        verify(scene)
        return scene.pill
    }

    function test_idle() {
        const pill = makePill()
        compare(pill.progressState, ProgressState.Idle)
        compare(findChild(pill, "caption").text, "Idle")
        compare(String(findChild(pill, "caption").color),
                String(BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysLight, 0.7)))
        verify(findChild(pill, "staticIcon").visible)
        verify(!findChild(pill, "processingIndicator").running)
        verify(pill.idle)
    }

    function test_unloaded() {
        const pill = makePill()
        pill.imageProcessor.progress = 1
        pill.editMode = RightPanel.EditMode.Crop
        pill.imageLoaded = false
        compare(pill.progressState, ProgressState.Unloaded)
    }

    // "Enhanced": blue and unblurred, then the icon alone 1500 ms later.
    function test_completedCollapses() {
        const pill = makePill()
        pill.imageProcessor.progress = 0.999
        compare(pill.progress, 99)
        compare(pill.progressState, ProgressState.Processing)
        compare(findChild(pill, "backdropBlur").radius, 10)
        pill.imageProcessor.progress = 1
        compare(pill.progressState, ProgressState.Completed)
        compare(findChild(pill, "caption").text, "Enhanced")
        compare(pill.state, "expanded")
        compare(findChild(pill, "backdropBlur").radius, 0)
        tryCompare(findChild(pill, "background"), "color", BrisaStyle.color.primeBlue)
        verify(pill.width > 28)
        wait(1000)
        compare(pill.state, "expanded")
        tryCompare(pill, "state", "onlyIcon", 2000)
        tryCompare(pill, "width", 28)
        tryCompare(findChild(pill, "background"), "color", BrisaStyle.colorWithOpacity(BrisaStyle.color.alwaysDark, 0.3))
        compare(findChild(pill, "backdropBlur").radius, 0)
        // The next caption brings the whole pill back.
        pill.imageProcessor.progress = 0.5
        compare(pill.state, "expanded")
    }

    // The pill shrinks after "Enhanced" with the pointer on it, and with the
    // Remove card open, where its hover area is off.
    function test_completedCollapsesAnyway_data() {
        return [{ tag: "pointer on the pill", hover: true, mode: RightPanel.EditMode.None },
                { tag: "remove card", hover: false, mode: RightPanel.EditMode.Inpaint }]
    }

    function test_completedCollapsesAnyway(data) {
        const pill = makePill()
        pill.editMode = data.mode
        pill.imageProcessor.progress = 0.5
        if (data.hover) {
            mouseMove(pill, 5, 5)
            compare(pill.state, "expanded")
        }
        pill.imageProcessor.progress = 1
        compare(pill.progressState, ProgressState.Completed)
        tryCompare(pill, "state", "onlyIcon", 3000)
        tryCompare(pill, "width", 28)
        mouseMove(test, 390, 10)
    }

    function test_drawingWhileStatus() {
        const pill = makePill()
        pill.imageProcessor.progress = 1
        pill.status = "Rendering"
        compare(pill.progressState, ProgressState.DrawingPreview)
        compare(findChild(pill, "caption").text, "Previewing...")
        verify(findChild(pill, "processingIndicator").running)
        verify(!findChild(pill, "staticIcon").visible)
    }

    function test_lockingEditsCaption() {
        const pill = makePill()
        pill.editMode = RightPanel.EditMode.SuperFocus
        pill.imageProcessor.progress = 0.5
        pill.imageProcessor.finishedFilter = "p4-Denoise-2"
        compare(pill.progressState, ProgressState.Inpaint_LockingEdits)
        compare(findChild(pill, "caption").text, "Locking edits...")
        pill.status = "Locking"
        compare(findChild(pill, "caption").text, "Locking...")
    }

    function test_autopilotColour() {
        const pill = makePill()
        pill.isRunningAutopilot = true
        compare(findChild(pill, "caption").text, "Analyzing...")
        compare(findChild(pill, "caption").color, baseTheme.color.base10) // qmllint disable unqualified
        verify(findChild(pill, "processingIndicator").running)
    }

    // Leaving the pill shrinks it, processing or not, until the caption
    // next changes; the original views have no icon to shrink to.
    function test_hover() {
        const pill = makePill()
        pill.imageProcessor.progress = 0.3
        mouseMove(pill, 5, 5)
        compare(pill.state, "expanded")
        tryCompare(pill, "hovered", true)
        mouseMove(test, 390, 10)
        compare(pill.state, "onlyIcon")
        verify(!pill.hovered)
        pill.status = "Uploading"
        compare(pill.state, "expanded")

        pill.status = ""
        pill.imageProcessor.progress = 1
        pill.panningOffProccedArea = true
        compare(pill.progressState, ProgressState.ViewOriginal)
        mouseMove(pill, 5, 5)
        mouseMove(test, 390, 10)
        compare(pill.state, "expanded")
    }
}
