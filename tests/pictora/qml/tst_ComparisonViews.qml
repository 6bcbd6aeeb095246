import QtQuick
import QtTest
import pictora

// The comparison views: where they put the two layers, the halves of the
// side-by-side view and the split view's divider.
Item {
    id: stage
    width: 1001
    height: 400

    readonly property var engine: imageProcessor // qmllint disable unqualified

    Component {
        id: layerComponent
        FlickableImage {
            name: "Layer"
            imageData: ({})
            originalImageData: ({})
            showGenerativePreviews: false
            currentControls: ({})
            imageProcessor: stage.engine
            isInpaintMask: false
            maskController: null
            faceLandmarks: []
            selectedFaces: []
            currentZoom: 1
            currentScale: 1
            generativePreviewScale: 1
            panKeyHeld: false
            busyGenerating: false
            cropRect: Qt.rect(0, 0, 1, 1)
            cropRotation: 0
            maxX: 0
            maxY: 0
            showMask: false
            actualImageSize: Qt.size(4000, 3000)
            anchors.fill: parent
        }
    }

    Component {
        id: sideBySideComponent
        SideBySideImageView {}
    }

    Component {
        id: splitComponent
        SplitImageView {}
    }

    TestCase {
        name: "ComparisonViews"
        when: windowShown

        function layers() {
            return [createTemporaryObject(layerComponent, stage), createTemporaryObject(layerComponent, stage)]
        }

        function test_sideBySideHalves() {
            const [original, processed] = layers()
            const view = createTemporaryObject(sideBySideComponent, stage,
                                               { width: 1001, height: 400, originalImage: original,
                                                 previewImage: processed })
            waitForRendering(view)
            const left = findChild(view, "originalImageFrame")
            const right = findChild(view, "previewImageFrame")
            compare(left.width, 499)
            compare(right.width, 499)
            compare(left.x, 0)
            compare(right.x, 501)
            compare(view.realSize, Qt.size(499, 400))
            compare(original.parent, findChild(view, "flickableContainer"))
            compare(processed.parent, findChild(view, "previewContainer"))
            // The large image fills each half; the clone shows while the result is pending.
            compare(original.width, 499)
            processed.opacity = 0
            verify(findChild(view, "cloneShader").visible)
            processed.opacity = 1
            verify(!findChild(view, "cloneShader").visible)
        }

        function test_smallImageCentred() {
            const [original, processed] = layers()
            original.currentZoom = 0.05   // 200 x 150
            const view = createTemporaryObject(sideBySideComponent, stage,
                                               { width: 1001, height: 400, originalImage: original,
                                                 previewImage: processed })
            const container = findChild(view, "flickableContainer")
            compare(container.width, 200)
            compare(container.height, 150)
            verify(Math.abs(container.x - (499 - 200) / 2) <= 0.5, "centred: " + container.x)
        }

        function test_splitDivider() {
            const [original, processed] = layers()
            const view = createTemporaryObject(splitComponent, stage,
                                               { width: 1000, height: 400, originalImage: original,
                                                 previewImage: processed })
            waitForRendering(view)
            const divider = findChild(view, "splitViewSeparator")
            compare(view.dividerValueX, 0.5)
            compare(divider.x + divider.width / 2, 500)
            const area = findChild(divider, "dividerArea")
            const y = 200
            mousePress(area, area.width / 2, y)
            mouseMove(area, area.width / 2 + 50, y)
            mouseMove(area, area.width / 2 + 50, y)   // the area moved with the divider
            compare(divider.offset, 100)
            fuzzyCompare(view.dividerValueX, 0.6, 1e-9)
            // A move past the bound (496) is dropped whole.
            mouseMove(area, area.width / 2 + 397, y)
            compare(divider.offset, 100)
            mouseMove(area, area.width / 2 + 396, y)
            compare(divider.offset, 496)
            mouseRelease(area, area.width / 2, y)
            fuzzyCompare(view.dividerValueX, 0.996, 1e-9)

            // A narrower view brings a divider beyond reach back to the bound.
            view.width = 800
            compare(divider.offset, 396)
            fuzzyCompare(view.dividerValueX, 0.5 + 396 / 800, 1e-9)

            // A new split view starts in the middle.
            const again = createTemporaryObject(splitComponent, stage,
                                                { width: 1000, height: 400, originalImage: original,
                                                  previewImage: processed })
            compare(again.dividerValueX, 0.5)
            compare(findChild(again, "splitViewSeparator").offset, 0)
        }

        function test_splitHidesTheOriginalOnlyUnderAShownResult() {
            const [original, processed] = layers()
            const view = createTemporaryObject(splitComponent, stage,
                                               { width: 1000, height: 400, originalImage: original,
                                                 previewImage: processed })
            const source = findChild(view, "originalShaderSource")
            processed.opacity = 0
            verify(!source.hideSource)
            compare(findChild(view, "previewContainer").opacity, 0)
            processed.opacity = 1
            verify(source.hideSource)
        }
    }
}
