import QtQuick
import QtTest
import pictora
import "data/CropReference.js" as Reference

// The crop view with its handle layer over a crop record and a pending crop
// wired as the window wires them: opening, the commands, Size mode, an image
// without a size, the cursors, and a random run of drags whose every crop
// must keep its turned corners inside the image.
Item {
    id: stage
    width: 1000
    height: 700

    Component {
        id: hostComponent
        CropHost {}
    }

    // The handle layer alone in Size mode, its crop stored as the view
    // stores it, its signals listed in `order`.
    Component {
        id: handlesComponent
        CropHandles {
            id: lone
            property var order: []
            property size reported
            width: 700
            height: 700
            cropRect: Qt.rect(0, 0, 1, 1)
            rotation: 0
            croppedRegion: Qt.rect(0.05, 0.1625, 0.9, 0.675)
            fullImageSize: Qt.size(4000, 3000)
            scale: 1
            padding: 0.05
            aspectRatio: Qt.size(4000, 3000)
            shiftPressed: false
            altPressed: false
            cropMode: 1
            onUpdateRotation: r => { order.push("updateRotation"); lone.rotation = r }
            onUpdateCrop: (c, s) => {
                order.push("updateCrop")
                lone.cropRect = Qt.rect(c.x - s.width / 2, c.y - s.height / 2, s.width, s.height)
            }
            onUpdateRatio: r => { order.push("updateRatio"); reported = r }
        }
    }

    TestCase {
        id: testCase
        name: "CropView"
        when: windowShown

        function makeHost(properties) {
            const host = createTemporaryObject(hostComponent, stage, properties)
            verify(host)
            return host
        }

        function rectOf(r) {
            return { x: r.x, y: r.y, width: r.width, height: r.height }
        }

        function fuzzyRect(actual, expected, tolerance) {
            for (const key of ["x", "y", "width", "height"])
                fuzzyCompare(actual[key], expected[key], tolerance, key)
        }

        function init() {
            osUtils.cursorCalls = [] // qmllint disable unqualified
        }

        function test_opensOnTheAppliedCropAndAnnouncesItOnce() {
            const rects = []
            const rotations = []
            const host = makeHost({ imageSize: Qt.size(4000, 3000), recordCrop: Qt.rect(0.3, 0.3, 0.4, 0.4),
                                    recordRotation: 0.3 })
            // The host stored both announcements of the creation.
            fuzzyRect(host.pendingRect, { x: 0.3, y: 0.3, width: 0.4, height: 0.4 }, 1e-12)
            compare(host.pendingRotation, 0.3)
            host.view.cropRectChanged.connect(() => rects.push(host.view.cropRect))
            host.view.cropRotationChanged.connect(() => rotations.push(host.view.cropRotation))
            wait(10)
            compare(rects.length, 0)
            compare(rotations.length, 0)
        }

        function test_wholeCropIsAnnouncedOnceAtCreation() {
            const view = Qt.createQmlObject(`
                import pictora
                CropView {
                    property var announced: []
                    width: 700; height: 700
                    flickArea: null; controlState: null; cropMode: 0; cropAspect: Qt.size(0, 0)
                    currentCropRect: Qt.rect(0, 0, 1, 1); currentRotation: 0; currentCropRatio: Qt.size(0, 0)
                    fullImageSize: Qt.size(2000, 1000); shiftPressed: false; altPressed: false
                    onCropRectChanged: announced.push("rect")
                    onCropRotationChanged: announced.push("rotation")
                }`, stage)
            compare(view.announced, ["rect", "rotation"])
            view.destroy()
        }

        function test_commands_data() {
            return [
                { tag: "quarter turn of a whole 2:1 crop", run: v => v.setRotation(Math.PI / 2),
                  rect: { x: 0.25, y: 0.25, width: 0.5, height: 0.5 }, rotation: Math.PI / 2 },
                { tag: "reset while turned", run: v => { v.setRotation(0.4); v.resetCrop() },
                  rect: { x: 0, y: 0, width: 1, height: 1 }, rotation: 0 },
                { tag: "flip", run: v => v.flipCropRatio(),
                  rect: { x: 0.375, y: 0, width: 0.25, height: 1 }, rotation: 0 },
                { tag: "square ratio", run: v => v.setCropRatio(Qt.size(1, 1)),
                  rect: { x: 0.25, y: 0, width: 0.5, height: 1 }, rotation: 0 }
            ]
        }

        function test_commands(data) {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            data.run(host.view)
            fuzzyRect(host.view.cropRect, data.rect, 1e-9)
            fuzzyCompare(host.view.cropRotation, data.rotation, 1e-12)
            fuzzyRect(host.pendingRect, data.rect, 1e-9)
        }

        function test_regionAndImageFollowTheCrop() {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            fuzzyRect(host.view.croppedRegion, { x: 0.05, y: 0.275, width: 0.9, height: 0.45 }, 1e-12)
            host.view.setCropRect(Qt.rect(0, 0, 0.5, 1))
            fuzzyRect(host.view.croppedRegion, { x: 0.275, y: 0.275, width: 0.45, height: 0.45 }, 1e-12)
            fuzzyCompare(host.view.imageOffset.x * 700, 0.275 * 700, 1e-9)
            const overlay = findChild(host.view, "cropOverlay")
            compare(overlay.width, 0.45 * 700 + 10)
            compare(overlay.penSize, 2)
        }

        // One rotation step in Size mode: the turn, the shrunk crop, then the
        // crop once more through the update rule with its pixel size.
        function test_sizeModeRotationStepOrder() {
            const handles = createTemporaryObject(handlesComponent, stage)
            handles.order = []
            handles.setRotation(0.2)
            compare(handles.order, ["updateRotation", "updateCrop", "updateCrop", "updateRatio"])
            fuzzyCompare(handles.cropRect.x + handles.cropRect.width / 2, 0.5, 1e-12)
            compare(handles.reported, Qt.size(Math.round(handles.cropRect.width * 4000),
                                              Math.round(handles.cropRect.height * 3000)))
        }

        // With the record and the pending ratio in the loop, the step settles
        // after at most one more crop and ratio.
        function test_sizeModeRotationStepSettles() {
            const host = makeHost({ imageSize: Qt.size(4000, 3000), image: testImages.solid(40, 30, "#808080") })
            host.card.cropMode = CropControls.CropMode.Size
            wait(20)
            const order = []
            const handles = host.handles
            handles.updateRotation.connect(() => order.push("updateRotation"))
            handles.updateCrop.connect(() => order.push("updateCrop"))
            handles.updateRatio.connect(() => order.push("updateRatio"))
            handles.setRotation(0.2)
            wait(20)
            compare(order.slice(0, 2), ["updateRotation", "updateCrop"])
            const crops = order.filter(c => c === "updateCrop").length
            const ratios = order.filter(c => c === "updateRatio").length
            verify(crops >= 2 && crops <= 3 && ratios >= 1 && ratios <= 2, order.join(", "))
            compare(crops - ratios, 1)
        }

        function test_sizeModeRecordsThePixelsThenUnlocks() {
            const host = makeHost({ imageSize: Qt.size(4000, 3000), recordCrop: Qt.rect(0.25, 0.25, 0.5, 0.5),
                                    image: testImages.solid(400, 300, "#808080") })
            const modes = findChild(host.card, "modeSelect")
            modes.selectedItem = 1
            tryVerify(() => host.record.ratioCalls.length >= 2)
            compare(host.record.ratioCalls[0], Qt.size(2000, 1500))
            compare(host.record.ratioCalls[host.record.ratioCalls.length - 1], Qt.size(-2000, -1500))
            fuzzyRect(host.view.cropRect, { x: 0.25, y: 0.25, width: 0.5, height: 0.5 }, 1e-9)
        }

        // Without an image size nothing divides by it: the handles take no
        // pointer, the commands change no crop, and nothing that is not a
        // number is announced.
        function test_unknownImageSize() {
            const host = makeHost({ imageSize: Qt.size(0, 0) })
            const before = rectOf(host.view.cropRect)
            host.view.setCropRatio(Qt.size(16, 9))
            host.view.flipCropRatio()
            host.view.setRotation(0.5)
            host.pendingRatio = Qt.size(1200, 800)
            host.card.cropMode = CropControls.CropMode.Size
            wait(20)
            compare(rectOf(host.view.cropRect), before)
            compare(host.view.cropRotation, 0.5)
            mousePress(host.view, 350, 350)
            mouseMove(host.view, 600, 600)
            mouseRelease(host.view, 600, 600)
            compare(rectOf(host.view.cropRect), before)
            compare(host.record.ratioCalls.length, 0)
            verify(isFinite(host.view.croppedRegion.width) && isFinite(host.view.imageOffset.x))
        }

        // ---- Gestures -----------------------------------------------------------

        // A point `degrees` clockwise from the right of the view centre, 320 px
        // out: outside the crop box and its handles in these tests.
        function around(degrees) {
            const a = degrees * Math.PI / 180
            return Qt.point(350 + 320 * Math.cos(a), 350 + 320 * Math.sin(a))
        }

        function turnHost() {
            // A square image, so that the pointer's angle is the screen's.
            const host = makeHost({ imageSize: Qt.size(1000, 1000), recordCrop: Qt.rect(0.2, 0.2, 0.6, 0.2) })
            host.view.setRotation(Math.PI / 6)
            return host
        }

        function test_turningBackWithinOneDragRestoresTheCrop() {
            const host = turnHost()
            const atPress = rectOf(host.view.cropRect)
            mousePress(host.view, around(0).x, around(0).y)
            mouseMove(host.view, around(15).x, around(15).y)
            mouseMove(host.view, around(30).x, around(30).y)
            // (The pointer lands on whole pixels.)
            fuzzyCompare(host.view.cropRotation, Math.PI / 3, 1e-3)
            verify(host.view.cropRect.width < atPress.width)
            mouseMove(host.view, around(0).x, around(0).y)
            mouseRelease(host.view, around(0).x, around(0).y)
            fuzzyCompare(host.view.cropRotation, Math.PI / 6, 1e-9)
            fuzzyRect(host.view.cropRect, atPress, 1e-12)
        }

        function test_turningBackInASecondDragKeepsTheSmallerCrop() {
            const host = turnHost()
            mousePress(host.view, around(0).x, around(0).y)
            mouseMove(host.view, around(30).x, around(30).y)
            mouseRelease(host.view, around(30).x, around(30).y)
            const at60 = rectOf(host.view.cropRect)
            verify(at60.width < 0.6 - 1e-3)
            mousePress(host.view, around(30).x, around(30).y)
            mouseMove(host.view, around(0).x, around(0).y)
            mouseRelease(host.view, around(0).x, around(0).y)
            fuzzyCompare(host.view.cropRotation, Math.PI / 6, 1e-9)
            fuzzyRect(host.view.cropRect, at60, 1e-12)
        }

        function test_pressAndReleaseChangeNothing_data() {
            return [
                { tag: "outside the crop", point: Qt.point(20, 20) },
                { tag: "inside the crop", point: Qt.point(350, 350) }
            ]
        }

        function test_pressAndReleaseChangeNothing(data) {
            const host = turnHost()
            const before = rectOf(host.view.cropRect)
            const rotation = host.view.cropRotation
            mousePress(host.view, data.point.x, data.point.y)
            mouseRelease(host.view, data.point.x, data.point.y)
            compare(rectOf(host.view.cropRect), before)
            compare(host.view.cropRotation, rotation)
        }

        // In AspectRatio mode a turn keeps the crop's ratio and reports none.
        function test_turnReportsNoRatio() {
            const host = turnHost()
            const calls = host.record.ratioCalls.length
            mousePress(host.view, around(0).x, around(0).y)
            mouseMove(host.view, around(40).x, around(40).y)
            mouseRelease(host.view, around(40).x, around(40).y)
            compare(host.record.ratioCalls.length, calls)
            fuzzyCompare(host.view.cropRect.width / host.view.cropRect.height, 3, 1e-9)
        }

        // A new pending ratio while a handle is held is ignored, also after
        // the release.
        function test_ratioChangeDuringAResizeIsIgnored() {
            const host = makeHost({ imageSize: Qt.size(1000, 1000), recordCrop: Qt.rect(0.25, 0.25, 0.5, 0.5) })
            const handle = findChild(host.handles, "rightEdgeMA")
            const from = handle.mapToItem(host.view, handle.width / 2, handle.height / 2)
            mousePress(host.view, from.x, from.y)
            mouseMove(host.view, from.x - 40, from.y)
            const during = rectOf(host.view.cropRect)
            host.pendingRatio = Qt.size(16, 9)
            compare(rectOf(host.view.cropRect), during)
            mouseRelease(host.view, from.x - 40, from.y)
            wait(10)
            compare(rectOf(host.view.cropRect), during)
        }

        // Alt pressed during a drag keeps the centre the crop has then.
        function test_altDuringADragKeepsTheCurrentCentre() {
            const host = makeHost({ imageSize: Qt.size(1000, 1000), recordCrop: Qt.rect(0.25, 0.25, 0.5, 0.5) })
            host.pendingRatio = Qt.size(-1, -1)
            const handle = findChild(host.handles, "rightEdgeMA")
            const from = handle.mapToItem(host.view, handle.width / 2, handle.height / 2)
            mousePress(host.view, from.x, from.y)
            mouseMove(host.view, from.x - 60, from.y)
            const centre = host.view.cropRect.x + host.view.cropRect.width / 2
            host.view.altPressed = true
            mouseMove(host.view, from.x - 100, from.y)
            fuzzyCompare(host.view.cropRect.x + host.view.cropRect.width / 2, centre, 1e-9)
            mouseRelease(host.view, from.x - 100, from.y)
            host.view.altPressed = false
        }

        // ---- Cursors ----------------------------------------------------------

        function calls() {
            return osUtils.cursorCalls // qmllint disable unqualified
        }

        function test_enteringSetsTheCursorAfterTheTurn() {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            mouseMove(host.view, 5, 5)
            wait(20)
            osUtils.cursorCalls = [] // qmllint disable unqualified
            mouseMove(host.view, 350, 350)   // inside the crop: the pan area
            verify(!calls().some(c => c[0] === "set"), JSON.stringify(calls()))
            tryVerify(() => calls().length > 0 && calls()[calls().length - 1][0] === "set")
            compare(calls()[calls().length - 1][1], baseTheme.icon.grab) // qmllint disable unqualified
        }

        function test_leavingOneHandleForAnotherEndsWithTheNew() {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            const r = host.view.croppedRegion
            const left = r.x * 700
            const top = r.y * 700
            mouseMove(host.view, left + 100, top + 100)
            wait(20)
            osUtils.cursorCalls = [] // qmllint disable unqualified
            // Onto the left strip and at once onto the top-left square.
            mouseMove(host.view, left, top + 60)
            mouseMove(host.view, left, top)
            wait(20)
            const last = calls().filter(c => c[0] !== "clear").pop()
            compare(last, ["set", baseTheme.icon.northWestSouthEast]) // qmllint disable unqualified
        }

        function test_dragOutsideKeepsTheCursorUntilRelease() {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            mouseMove(host.view, 350, 350)
            wait(20)
            mousePress(host.view, 350, 350)
            compare(calls()[calls().length - 1], ["change", baseTheme.icon.grabbed]) // qmllint disable unqualified
            const pressedAt = calls().length
            mouseMove(host.view, 350, 120)   // out of the crop region
            mouseMove(host.view, 350, 20)
            wait(20)
            compare(calls().length, pressedAt)
            mouseRelease(host.view, 350, 20)
            compare(calls()[calls().length - 1], ["clear", ""])
        }

        function test_rotationCursorChangesOncePerQuadrant() {
            const host = makeHost({ imageSize: Qt.size(2000, 1000) })
            mouseMove(host.view, 600, 650)
            wait(20)
            osUtils.cursorCalls = [] // qmllint disable unqualified
            mouseMove(host.view, 620, 660)
            mouseMove(host.view, 100, 660)
            mouseMove(host.view, 80, 650)
            compare(calls(), [["change", baseTheme.icon.bottomLeft]]) // qmllint disable unqualified
        }

        // ---- A random run -------------------------------------------------------

        // A fixed generator, so that a failure repeats.
        property int seed: 7

        function random() {
            seed = (seed * 1103515245 + 12345) % 2147483648
            return seed / 2147483648
        }

        function checkCrop(host, center, size, where) {
            const W = host.imageSize.width
            const H = host.imageSize.height
            verify(isFinite(center.x) && isFinite(center.y) && isFinite(size.width) && isFinite(size.height), where)
            verify(size.width * W > 0 && size.height * H > 0,
                   where + " collapsed: " + size.width * W + " x " + size.height * H + " at " + JSON.stringify(center))
            const box = Reference.boundingBox(center, size, host.view.cropRotation, host.imageSize)
            // Within the one-pixel minimum.
            verify(box.left >= -1 && box.top >= -1 && box.right <= W + 1 && box.bottom <= H + 1,
                   where + ": " + JSON.stringify(box) + " in " + W + " x " + H + " at " + host.view.cropRotation)
        }

        function test_randomDragsKeepTheCropInside() {
            const sides = ["leftEdgeMA", "rightEdgeMA", "topEdgeMA", "bottomEdgeMA", "topLeftMA", "topRightMA",
                           "bottomLeftMA", "bottomRightMA"]
            for (let run = 0; run < 200; ++run) {
                const W = Math.round(300 + random() * 5700)
                const H = Math.round(300 + random() * 5700)
                const host = makeHost({ imageSize: Qt.size(W, H) })
                const ratios = [Qt.size(0, 0), Qt.size(16, 9), Qt.size(-3, -2), Qt.size(1, 1)]
                host.pendingRatio = ratios[Math.floor(random() * ratios.length)]
                host.view.setRotation((random() - 0.5) * 2 * Math.PI)
                let where = "run " + run
                host.handles.updateCrop.connect((center, size) => checkCrop(host, center, size, where))
                for (let step = 0; step < 3; ++step) {
                    const kind = Math.floor(random() * 4)
                    const r = host.view.croppedRegion
                    let from
                    if (kind === 0) {
                        const name = sides[Math.floor(random() * sides.length)]
                        const handle = findChild(host.handles, name)
                        from = handle.mapToItem(host.view, handle.width / 2, handle.height / 2)
                        host.view.shiftPressed = random() < 0.3
                        host.view.altPressed = random() < 0.3
                        where = "run " + run + " " + name + (host.view.shiftPressed ? " shift" : "")
                                + (host.view.altPressed ? " alt" : "")
                    } else if (kind === 1) {
                        from = Qt.point((r.x + r.width / 2) * 700, (r.y + r.height / 2) * 700)
                        where = "run " + run + " pan"
                    } else if (kind === 2) {
                        from = Qt.point(10 + random() * 20, 10 + random() * 20)
                        where = "run " + run + " turn"
                    } else {
                        host.view.flipCropRatio()
                        continue
                    }
                    mousePress(host.view, from.x, from.y)
                    for (let move = 0; move < 3; ++move)
                        mouseMove(host.view, random() * 900 - 100, random() * 900 - 100)
                    mouseRelease(host.view, random() * 700, random() * 700)
                    host.view.shiftPressed = false
                    host.view.altPressed = false
                }
                host.destroy()
            }
        }
    }
}
