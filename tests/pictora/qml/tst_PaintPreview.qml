import QtQuick
import QtTest
import pictora

// Painting on the preview over the real session controller, mask controller
// and engine: where strokes go, the overlay's and the cursor's inputs,
// generative preview requests and boxes, the navigator, the face boxes, the
// dimensions cell, the pill, the badge and the loading overlay.
Item {
    id: stage
    width: 1300
    height: 636

    readonly property var sessionControls: controlState // qmllint disable unqualified
    readonly property var engine: imageProcessor // qmllint disable unqualified
    readonly property var photoData: ({ uid: "/photos/a.jpg", filepath: "/photos/a.jpg",
                                        image: testImages.solid(6000, 4000, "#808080"),
                                        fullSize: Qt.size(6000, 4000) })

    Component {
        id: previewComponent
        ImagePreview {
            width: 1000
            height: 636
            controlState: stage.sessionControls
            imageProcessor: stage.engine
            currentImage: "/photos/a.jpg"
            filterOrder: []
        }
    }

    // The right panel's navigator slot.
    Item {
        id: navSlot
        x: 1000
        width: 300
        height: 150
    }

    SignalSpy {
        id: requests
        signalName: "requestProc"
    }

    SignalSpy {
        id: menus
        signalName: "showRightClickMenuAtPoint"
    }

    SignalSpy {
        id: inpaintSpy
        target: stage.sessionControls
        signalName: "currentInpaintStrokesChanged"
    }

    SignalSpy {
        id: dustSpy
        target: stage.sessionControls
        signalName: "currentDustStrokesChanged"
    }

    SignalSpy {
        id: healSpy
        target: stage.sessionControls
        signalName: "currentHealStrokesChanged"
    }

    TestCase {
        id: testCase
        name: "PaintPreview"
        when: windowShown

        property var preview: null

        function init() {
            mainSettings.lastViewMode = 0 // qmllint disable unqualified
            mainSettings.zoomSetting = "fit" // qmllint disable unqualified
            stage.sessionControls.reset()
            stage.sessionControls.setModelParamInfo(stage.engine.modelParamInfo)
            stage.sessionControls.loadImages(["/photos/a.jpg"])
            stage.sessionControls.setCurrentIndex(0)
            stage.sessionControls.initializeFilter("Denoise", "Denoise")
            stage.sessionControls.setActiveCategory("Denoise")
            stage.sessionControls.setCurrentInpaintStrokes([])
            stage.sessionControls.setCurrentDustStrokes([])
            stage.sessionControls.setCurrentHealStrokes([])
            preview = createTemporaryObject(previewComponent, stage)
            verify(preview)
            requests.target = preview
            requests.clear()
            menus.target = preview
            menus.clear()
        }

        function settle() {
            wait(30)
            waitForRendering(preview)
        }

        function stroke(points) {
            const mask = preview.maskController
            mask.startStroke(points[0], false)
            for (let i = 1; i < points.length; ++i)
                mask.mouseMoved(points[i])
            mask.endStroke()
        }

        function child(name) {
            const found = findChild(preview, name)
            verify(found, name)
            return found
        }

        // ---- strokes ------------------------------------------------------

        function test_routing_data() {
            return [
                { tag: "Remove, with subject strokes present", inpaint: true, dust: false, heal: false,
                  list: "currentInpaintStrokes" },
                { tag: "dust", inpaint: false, dust: true, heal: false, list: "currentDustStrokes" },
                { tag: "spot healing", inpaint: false, dust: false, heal: true, list: "currentHealStrokes" },
                { tag: "subject", inpaint: false, dust: false, heal: false, list: "" }
            ]
        }

        function test_routing(data) {
            const cs = stage.sessionControls
            cs.setSubjectSettings("Denoise", { "strokes": [{ id: "old", mode: "basic-add", points: [[1, 1]] }] })
            preview.showMask = true
            preview.showInpaintMask = data.inpaint
            preview.showDustMask = data.dust
            preview.showHealMask = data.heal
            const lists = ["currentInpaintStrokes", "currentDustStrokes", "currentHealStrokes"]
            const spies = [inpaintSpy, dustSpy, healSpy]
            for (const spy of spies)
                spy.clear()
            stroke([Qt.point(10, 10), Qt.point(20, 20)])
            for (let i = 0; i < lists.length; ++i) {
                const got = cs[lists[i]]
                if (lists[i] === data.list) {
                    compare(got.length, 1, lists[i])
                    compare(got[0].points.length, 2)
                    // Set, then announced once more.
                    compare(spies[i].count, 2, lists[i])
                } else {
                    compare(got.length, 0, lists[i])
                    compare(spies[i].count, 0, lists[i])
                }
            }
            const subject = cs.subjectSettings.strokes
            compare(subject.length, data.list === "" ? 2 : 1)
            compare(subject[0].id, "old")
        }

        function test_secondStrokeIsListedOnce() {
            preview.showMask = true
            preview.showDustMask = true
            stroke([Qt.point(10, 10)])
            stroke([Qt.point(30, 30)])
            compare(stage.sessionControls.currentDustStrokes.length, 2)
        }

        // ---- overlay and cursor ------------------------------------------

        function test_altBeforeAndDuringAStroke() {
            preview.beforeImageData = stage.photoData
            preview.zoomToValue(1)
            settle()
            const mask = preview.maskController
            mask.mode = "basic-add"
            mask.basicBrushSize = 50
            preview.editMode = RightPanel.EditMode.Subject
            preview.showMask = true
            const overlay = child("maskPreview")
            const cursor = child("brushCursor")
            mask.mouseMoved(Qt.point(500, 500))
            preview.altPressed = true
            compare(overlay.mode, "basic-sub")
            verify(cursor.visible)
            compare(cursor.adding, false)
            verify(child("innerRing").visible, "black inner ring while removing")
            verify(child("minus").visible)
            verify(!child("plus").visible)
            preview.altPressed = false
            mask.startStroke(Qt.point(100, 100), false)
            preview.altPressed = true
            compare(overlay.mode, "basic-add", "Alt during a stroke changes nothing")
            compare(cursor.adding, true)
            mask.endStroke()
            compare(overlay.mode, "basic-sub")
        }

        function test_overlayKeyAndBrushSize() {
            const mask = preview.maskController
            const overlay = child("maskPreview")
            const cursor = child("brushCursor")
            mask.mode = "basic-add"
            mask.basicBrushSize = 0.7
            preview.editMode = RightPanel.EditMode.Subject
            preview.showMask = true
            compare(overlay.brushSize, 0, "a brush under 1 draws no outline")
            mask.basicBrushSize = 30
            compare(overlay.brushSize, 30)
            mask.mouseMoved(Qt.point(500, 500))
            verify(overlay.visible)
            verify(cursor.visible)
            preview.toggleMaskOverlay = true
            verify(!overlay.visible, "the key hides the overlay in a mask mode")
            compare(overlay.brushSize, 0)
            verify(!cursor.visible)
            preview.showMask = false
            preview.editMode = RightPanel.EditMode.None
            verify(overlay.visible, "the key shows the overlay outside the mask modes")
        }

        function test_cursorInTextModeWithThePanKey() {
            const cs = stage.sessionControls
            cs.initializeFilter("Text Recovery", "Text Recovery")
            cs.setActiveCategory("Text Recovery")
            preview.currentControls = cs.currentControls
            preview.editMode = RightPanel.EditMode.Text
            preview.showMask = true
            preview.maskController.mouseMoved(Qt.point(300, 300))
            preview.panKeyHeld = true
            verify(child("brushCursor").visible)
        }

        function test_cursorOffTheImage() {
            const cursor = child("brushCursor")
            preview.editMode = RightPanel.EditMode.Subject
            preview.showMask = true
            preview.maskController.mouseMoved(Qt.point(-1, -1))
            verify(!cursor.visible)
            preview.previewBrushSize = true
            verify(cursor.visible)
            compare(cursor.x + cursor.width / 2, preview.width / 2)
            compare(cursor.y + cursor.height / 2, (preview.height - 36) / 2)
        }

        function test_overlayFollowsTheInputs() {
            preview.beforeImageData = stage.photoData
            preview.showMask = true
            preview.subjectModel = "Subject"
            preview.maskTextures = { maskHashes: { Subject: "h1" }, brushTextures: { h1: testImages.solid(60, 40, "#ffffff") } }
            settle()
            const overlay = child("maskPreview")
            compare(overlay.imageSize, Qt.size(6000, 4000))
            compare(overlay.maskTextures.maskid, "h1")
            compare(overlay.previewCenter, Qt.point(-1, -1))
            preview.setViewMode(1)
            settle()
            const right = child("maskPreviewRight")
            verify(right.visible)
            compare(overlay.width, preview.width / 2)
            compare(right.maskTextures.maskid, "h1")
            compare(right.roi, overlay.roi)
        }

        // ---- generative previews -----------------------------------------

        function test_generativeRequests() {
            const mask = preview.maskController
            const before = preview.numOfPreviewRequested
            mask.addGeneratedPreview("img", Qt.point(300, 300), 1)
            compare(preview.numOfPreviewRequested, before + 1)
            verify(mask.generatingGenerativePreview)
            mask.addGeneratedPreview("img", Qt.point(900, 300), 1)
            compare(preview.numOfPreviewRequested, before + 2)
            const uids = mask.generativePreviews.map(p => p.uid)
            verify(uids[0] !== uids[1], "each box has its own uid")
            // The card stores the finished renders under the uids.
            const t = {}
            t[uids[0]] = "first"
            t[uids[1]] = "second"
            mask.generativePreviewTextures = t
            mask.removeGeneratedPreview(1)
            compare(preview.numOfPreviewRequested, before + 2, "removing a box requests nothing")
            compare(Object.keys(mask.generativePreviewTextures), [uids[0]])
            stage.engine.cancelProc()
            mask.clearGeneratedPreviews()
        }

        function test_previewBoxes() {
            const cs = stage.sessionControls
            cs.initializeFilter("Vozid Udizi", "Vozid Udizi")
            cs.setActiveCategory("Vozid Udizi")
            preview.currentControls = cs.currentControls
            preview.beforeImageData = stage.photoData
            preview.previewingGenerativeModel = true
            settle()
            const mask = preview.maskController
            mask.addGeneratedPreview("img", Qt.point(1000, 800), 1)
            mask.generatingGenerativePreview = false
            preview.busyGenerating = true
            settle()
            const box = findChild(preview.originalImageFlickable, "generativePreviewBox0")
            verify(box)
            const bar = findChild(box, "progressBar")
            verify(bar.visible)
            compare(bar.height, 4)
            compare(bar.width, box.width)
            const row = findChild(box, "statusRow")
            compare(row.visible, box.width > 100)
            // Finished: the render replaces the blurred cut-out.
            preview.busyGenerating = false
            const t = {}
            t[mask.generativePreviews[0].uid] = testImages.solid(512, 512, "#ff0000")
            mask.generativePreviewTextures = t
            verify(!findChild(box, "placeholder").visible)
            verify(findChild(box, "result").visible)
            verify(!bar.visible)
            stage.engine.cancelProc()
            mask.clearGeneratedPreviews()
        }

        // ---- navigator ---------------------------------------------------

        function test_navigatorPanning() {
            preview.beforeImageData = stage.photoData
            preview.navigator.parent = navSlot
            settle()
            const nav = preview.navigator
            verify(nav.visible)
            compare(nav.navItem.width, 225)
            compare(nav.navItem.fillRect, Qt.rect(0, 0, 225, 150))
            preview.zoomToValue(1)
            settle()
            requests.clear()
            const area = findChild(nav, "panArea")
            mousePress(area, 112, 75, Qt.LeftButton)
            verify(nav.panning)
            mouseMove(area, 150, 80)
            mouseMove(area, 160, 90)
            settle()
            const r = nav.navItem.roi
            fuzzyCompare(r.x + r.width / 2, 160, 2)
            fuzzyCompare(r.y + r.height / 2, 90, 2)
            compare(requests.count, 0, "no request while panning")
            mouseRelease(area, 160, 90, Qt.LeftButton)
            settle()
            compare(requests.count, 1, "one request, on release")
            // A right press does not pan; a right click asks for the menu.
            mousePress(area, 20, 20, Qt.RightButton)
            verify(!nav.panning)
            mouseRelease(area, 20, 20, Qt.RightButton)
            compare(menus.count, 1)
            preview.navigator.parent = preview
        }

        function test_rightClickOnTheImage_data() {
            return [
                { tag: "nothing shown", showMask: false, showFaces: null, menu: 1 },
                { tag: "mask shown", showMask: true, showFaces: null, menu: 0 },
                { tag: "faces shown", showMask: false, showFaces: "All", menu: 0 }
            ]
        }

        function test_rightClickOnTheImage(data) {
            preview.beforeImageData = stage.photoData
            settle()
            preview.showMask = data.showMask
            preview.showFaces = data.showFaces
            preview.originalImageFlickable.mouseRightClick(Qt.point(10, 10))
            compare(menus.count, data.menu)
        }

        // ---- faces, footer, pill, badge, loading -------------------------

        function test_faceBoxesAndSizes() {
            preview.beforeImageData = stage.photoData
            preview.showFaces = "All"
            preview.faceLandmarks = [[100, 100, 300, 300, 0.9], [1000, 1000, 1100, 1100, 0.3]]
            settle()
            const faces = findChild(preview.originalImageFlickable, "faceBoxes")
            verify(faces.visible)
            compare(faces.faceSizes.length, 2)
            preview.faceLandmarks = [[100, 100, 300, 300, 0.9]]
            compare(preview.faceSizes.length, 1, "a new image's faces only")
            verify(!findChild(faces, "face1"))
        }

        function test_overlayKeyMarksFacesOfEveryFaceFilter() {
            const cs = stage.sessionControls
            cs.initializeFilter("Face Recovery", "Face Recovery")
            cs.initializeFilter("Face Recovery 2", "Face Recovery")
            cs.setParam("Face Recovery", "selectedFaces", [0, 1])
            cs.setParam("Face Recovery 2", "selectedFaces", [1])
            preview.currentControls = cs.currentControls
            preview.filterOrder = ["Denoise", "Face Recovery", "Face Recovery 2"]
            preview.showFaces = "All"
            compare(preview.originalImageFlickable.selectedFaces, [0, 1, 1])
            compare(preview.previewImageFlickable.selectedFaces, [0, 1, 1])
        }

        function test_dimensionsFooter() {
            preview.outputSize = Qt.size(4000, 6000)
            const footer = child("dimensionFooter")
            verify(findChild(footer, "widthLabel").text.indexOf(">4000<") >= 0)
            verify(findChild(footer, "heightLabel").text.indexOf(">6000<") >= 0)
            const card = findChild(footer, "dimensionsCard")
            verify(!card.visible)
            mouseMove(footer, 20, 10)
            tryVerify(() => card.visible)
            compare(card.y + card.height, -10)
            compare(card.x, 10)
        }

        function test_pillAndBadge_data() {
            return [
                { tag: "single", mode: 0, cropping: false, badge: false },
                { tag: "side by side", mode: 1, cropping: false, badge: true },
                { tag: "split", mode: 2, cropping: false, badge: true },
                { tag: "cropping", mode: 1, cropping: true, badge: false }
            ]
        }

        function test_pillAndBadge(data) {
            preview.beforeImageData = stage.photoData
            preview.setViewMode(data.mode)
            preview.cropping = data.cropping
            settle()
            const pill = child("statusBar")
            const badge = child("originalStatusMessage")
            compare(badge.visible, data.badge)
            const area = child("viewArea")
            compare(pill.x, PaintRules.pillX(data.cropping, data.cropping ? 3 : data.mode, area.width, pill.width))
            compare(pill.y + pill.height, area.height - 10)
        }

        function test_loadingOverlayBlocksPanAndWheel() {
            preview.beforeImageData = stage.photoData
            preview.zoomToValue(1)
            settle()
            const layer = preview.originalImageFlickable
            const x0 = layer.contentX
            const zoom = preview.previewControls.zoomControl.currentZoom
            preview.isLoadingImage = true
            verify(child("loadingOverlay").visible)
            mouseDrag(preview, 500, 300, -200, -100)
            mouseWheel(preview, 500, 300, 0, 120)
            settle()
            compare(layer.contentX, x0)
            compare(preview.previewControls.zoomControl.currentZoom, zoom)
        }
    }
}
