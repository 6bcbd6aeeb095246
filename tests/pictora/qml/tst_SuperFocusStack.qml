import QtQuick
import QtTest
import TControls
import TImageProcessor
import BrisaUI
import pictora

// The Vozid udizi stack control on the real session controller, and the
// Vozid udizi warning dialog on the window's settings.
TestCase {
    id: test
    name: "SuperFocusStack"
    visible: true
    when: windowShown
    width: 400
    height: 900

    property var controls: null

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
        id: controlComponent
        SuperFocusFilterControl {
            width: 320
            subjectControls: QtObject {
                property bool generatingMask: false
            }
        }
    }

    Component {
        id: dialogComponent
        SuperFocusWarningDialog {
            width: 800
            height: 600
        }
    }

    SignalSpy {
        id: spy
    }

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
        controls.initializeFilter("Vozid Udizi", "Vozid Udizi")
        controls.initializeSubject("Vozid Udizi")
        controls.setParam("Vozid Udizi", "enabled", true)
        controls.setFilterOrder(["Vozid Udizi"])
    }

    function control(model, image) {
        controls.setModel("Vozid Udizi", model)
        const context = createTemporaryObject(contextComponent, test, { "controlState": controls,
                                                                         "filterName": "Vozid Udizi" })
        const made = createTemporaryObject(controlComponent, test, {
            "filterContext": context,
            "currentImage": image ?? testImages.solid(1200, 1100, "#808080") // qmllint disable unqualified
        })
        verify(made)
        wait(0)
        return made
    }

    function child(item, objectName) {
        const found = findChild(item, objectName)
        verify(found, objectName)
        return found
    }

    function params() {
        return controls.currentControls["Vozid Udizi"].params
    }

    function test_rows_data() {
        return [
            { tag: "V2 small", model: "SuperFocusV2", w: 1088, h: 2000, sliders: true, button: false,
              text: "Change focus boost" },
            { tag: "V2 large", model: "SuperFocusV2", w: 1200, h: 1100, sliders: true, button: true,
              text: "Change focus boost" },
            { tag: "V1 small", model: "SuperFocusDec", w: 600, h: 400, sliders: false, button: true,
              text: "Regenerate or reprocess" },
            { tag: "V1 cloud", model: "SuperFocusV1", w: 600, h: 400, sliders: false, button: true,
              text: "Regenerate or reprocess" }
        ]
    }

    function test_rows(data) {
        const made = control(data.model, testImages.solid(data.w, data.h, "#808080")) // qmllint disable unqualified
        compare(child(made, "strengthSlider").visible, data.sliders)
        compare(child(made, "opSlider").visible, data.sliders)
        const button = child(made, "reopenButton")
        compare(button.visible, data.button)
        compare(button.text, data.text)
        verify(child(made, "subjectSelection").visible)
    }

    function test_strengthWritesEveryStep() {
        const made = control("SuperFocusV2")
        controls.setParam("Vozid Udizi", "detail", 0.5)
        const log = []
        controls.currentControlsChanged.connect(() => log.push(controls.currentControls["Vozid Udizi"].params.detail))
        const slider = child(made, "strengthSlider")
        compare(slider.value, 50)
        for (const v of [51, 52, 53])
            slider.value = v
        compare(log, [0.51, 0.52, 0.53])
    }

    function test_followingWritesNothing() {
        const made = control("SuperFocusV2")
        controls.setParam("Vozid Udizi", "strength", 0.42)
        wait(0)
        const before = controls.currentControls.changesCount
        compare(child(made, "opSlider").value, 42)
        wait(0)
        compare(controls.currentControls.changesCount, before)
    }

    function test_opacityDoubleClickRestores() {
        const made = control("SuperFocusV2")
        controls.setParam("Vozid Udizi", "strength", 0.3)
        const slider = child(made, "opSlider")
        mouseDoubleClickSequence(child(slider, "labelArea"))
        compare(params().strength, 1)
    }

    function test_customOpensEditor() {
        const made = control("SuperFocusV2")
        spy.target = made
        spy.signalName = "editSelection"
        spy.clear()
        const box = child(made, "subjectTypeSelector")
        box.activated(box.count - 1)
        compare(spy.count, 1)
        compare(controls.currentControls["Vozid Udizi"].subjectSettings.model, "none")
    }

    function test_buttonOpensCard() {
        const made = control("SuperFocusDec")
        spy.target = made
        spy.signalName = "openCard"
        spy.clear()
        mouseClick(child(made, "reopenButton"))
        compare(spy.count, 1)
    }

    // ---- The warning dialog -----------------------------------------------------

    function test_warningOnCpu() {
        const settings = mainSettings // qmllint disable unqualified
        const panel = rightPanel // qmllint disable unqualified
        settings.deviceId = -1
        settings.neverShowSuperFocusWarning = false
        panel.superFocusWarningShown = false
        const dialog = createTemporaryObject(dialogComponent, test)
        verify(dialog)
        const lowMemory = osUtils.maxGpuVram() <= 5.5 // qmllint disable unqualified
        compare(dialog.headersAndTexts.count, lowMemory ? 2 : 1)
        compare(dialog.headersAndTexts.get(0).headerText, "Rendering on CPU")
        verify(dialog.headersAndTexts.get(0).bodyText.indexOf("device\u2019s") > 0)
        if (lowMemory)
            compare(dialog.headersAndTexts.get(1).headerText, "GPU memory below requirements")
        compare(panel.superFocusWarningShown, true)
        const check = child(dialog, "dontShowAgain")
        verify(check.visible)
        compare(check.text, "Don't show again")
        compare(child(dialog, "closeButton").text, "Continue")
        check.checked = true
        compare(settings.neverShowSuperFocusWarning, true)
        check.checked = false
        compare(settings.neverShowSuperFocusWarning, false)
        superFocusWarningsLoader.active = true // qmllint disable unqualified
        mouseClick(child(dialog, "closeButton"))
        compare(superFocusWarningsLoader.active, false) // qmllint disable unqualified
        settings.deviceId = -2
    }
}
