import QtQuick
import QtTest
import BrisaUI
import TControls
import TImageProcessor
import pictora

// Screenshots of the long-render dialogs' choice, progress and confirmation
// panes in both schemes; kept in the screenshot folder for a look.
Item {
    id: stage
    width: 640
    height: 640

    property var controls: null

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    QtObject {
        id: fakeEngine
        property var procResult: ({})
    }

    QtObject {
        id: loader
        property bool active: true
    }

    Component {
        id: standardMaxComponent
        StandardMaxProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Upscale"
            currentSource: ""
            delegate: null
            hostLoader: loader
            engine: fakeEngine
            imageSize: Qt.size(4000, 3000)
            inputSize: Qt.size(5000, 4000)
        }
    }

    Component {
        id: brisaComponent
        BrisaProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Brisa"
            currentSource: ""
            originalSize: Qt.size(4000, 3000)
            currentCropRect: Qt.rect(0, 0, 1, 1)
            hostLoader: loader
            engine: fakeEngine
            imageSize: Qt.size(4000, 3000)
        }
    }

    Component {
        id: dustComponent
        DustScratchProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            currentImage: null
            filterName: "Dust Removal"
            currentSource: ""
            hostLoader: loader
            engine: fakeEngine
            imageSize: Qt.size(4000, 3000)
        }
    }

    Component {
        id: focusComponent
        SuperFocusProgressDialog {
            progress: 0
            status: ""
            finishedFilter: ""
            hostLoader: loader
            engine: fakeEngine
            card: null
        }
    }

    TestCase {
        id: test
        name: "RenderDialogShots"
        when: windowShown

        function shot(name) {
            waitForRendering(stage)
            const image = grabImage(stage)
            image.save(testFiles.screenshotFolder + "/render-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") // qmllint disable unqualified
                       + ".png")
            return image
        }

        function test_shots_data() {
            const rows = []
            for (const dark of [true, false]) {
                const scheme = dark ? "dark" : "light"
                rows.push({ tag: "standard max " + scheme, dark: dark, name: "standardmax", component: standardMaxComponent,
                            filter: "Upscale", category: "Enhance", model: "StandardMax", step: "Image-Upscale-stdmax",
                            status: "Enhance" })
                rows.push({ tag: "brisa " + scheme, dark: dark, name: "brisa", component: brisaComponent,
                            filter: "Brisa", category: "Enhance", model: "irwn", step: "Image-Brisa-Enhance",
                            status: "Enhancing" })
                rows.push({ tag: "dust " + scheme, dark: dark, name: "dust", component: dustComponent,
                            filter: "Dust Removal", category: "Dust Removal", model: "", step: "Image-Dust Removal",
                            status: "Removing dust" })
                rows.push({ tag: "focus " + scheme, dark: dark, name: "focus", component: focusComponent,
                            filter: "", step: "Image-Vozid Udizi", status: "Focusing" })
            }
            return rows
        }

        function test_shots(data) {
            BrisaStyle.darkMode = data.dark
            stage.controls = createTemporaryObject(controlsComponent, test)
            stage.controls.setModelParamInfo(modelSource.modelParamInfo)
            stage.controls.loadImages(["/photos/a.jpg"])
            stage.controls.setCurrentIndex(0)
            if (data.filter !== "") {
                stage.controls.initializeFilter(data.filter, data.category)
                if (data.model !== "")
                    stage.controls.setModel(data.filter, data.model)
                stage.controls.setParams(data.filter, { "scale": 2, "mode": "scale" })
                stage.controls.setFilterOrder(["Sharpen", data.filter])
            }
            const dialog = createTemporaryObject(data.component, stage, { "controls": stage.controls })
            verify(dialog)
            let choice = null
            if (dialog.choiceDialog) {
                compare(dialog.pane, 0)
                choice = shot(data.name + "-choice")
                dialog.processSelection = false
            }
            let clock = 1000
            dialog.now = () => clock
            dialog.status = data.status
            dialog.finishedFilter = data.step
            dialog.progress = 0.2
            clock = 121000
            dialog.progress = 0.4
            compare(dialog.statusText, "About 6 minutes remaining...")
            compare(dialog.pane, 1)
            const progress = shot(data.name + "-progress")
            dialog.askToCancel()
            const confirm = shot(data.name + "-confirm")
            verify(!progress.equals(confirm))
            if (choice)
                verify(!choice.equals(progress))
        }

        function cleanupTestCase() {
            BrisaStyle.darkMode = true
        }
    }
}
