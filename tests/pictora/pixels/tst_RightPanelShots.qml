import QtQuick
import QtTest
import BrisaUI
import TControls
import TImageSettings
import TEngineController
import pictora

// The right panel as drawn, in both themes: a four-filter stack under the
// Vureruviz header with two suggestions, the analysis checklist, the
// collapsed panel, a two-slide tutorial card and the Remove card's buttons.
// Screenshots go to the screenshot folder for a look.
TestCase {
    id: test
    name: "RightPanelShots"
    width: 700
    height: 900
    visible: true
    when: windowShown

    readonly property var preview: previewPanel // qmllint disable unqualified

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: engineComponent
        QtObject {
            property var inputImage: ({ "uid": "a.jpg" })
            property bool recommendFilters: false
            property bool processing: false
            property real progress: 0.4
            property string finishedFilter: ""
            signal autoProblemsUpdated(string uid, var problems)
            function editSubjectMask(image: var, settings: var) {}
        }
    }

    Component {
        id: stageComponent
        Rectangle {
            width: 700
            height: 900
            color: "#404040"
            property var panel: null
        }
    }

    Component {
        id: panelComponent
        RightPanel {
            x: 380
            width: 320
            height: 900
            imageData: ({})
            maskController: null
            maskTextures: ({})
            currentImage: null
            currentSource: "a.jpg"
            imageIsLoading: false
            isLoadingImage: false
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentRotation: 0
            currentCropRatio: Qt.size(1, 1)
            canLensCorrect: false
            shiftHeld: false
            previewPanel: test.preview
            filesListHeight: 0
            inputSize: Qt.size(100, 100)
            isPanelCollapsed: false
        }
    }

    // The Remove card: what the buttons call.
    Component {
        id: removeCardComponent
        QtObject {
            property string filterName: ""
            function isModified(): bool { return false }
            function erase() {}
            function clearMask() {}
            function handleCancel() {}
        }
    }

    function shot(item, name) {
        const image = grabImage(item)
        image.save(testFiles.screenshotFolder + "/panel-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") + ".png") // qmllint disable unqualified
        return image
    }

    function makeStage(controls) {
        const engine = createTemporaryObject(engineComponent, test)
        const stage = createTemporaryObject(stageComponent, test)
        stage.panel = createTemporaryObject(panelComponent, stage, { "controlState": controls, "imageProcessor": engine })
        return stage
    }

    function makeControls() {
        const controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        controls.setAutoPilotStatus(TImageSettings.On)
        return controls
    }

    function test_shots_data() {
        return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
    }

    function test_shots(data) {
        BrisaStyle.darkMode = data.dark
        const controls = makeControls()
        const stage = makeStage(controls)
        const panel = stage.panel
        const state = findChild(panel, "_state")
        for (const category of ["Denoise", "Sharpen", "Exposure Adjust", "Face Recovery"])
            state.addFilterToHistory(category)
        state.setCurrentFilter("")
        controls.setAutopilotEnabled(controls.currentImage, true)
        controls.setAutoPilotSuggestionOrder([{ "filterName": "Denoise", "subject": "Background" },
                                              { "filterName": "White Balance Adjust", "subject": "All" }],
                                             controls.currentImage)
        findChild(panel, "suggestionController").imageChanged()
        // The heading typed out at once.
        const typing = findChild(panel, "typingTimer")
        typing.interval = 1000000
        typing.restart()
        for (let i = 0; i < 10; ++i)
            typing.triggered()
        wait(700)
        waitForRendering(stage)
        let image = shot(stage, "stack")
        // The gradient line under the header: the Vureruviz green at its
        // middle, nothing at its ends.
        const body = findChild(panel, "body")
        const line = body.mapToItem(stage, body.width / 2, body.height - 1)
        const middle = image.pixel(line.x, line.y)
        verify(middle.g > 0.8 && middle.b < 0.3, "gradient middle " + middle)

        // The checklist while the image loads.
        panel.imageIsLoading = true
        waitForRendering(stage)
        shot(stage, "checklist")
        panel.imageIsLoading = false

        // Collapsed.
        panel.isPanelCollapsed = true
        waitForRendering(stage)
        shot(stage, "collapsed")
        panel.isPanelCollapsed = false

        // A two-slide tutorial card beside the panel.
        const tips = findChild(panel, "superFocusReeditTutorial")
        tips.slideContent.append({ "imgSource": "qrc:/images/super-refocus-tutorial.png",
                                   "lightImgSource": "qrc:/images/selection-image-light-mode.png",
                                   "headingText": "A second slide", "bodyText": "Its body text.",
                                   "hyperLinkText": "Read more", "hyperLink": "https://example.org", "videoLink": "" })
        tips.visible = true
        waitForRendering(stage)
        image = shot(stage, "tutorial")
        // The picture shows its blue subject right of the middle.
        const picture = tips.mapToItem(stage, 160, 75)
        verify(image.pixel(picture.x, picture.y).b > 0.6, "tutorial picture " + image.pixel(picture.x, picture.y))
        tips.visible = false

        // The Remove card's buttons while strokes are painted.
        findChild(panel, "_private").inpaintControls = createTemporaryObject(removeCardComponent, test)
        panel.switchEditMode(RightPanel.EditMode.Inpaint)
        // The card starts with no strokes, one turn after it is shown.
        waitForRendering(stage)
        controls.setCurrentInpaintStrokes([{ "points": [] }])
        waitForRendering(stage)
        shot(stage, "remove")
        verify(findChild(panel, "removeButtonRow").visible)
        controls.setCurrentInpaintStrokes([])
        verify(findChild(panel, "removalSaveButton").visible)
        compare(findChild(panel, "removalSaveButton").text, "Cancel")
        BrisaStyle.darkMode = true
    }
}
