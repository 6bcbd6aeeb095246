import QtQuick
import QtTest
import BrisaUI
import TControls
import pictora

// Screenshots of the export panel with three queued photographs before,
// during (spinner, bar, "(1/3)") and after a batch (all "Complete", reveal
// buttons), in both schemes; kept in the screenshot folder for a look.
Item {
    id: stage
    width: 1280
    height: 760

    readonly property TControls sessionControls: controlState // qmllint disable unqualified

    Component {
        id: exporterComponent
        QtObject {
            property int status: 1
            readonly property bool isExporting: status === 0 || status === 2 || status === 3
            property int exportedImages: 0
            property int exportProgress: 0
            readonly property string filterPlaceholderForFilename: "<font color=\"#878D96\">-[ai-filters]</font>"
            function stateUpdated() {}
            function startExport() {}
            function pause() {}
            function resume() {}
            function reset() {}
        }
    }

    Component {
        id: dialogComponent
        ExportDialog {
            width: stage.width
            height: stage.height
            controlState: stage.sessionControls
            imageWriter: null
            integrationsConnection: null
            currentImage: null
            selectedImages: stage.sessionControls.selectedImages
            isPluginMode: false
            isApplePhotosPlugin: false
        }
    }

    TestCase {
        id: test
        name: "ExportShots"
        when: windowShown

        function shot(name) {
            waitForRendering(stage)
            const image = grabImage(stage)
            image.save(testFiles.screenshotFolder + "/export-" + name + (BrisaStyle.darkMode ? "-dark" : "-light") // qmllint disable unqualified
                       + ".png")
            return image
        }

        function test_shots_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        function test_shots(data) {
            BrisaStyle.darkMode = data.dark
            stage.sessionControls.reset()
            const paths = ["harbour.jpg", "meadow.jpg", "street.jpg"]
                .map((name, i) => testFiles.writePhoto(name, 320, 240, i + 3)) // qmllint disable unqualified
            const exporter = createTemporaryObject(exporterComponent, test)
            const dialog = createTemporaryObject(dialogComponent, stage, { "imageExporter": exporter })
            stage.sessionControls.loadImages(paths)
            tryCompare(dialog.exportModel, "count", 3)
            stage.sessionControls.setSelectedImages([0, 1, 2])
            dialog.show(false)
            const queue = findChild(dialog, "queue")
            tryCompare(queue, "count", 3)
            for (let i = 0; i < 3; ++i) {
                dialog.exportModel.setProperty(i, "originalWidth", 320)
                dialog.exportModel.setProperty(i, "originalHeight", 240)
                dialog.exportModel.setProperty(i, "newWidth", 640)
                dialog.exportModel.setProperty(i, "newHeight", 480)
                dialog.exportModel.setProperty(i, "originalFileSize", 21000 + 1000 * i)
                dialog.setActualFileSize(i, 84000 + 2000 * i)
            }
            // The thumbnails are loaded before the shot.
            tryVerify(() => {
                for (let i = 0; i < 3; ++i) {
                    const item = queue.itemAtIndex(i)
                    if (!item || findChild(item, "placeholder").visible)
                        return false
                }
                return true
            }, 5000)
            const before = shot("before")
            verify(findChild(dialog, "saveButton").visible)

            exporter.status = 0
            exporter.exportedImages = 1
            exporter.exportProgress = 62
            dialog.exportModel.setProperty(0, "status", "Complete")
            dialog.exportModel.setProperty(1, "status", "Processing")
            dialog.exportModel.setProperty(2, "status", "Queued")
            compare(findChild(dialog, "queueCount").text, "(1/3)")
            verify(findChild(queue.itemAtIndex(1), "spinner").visible)
            compare(findChild(queue.itemAtIndex(1), "progressBar").opacity, 1)
            wait(300) // the bar's growth
            const during = shot("during")

            exporter.status = 3
            exporter.exportedImages = 3
            for (let i = 0; i < 3; ++i)
                dialog.exportModel.setProperty(i, "status", "Complete")
            for (let i = 0; i < 3; ++i)
                verify(findChild(queue.itemAtIndex(i), "revealButton").visible)
            compare(findChild(dialog, "queueCount").text, "(3/3)")
            const after = shot("after")
            verify(!before.equals(during))
            verify(!during.equals(after))
            dialog.hide(false)
            stage.sessionControls.reset()
        }

        function cleanupTestCase() {
            BrisaStyle.darkMode = true
        }
    }
}
