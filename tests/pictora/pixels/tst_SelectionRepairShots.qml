import QtQuick
import QtTest
import TControls
import TImageProcessor
import TMaskController
import BrisaUI
import pictora

// The text, face, dust & scratch and spot-healing cards in both themes, on
// the panel's ground; kept in the screenshot folder for a look. The repair
// cards show one painted stroke, so that their undo button is on.
TestCase {
    id: test
    name: "SelectionRepairShots"
    visible: true
    when: windowShown
    width: 360
    height: 1000

    TEngineController {
        id: modelSource
    }

    TMaskController {
        id: mask
        imageSize: Qt.size(3200, 2000)
    }

    QtObject {
        id: engine
        property var maskTextures: ({})
        property var inputImage: ({ "uid": "a.jpg" })
        property var faceProblems: ({ "autoFaces": [1, 2], "subjectFaces": [] })
        signal autoProblemsUpdated(string uid, var report)
        signal procResultChanged()
        function cacheSamEncoder(image: var) {}
        function editSubjectMask(image: var, settings: var) {}
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: contextComponent
        FilterContext {}
    }

    Component {
        id: stageComponent
        Rectangle {
            width: 320
            height: 700
            color: BrisaStyle.color.panelBkg
        }
    }

    Component {
        id: textComponent
        TextControls {
            width: 320
            height: 700
            maskController: mask
            imageProcessor: engine
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
        }
    }

    Component {
        id: faceComponent
        FaceSelectionControls {
            y: 16
            width: 320
            height: 600
            imageProcessor: engine
        }
    }

    Component {
        id: dustComponent
        DustRemovalControls {
            width: 320
            height: 700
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
            height: 700
            imageProcessor: engine
            imageData: ({})
            maskController: mask
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            filterName: "GAN Removal"
        }
    }

    function cleanup() {
        BrisaStyle.darkMode = true
    }

    function test_shots_data() {
        const rows = []
        for (const dark of [true, false]) {
            for (const card of ["text", "face", "dust", "healing"])
                rows.push({ tag: card + "-" + (dark ? "dark" : "light"), dark: dark, card: card })
        }
        return rows
    }

    function test_shots(data) {
        BrisaStyle.darkMode = data.dark
        mainSettings.textMaskBrush = "basic-add" // qmllint disable unqualified
        mask.mode = "basic-add"
        const controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        const stage = createTemporaryObject(stageComponent, test)
        let card
        if (data.card === "text") {
            controls.initializeFilter("Text Recovery", "Text Recovery")
            controls.setActiveCategory("Text Recovery")
            controls.setSubjectSettings("Text Recovery", { "model": "Text Recovery", "strokes": [], "feathering": 0.1 })
            const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                            "filterName": "Text Recovery" })
            card = createTemporaryObject(textComponent, stage, { "filterContext": context })
        } else if (data.card === "face") {
            controls.initializeFilter("Face Recovery", "Face Recovery")
            controls.setActiveCategory("Face Recovery")
            controls.setParam("Face Recovery", "faceOption", "auto")
            controls.setParam("Face Recovery", "selectedFaces", [1, 2])
            controls.setSubjectSettings("Face Recovery", { "model": "none", "strokes": [] })
            controls.setAutopilotSettings({ "Face Recovery": { "params": { "highConfidenceFaces": [1, 2, 3] } } })
            const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                            "filterName": "Face Recovery" })
            card = createTemporaryObject(faceComponent, stage, { "filterContext": context })
        } else {
            const name = data.card === "dust" ? "Dust Removal" : "GAN Removal"
            controls.initializeFilter(name, name)
            card = createTemporaryObject(data.card === "dust" ? dustComponent : healingComponent, stage,
                                         { "controlState": controls })
            mask.startStroke(Qt.point(100, 100), false)
            mask.mouseMoved(Qt.point(200, 120))
            mask.endStroke()
        }
        verify(card)
        waitForRendering(stage)
        const image = grabImage(stage)
        image.save(testFiles.screenshotFolder + "/cards-" + data.tag + ".png") // qmllint disable unqualified
        compare(image.width, 320)
    }
}
