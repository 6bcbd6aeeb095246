import QtQuick
import QtTest
import TControls
import TImageProcessor
import TMaskController
import BrisaUI
import pictora

// The selection card with each brush type and the Remove card with painted
// strokes, in both themes, on the panel's ground; kept in the screenshot
// folder for a look. The brush block's tiles must show the brush in use.
TestCase {
    id: test
    name: "BrushCardShots"
    visible: true
    when: windowShown
    width: 360
    height: 1000

    TEngineController {
        id: modelSource
    }

    TMaskController {
        id: mask
    }

    QtObject {
        id: engine
        property var maskTextures: ({})
        function cacheSamEncoder(image: var) {}
        function calculateBoundingBox(image: var, settings: var) {}
        function setTotalInpaintCount(count: int) {}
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
            height: 900
            color: BrisaStyle.color.panelBkg
        }
    }

    Component {
        id: subjectComponent
        SubjectControls {
            width: 320
            height: 900
            maskController: mask
            imageProcessor: engine
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
        }
    }

    Component {
        id: removeComponent
        InpaintControls {
            width: 320
            height: 900
            imageProcessor: engine
            imageData: ({})
            maskController: mask
            currentImage: testImages.solid(3200, 2000, "#808080") // qmllint disable unqualified
            inpaintBox: Qt.rect(0, 0, 0, 0)
        }
    }

    function cleanup() {
        BrisaStyle.darkMode = true
    }

    function test_shots_data() {
        const rows = []
        for (const dark of [true, false]) {
            const theme = dark ? "dark" : "light"
            for (const mode of ["basic-add", "basic-sub-select", "add"])
                rows.push({ tag: "selection-" + mode + "-" + theme, dark: dark, mode: mode, remove: false })
            rows.push({ tag: "remove-" + theme, dark: dark, mode: "basic-add", remove: true })
        }
        return rows
    }

    function test_shots(data) {
        BrisaStyle.darkMode = data.dark
        mainSettings.subjectMaskBrush = data.mode // qmllint disable unqualified
        mainSettings.inpaintMaskBrush = data.mode // qmllint disable unqualified
        mask.mode = data.mode
        const controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        controls.initializeFilter(data.remove ? "Inpaint" : "Denoise", data.remove ? "Inpaint" : "Denoise")
        controls.setActiveCategory(data.remove ? "Inpaint" : "Denoise")
        const stage = createTemporaryObject(stageComponent, test)
        let card
        if (data.remove) {
            card = createTemporaryObject(removeComponent, stage, { "controlState": controls })
            controls.setCurrentInpaintStrokes([{ "mode": "basic-add", "points": [[10, 10], [60, 60]] }])
        } else {
            controls.setSubjectSettings("Denoise", { "model": "Subject", "strokes": [] })
            const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                            "filterName": "Denoise" })
            card = createTemporaryObject(subjectComponent, stage, { "filterContext": context })
        }
        verify(card)
        waitForRendering(stage)
        const tiles = findChild(card, "brushTypeSelector")
        compare(tiles.selectedItem, BrushRules.typeIndex(data.mode))
        const image = grabImage(stage)
        image.save(testFiles.screenshotFolder + "/brush-" + data.tag + ".png") // qmllint disable unqualified
        compare(image.width, 320)
    }
}
