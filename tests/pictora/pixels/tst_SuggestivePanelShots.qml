import QtQuick
import QtTest
import BrisaUI
import TControls
import TEngineController
import pictora

// The suggestive card and the floating filter panel as drawn, in both
// themes: the card full, with a tutorial, minimised and collapsed; the panel
// docked, floating with its shadow, and offering to dock. Screenshots go to
// the screenshot folder for a look.
Item {
    id: root
    width: 1000
    height: 800

    property QtObject presetsManager: QtObject {
        property var presets: []
    }

    TEngineController {
        id: modelSource
    }

    QtObject {
        id: _state
        property bool runningAutopilot: false
        property bool isRaw: false
        readonly property var allFilters: PanelRules.allFilters
        function addFilterToHistory(category: string): string {
            return category
        }
        function loadPreset(name: string) {
        }
        function setSubjectHoverPreview(model: string, strokes: var) {
        }
    }

    ListModel {
        id: enhancementsModel
    }

    QtObject {
        id: applyAutopilotToSelectedPrompt
        readonly property string message: ""
        readonly property string info: ""
        signal applyClicked()
        function open() {
        }
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: engineComponent
        QtObject {
            property var inputImage: ({ "uid": "a.jpg" })
            property var problems: ({})
            signal autoProblemsUpdated(string uid, var problems)
            signal autoPilotFinished(string uid, var settings)
        }
    }

    Rectangle {
        id: stage
        anchors.fill: parent
        color: BrisaStyle.color.pageBkg

        // The right panel's place.
        Rectangle {
            id: sidebar
            x: parent.width - width
            width: 320
            height: parent.height
            color: BrisaStyle.color.panelBkg
        }

        Rectangle {
            id: cardBox
            x: 20
            y: 20
            width: 352
            height: 560
            color: BrisaStyle.color.black
        }
    }

    Component {
        id: cardComponent
        SuggestiveAutoPilotCard {
            x: 16
            y: 16
            isPanelCollapsed: false
        }
    }

    Component {
        id: panelComponent
        ControlsPanel {
            imageProcessor: null
            maskController: null
            filterContext: null
            currentImage: null
            editMode: RightPanel.EditMode.None
            rightPanelWidth: 320
        }
    }

    TestCase {
        id: test
        name: "SuggestivePanelShots"
        when: windowShown

        function shot(name) {
            waitForRendering(stage)
            const image = grabImage(stage)
            image.save(testFiles.screenshotFolder + "/suggestive-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") // qmllint disable unqualified
                       + ".png")
            return image
        }

        function test_shots_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        function test_shots(data) {
            BrisaStyle.darkMode = data.dark
            mainSettings.controlsPanelAttached = true // qmllint disable unqualified
            mainSettings.featureFlags = ({}) // qmllint disable unqualified
            mainSettings.rightPanelCollapsed = false // qmllint disable unqualified
            const controls = createTemporaryObject(controlsComponent, test)
            controls.setModelParamInfo(modelSource.modelParamInfo)
            controls.loadImages(["a.jpg"])
            controls.setCurrentIndex(0)
            controls.initializeFilter("Denoise", "Denoise")
            controls.setFilterOrder(["Denoise"])
            controls.setAutopilotSettings({ "Denoise": { "enabled": true } })
            enhancementsModel.clear()
            enhancementsModel.append({ "filterName": "Denoise" })
            const engine = createTemporaryObject(engineComponent, test)

            const card = createTemporaryObject(cardComponent, cardBox, { "controlState": controls,
                                                                         "imageProcessor": engine })
            controls.setAutoPilotSuggestionOrder([{ "filterName": "Warm evening", "subject": "", "isPreset": true },
                                                  { "filterName": "Sharpen", "subject": "Subject" },
                                                  { "filterName": "White Balance Adjust", "subject": "All" }],
                                                 controls.currentImage)
            controls.loadImages(["b.jpg"])
            controls.setCurrentIndex(1)
            controls.setCurrentIndex(0)
            compare(card.suggestionModel.count, 3)
            // The rows fade in, grow and move to their places.
            const list = findChild(card, "suggestionList")
            tryVerify(() => {
                const first = list.itemAtIndex(0)
                for (let i = 0; i < 3; ++i) {
                    const item = list.itemAtIndex(i)
                    if (!item || item.opacity !== 1 || item.height !== 42 || item.y - first.y !== i * (42 + list.spacing))
                        return false
                }
                return true
            }, 5000, "the rows in their places")
            let image = shot("card")
            // The preset row's background stands out of the card's black.
            const row = list.itemAtIndex(0)
            const inRow = row.mapToItem(stage, 8, 21)
            const pixel = image.pixel(inRow.x, inRow.y)
            verify(Math.abs(pixel.r - BrisaStyle.color.black.r) + Math.abs(pixel.g - BrisaStyle.color.black.g) > 0.05,
                   "row " + pixel)

            card.internals.thumbnailUrl = "qrc:/images/super-refocus-tutorial.png"
            card.internals.showTutorial = true
            shot("card-tutorial")
            card.internals.showTutorial = false

            card.minimized = true
            shot("card-minimised")
            card.minimized = false
            card.isPanelCollapsed = true
            shot("card-collapsed")
            card.destroy()

            const context = Qt.createQmlObject("import QtQuick; QtObject { property string filterName: \"Denoise\" }",
                                                     test)
            const panel = createTemporaryObject(panelComponent, sidebar, { "controlState": controls,
                                                                           "filterContext": context,
                                                                           "filterName": "Denoise" })
            shot("panel-docked")
            mainSettings.dragState = root.mapToGlobal(400, 300) // qmllint disable unqualified
            mainSettings.controlsPanelAttached = false // qmllint disable unqualified
            image = shot("panel-floating")
            // The shadow darkens the page just below the panel's corner.
            compare(panel.mapToItem(stage, 0, 0), Qt.point(400, 300))
            const below = image.pixel(400 + 40, 300 + panel.height + 2)
            const page = image.pixel(400 + 40, 300 + panel.height + 40)
            verify(below.r < page.r, "shadow " + below + " page " + page)
            mainSettings.dragState = root.mapToGlobal(1000 - 400, 300) // qmllint disable unqualified
            panel.updatePosition(false)
            verify(panel.canReattach)
            shot("panel-drop")
            mainSettings.controlsPanelAttached = true // qmllint disable unqualified
            BrisaStyle.darkMode = true
        }
    }
}
