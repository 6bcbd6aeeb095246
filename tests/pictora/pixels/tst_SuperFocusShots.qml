import QtQuick
import QtTest
import TMaskController
import BrisaUI
import pictora

// The Vozid udizi card's two tabs and the warning dialog as drawn, in both
// themes; kept in the screenshot folder for a look. The card covers its
// ground with the panel's colour and the dialog draws its header.
TestCase {
    id: test
    name: "SuperFocusShots"
    visible: true
    when: windowShown
    width: 800
    height: 900

    readonly property var sessionControls: controlState // qmllint disable unqualified

    QtObject {
        id: engine
        property var inputImage: ({ "uid": "/photos/a.jpg" })
        property var procResult: ({})
        signal generativePreviewFinished(string uid, var imageData)
        signal cancelProc()
        function procCurrentRoi(force: var) {}
    }

    TMaskController {
        id: mask
        property bool generatingGenerativePreview: false
        property var generativePreviewTextures: ({})
    }

    Component {
        id: cardComponent
        SuperFocusControls {
            width: 360
            height: 880
            visible: false
            controlState: test.sessionControls
            imageProcessor: engine
            imageData: ({ "uid": "/photos/a.jpg" })
            maskController: mask
            currentImage: testImages.solid(3000, 2000, "#808080") // qmllint disable unqualified
        }
    }

    Component {
        id: dialogComponent
        Rectangle {
            width: 800
            height: 600
            color: BrisaStyle.color.panelBkg
            SuperFocusWarningDialog {}
        }
    }

    function cleanup() {
        BrisaStyle.darkMode = true
        mainSettings.deviceId = -2 // qmllint disable unqualified
    }

    function test_card_data() {
        return [
            { tag: "controls-dark", dark: true, model: "SuperFocusV2", tab: true },
            { tag: "controls-v1-light", dark: false, model: "SuperFocusDec", tab: true },
            { tag: "controls-light", dark: false, model: "SuperFocusV2", tab: true },
            { tag: "selection-dark", dark: true, model: "SuperFocusV2", tab: false },
            { tag: "selection-light", dark: false, model: "SuperFocusV2", tab: false }
        ]
    }

    function test_card(data) {
        BrisaStyle.darkMode = data.dark
        const controls = test.sessionControls
        controls.reset()
        controls.setModelParamInfo(imageProcessor.modelParamInfo) // qmllint disable unqualified
        controls.loadImages(["/photos/a.jpg"])
        controls.setCurrentIndex(0)
        controls.initializeFilter("Vozid Udizi", "Vozid Udizi")
        controls.initializeSubject("Vozid Udizi")
        controls.setModel("Vozid Udizi", data.model)
        const card = createTemporaryObject(cardComponent, test)
        verify(card)
        card.visible = true
        card.controlsTab = data.tab
        waitForRendering(card)
        const image = grabImage(card)
        image.save(testFiles.screenshotFolder + "/superfocus-" + data.tag + ".png") // qmllint disable unqualified
        compare(image.width, 360)
        // A corner of the card is its ground.
        verify(Qt.colorEqual(image.pixel(2, 2), BrisaStyle.color.panelBkg), String(image.pixel(2, 2)))
    }

    function test_warning_data() {
        return [
            { tag: "dark", dark: true },
            { tag: "light", dark: false }
        ]
    }

    function test_warning(data) {
        BrisaStyle.darkMode = data.dark
        mainSettings.deviceId = -1 // qmllint disable unqualified
        const stage = createTemporaryObject(dialogComponent, test)
        verify(stage)
        waitForRendering(stage)
        const header = findChild(stage, "warningHeader")
        verify(header)
        compare(header.text, "Rendering on CPU")
        const image = grabImage(stage)
        image.save(testFiles.screenshotFolder + "/superfocus-warning-" + data.tag + ".png") // qmllint disable unqualified
        // The header's row holds drawn text, not only the card's ground.
        const at = header.mapToItem(stage, 0, header.height / 2)
        const ground = image.pixel(Math.max(0, at.x - 4), at.y)
        let inked = 0
        for (let x = at.x; x < at.x + header.width; ++x) {
            if (!Qt.colorEqual(image.pixel(x, at.y), ground))
                ++inked
        }
        verify(inked > 10, "the header is drawn: " + inked)
    }
}
