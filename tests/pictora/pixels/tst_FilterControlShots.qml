import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// Each built filter control as drawn, in both themes, with and without a
// Vureruviz proposal, on the panel's ground; kept in the screenshot folder
// for a look. The proposal's marks must show only with one.
TestCase {
    id: test
    name: "FilterControlShots"
    visible: true
    when: windowShown
    width: 360
    height: 720

    readonly property var settings: mainSettings // qmllint disable unqualified

    TEngineController {
        id: modelSource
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
        id: subjectComponent
        QtObject {
            property bool generatingMask: false
        }
    }

    Component {
        id: stageComponent
        Rectangle {
            width: 320
            height: 500
            color: BrisaStyle.color.panelBkg
        }
    }

    Component { id: denoiseComponent; DenoiseFilterControl { y: 12; width: 320 } }
    Component { id: rawComponent; RAWFilterControl { y: 12; width: 320 } }
    Component { id: sharpenComponent; SharpenFilterControl { y: 12; width: 320 } }
    Component { id: expoComponent; ExpoFilterControl { y: 12; width: 320 } }
    Component { id: wbComponent; WBFilterControl { y: 12; width: 320 } }
    Component {
        id: faceComponent
        FaceFilterControl { y: 12; width: 320; allowFaceOptionChange: true }
    }
    Component { id: textComponent; TextFilterControl { y: 12; width: 320 } }
    Component {
        id: upscaleComponent
        ResolutionFilterControl {
            y: 12
            width: 320
            currentCropRect: Qt.rect(0, 0, 1, 1)
            currentImage: null
            originalSize: Qt.size(3000, 2000)
        }
    }

    // The engine as the face control reads it.
    Component {
        id: processorComponent
        QtObject {
            property var faceProblems: ({ "autoFaces": [2], "subjectFaces": [1], "totalFaces": 3 })
            property var inputImage: ({ "uid": "a.jpg" })
            signal autoProblemsUpdated(string uid, var problems)
        }
    }

    function cleanup() {
        settings.showMinorSettings = false
        BrisaStyle.darkMode = true
    }

    function test_shots_data() {
        const controls = [
            { name: "denoise", component: denoiseComponent, category: "Denoise", model: "Low Light Zidi",
              params: { "param1_normalv2": 0.35, "param2_normalv2": 0.2, "recover_detail": 0.1 },
              proposal: { "enabled": true, "model": "Low Light Zidi",
                          "params": { "param1_normalv2": 0.5, "param2_normalv2": 0.2 } },
              dotted: "strengthSlider" },
            { name: "raw", component: rawComponent, category: "RAW", model: "RAW Standard",
              params: { "param1_standard": 0.4, "param2_standard": 0.3, "param3_standard": 0.1 },
              proposal: { "enabled": true, "model": "RAW Standard",
                          "params": { "param1_standard": 0.6, "param2_standard": 0.3, "param3_standard": 0.1 } },
              dotted: "strengthSlider" },
            { name: "sharpen", component: sharpenComponent, category: "Sharpen", model: "Sharpen Standard v2",
              params: { "param2": 0.3, "std_blur": 0.3, "param1": 0.1, "std_noise": 0.1 },
              proposal: { "enabled": true, "model": "Sharpen Standard v2", "params": { "std_blur": 0.45, "std_noise": 0.1 } },
              dotted: "strengthSlider" },
            { name: "lighting", component: expoComponent, category: "Exposure Adjust", model: "Exposure G",
              params: { "param1": 0.2 },
              proposal: { "enabled": true, "model": "Exposure G", "params": { "param1": 0.4 } },
              dotted: "strengthSlider" },
            { name: "lighting-v2", component: expoComponent, category: "Exposure Adjust", model: "Color Light General",
              params: { "lighting": 1.2, "highlight": 0.8, "shadow": 1.1, "adjustColor": true },
              proposal: { "enabled": true, "model": "Color Light General", "params": {} },
              dotted: "" },
            { name: "color", component: wbComponent, category: "White Balance Adjust", model: "White Balance",
              params: { "temperature": 0.65, "strength": 0.9 },
              proposal: { "enabled": true, "params": { "temperature": 0.55, "strength": 0.9 } },
              dotted: "temperatureSlider" },
            { name: "faces", component: faceComponent, category: "Face Recovery", model: "Face Recovery",
              params: { "param1": 0.45, "version": 2, "creativity": 1, "faceOption": "subject", "selectedFaces": [1] },
              proposal: { "enabled": true, "version": 2,
                          "params": { "param1": 0.6, "highConfidenceFaces": [0, 1, 2] } },
              dotted: "strengthSlider" },
            { name: "text", component: textComponent, category: "Text Recovery", model: "Text Refine",
              params: { "param2_normal": 0.4 },
              proposal: { "enabled": true, "model": "Text Refine", "params": { "param2_normal": 0.55 } },
              dotted: "strengthSlider" },
            { name: "upscale", component: upscaleComponent, category: "Enhance", model: "Standard V2",
              params: { "scale": 2, "mode": "scale", "width": 6000, "height": 4000, "param1": 0.1, "param2": 0.2,
                        "param3": 0.15 },
              proposal: { "enabled": true, "model": "Standard V2", "params": { "param1": 0.3, "param2": 0.2 } },
              dotted: "noiseSlider" }
        ]
        const rows = []
        for (const dark of [true, false]) {
            for (const proposed of [false, true]) {
                for (const c of controls) {
                    const row = Object.assign({}, c)
                    row.tag = c.name + (dark ? "-dark" : "-light") + (proposed ? "-proposal" : "")
                    row.dark = dark
                    row.proposed = proposed
                    rows.push(row)
                }
            }
        }
        return rows
    }

    function test_shots(data) {
        BrisaStyle.darkMode = data.dark
        settings.showMinorSettings = true
        const controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        controls.initializeFilter(data.category, data.category)
        controls.initializeSubject(data.category)
        controls.setModel(data.category, data.model)
        controls.setParams(data.category, data.params)
        controls.setFilterOrder([data.category])
        if (data.proposed) {
            const proposal = {}
            proposal[data.category] = data.proposal
            controls.setAutopilotSettings(proposal)
        }
        // The three taller controls get a taller ground.
        const tall = [faceComponent, textComponent, upscaleComponent].indexOf(data.component) >= 0
        const stage = createTemporaryObject(stageComponent, test, tall ? { "height": 700 } : {})
        const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                        "filterName": data.category })
        const values = { "filterContext": context }
        if (data.component === faceComponent)
            values.imageProcessor = createTemporaryObject(processorComponent, test)
        else if (data.component === textComponent)
            values.textControls = createTemporaryObject(subjectComponent, test)
        else if (data.component !== rawComponent && data.component !== upscaleComponent)
            values.subjectControls = createTemporaryObject(subjectComponent, test)
        const control = createTemporaryObject(data.component, stage, values)
        verify(control)
        waitForRendering(stage)
        verify(control.implicitHeight > 100, "laid out: " + control.implicitHeight)
        if (data.dotted !== "") {
            const slider = findChild(control, data.dotted)
            compare(slider.autoValue >= slider.from && slider.autoValue <= slider.to, data.proposed, "the mark")
        }
        const reset = findChild(control, "resetLink")
        if (reset)
            compare(reset.visible, data.proposed)
        const image = grabImage(stage)
        image.save(testFiles.screenshotFolder + "/filter-" + data.tag + ".png") // qmllint disable unqualified
        verify(image.width === 320)
    }
}
