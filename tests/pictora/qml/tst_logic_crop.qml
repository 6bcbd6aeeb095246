import QtQuick
import QtTest
import pictora
import "data/CropReference.js" as Reference

// The crop tool's geometry and the card's rules: the worked cases of the view,
// the handles and the card, cases measured by a separate script of turned
// corners (data/CropReference.js, written by tests/pictora/crop-reference.mjs),
// and a random run in which every crop must stay inside the turned image.
TestCase {
    name: "CropRules"

    readonly property var whole: ({ x: 0, y: 0, width: 1, height: 1 })
    readonly property var quarter: ({ x: 0.25, y: 0.25, width: 0.5, height: 0.5 })

    function size(w, h) {
        return { width: w, height: h }
    }

    function fuzzyRect(actual, expected, tolerance, what) {
        for (const key of ["x", "y", "width", "height"])
            fuzzyCompare(actual[key], expected[key], tolerance, (what ?? "") + " " + key)
    }

    // ---- Shared geometry ----------------------------------------------------

    function test_findNearestEdge_data() {
        return [
            { tag: "right", angle: 0, distance: 2000, side: CropRules.ImageSide.Right },
            { tag: "up", angle: Math.PI / 2, distance: 1500, side: CropRules.ImageSide.Top },
            { tag: "down as -pi/2", angle: -Math.PI / 2, distance: 1500, side: CropRules.ImageSide.Bottom },
            { tag: "diagonal meets the top first", angle: Math.PI / 4, distance: 2121.3203, side: CropRules.ImageSide.Top },
            { tag: "5 pi is pi", angle: 5 * Math.PI, distance: 2000, side: CropRules.ImageSide.Left },
            { tag: "-pi/2 is 3 pi/2", angle: 3 * Math.PI / 2, distance: 1500, side: CropRules.ImageSide.Bottom }
        ]
    }

    function test_findNearestEdge(data) {
        const edge = CropRules.findNearestEdge(data.angle, { x: 0.5, y: 0.5 }, size(4000, 3000))
        fuzzyCompare(edge.distance, data.distance, 1e-4)
        compare(edge.side, data.side)
    }

    function test_findNearestEdgeAtAnExactCornerReportsTheSide() {
        // From the centre of a square the diagonal meets a corner: the
        // vertical candidate is taken only when strictly nearer.
        const edge = CropRules.findNearestEdge(Math.PI / 4, { x: 0.5, y: 0.5 }, size(1000, 1000))
        compare(edge.side === CropRules.ImageSide.Right || edge.side === CropRules.ImageSide.Top, true)
        fuzzyCompare(edge.distance, 500 * Math.SQRT2, 1e-9)
    }

    function test_referenceRays_data() {
        return Reference.rays.map((c, i) => Object.assign({ tag: "ray " + i }, c))
    }

    function test_referenceRays(data) {
        const edge = CropRules.findNearestEdge(data.angle, data.point, size(data.W, data.H))
        fuzzyCompare(edge.distance, data.distance, 1e-6)
    }

    function test_mapToImage_data() {
        return [
            { tag: "view centre", point: { x: 500, y: 300 }, view: size(1000, 600), image: size(4000, 3000),
              expected: { x: 0.5, y: 0.5 } },
            { tag: "padding in from the left, view narrower", point: { x: 50, y: 300 }, view: size(1000, 600),
              image: size(6000, 2000), expected: { x: 0, y: 0.5 } },
            { tag: "padding down from the top, view wider", point: { x: 500, y: 30 }, view: size(1000, 600),
              image: size(2000, 2000), expected: { x: 0.5, y: 0 } },
            { tag: "fit box's bottom-right", point: { x: 950, y: 300 + 0.45 * 1000 / 3 }, view: size(1000, 600),
              image: size(6000, 2000), expected: { x: 1, y: 1 } }
        ]
    }

    function test_mapToImage(data) {
        const p = CropRules.mapToImage(data.point, data.view.width, data.view.height, data.image, 0.05)
        fuzzyCompare(p.x, data.expected.x, 1e-9)
        fuzzyCompare(p.y, data.expected.y, 1e-9)
    }

    // ---- The update rule ----------------------------------------------------

    function test_updateCrop_data() {
        const none = size(0, 0)
        return [
            { tag: "below a pixel becomes one", crop: { x: 0.5, y: 0.5, width: 0.0001, height: 0.0001 }, mode: 0,
              ratio: none, center: { x: 0.5 + 0.5 / 4000, y: 0.5 + 0.5 / 3000 }, size: size(1 / 4000, 1 / 3000),
              report: null },
            { tag: "past the last column ends flush right", crop: { x: 1.2, y: 0, width: 0.1, height: 0.1 }, mode: 0,
              ratio: none, center: { x: 0.95, y: 0.05 }, size: size(0.1, 0.1), report: null },
            { tag: "wider than the image: left edge to 0 only", crop: { x: -0.1, y: 0, width: 1.5, height: 1 },
              mode: 0, ratio: none, center: { x: 0.75, y: 0.5 }, size: size(1.5, 1), report: null },
            { tag: "301 x 200 against 3:2 reports nothing", crop: { x: 0, y: 0, width: 301 / 4000, height: 200 / 3000 },
              mode: 0, ratio: size(3, 2), center: { x: 301 / 8000, y: 100 / 3000 }, size: size(301 / 4000, 200 / 3000),
              report: null },
            { tag: "302 x 200 reports 151:100", crop: { x: 0, y: 0, width: 302 / 4000, height: 200 / 3000 }, mode: 0,
              ratio: size(3, 2), center: { x: 302 / 8000, y: 100 / 3000 }, size: size(302 / 4000, 200 / 3000),
              report: size(151, 100) },
            { tag: "unlocked 302 x 200 reports -151:-100", crop: { x: 0, y: 0, width: 302 / 4000, height: 200 / 3000 },
              mode: 0, ratio: size(-3, -2), center: { x: 302 / 8000, y: 100 / 3000 }, size: size(302 / 4000, 200 / 3000),
              report: size(-151, -100) },
            { tag: "no ratio chosen reports nothing", crop: { x: 0, y: 0, width: 0.5, height: 0.1 }, mode: 0,
              ratio: none, center: { x: 0.25, y: 0.05 }, size: size(0.5, 0.1), report: null },
            { tag: "Size mode reports the pixels", crop: { x: 0, y: 0, width: 302 / 4000, height: 200 / 3000 }, mode: 1,
              ratio: size(1200, 800), center: { x: 302 / 8000, y: 100 / 3000 }, size: size(302 / 4000, 200 / 3000),
              report: size(302, 200) },
            { tag: "Size mode unlocked reports negated", crop: { x: 0, y: 0, width: 302 / 4000, height: 200 / 3000 },
              mode: 1, ratio: size(-1200, -800), center: { x: 302 / 8000, y: 100 / 3000 },
              size: size(302 / 4000, 200 / 3000), report: size(-302, -200) },
            { tag: "halves round up", crop: { x: 0, y: 0, width: 302.5 / 4000, height: 199.5 / 3000 }, mode: 1,
              ratio: size(1, 1), center: { x: 302.5 / 8000, y: 199.5 / 6000 }, size: size(302.5 / 4000, 199.5 / 3000),
              report: size(303, 200) }
        ]
    }

    function test_updateCrop(data) {
        const result = CropRules.updateCrop(data.crop, 0, size(4000, 3000), data.mode, data.ratio)
        fuzzyCompare(result.center.x, data.center.x, 1e-9)
        fuzzyCompare(result.center.y, data.center.y, 1e-9)
        fuzzyCompare(result.size.width, data.size.width, 1e-9)
        fuzzyCompare(result.size.height, data.size.height, 1e-9)
        compare(result.ratio, data.report)
    }

    // A turned crop is moved back by its turned bounding box, not by the
    // upright rectangle: the quarter-turned crop pushed down by a resize
    // ends flush with the image's bottom edge.
    function test_quarterTurnedCropEndsFlushWithTheBottom() {
        const image = size(3000, 2000)
        const r = Math.PI / 2
        const turned = CropRules.rotationStep(whole, r, image)
        const crop = { x: turned.center.x - turned.size.width / 2, y: turned.center.y - turned.size.height / 2,
                       width: turned.size.width, height: turned.size.height }
        const dragged = CropRules.handleResizing({ prevCrop: crop, ratio: CropRules.pixelRatio(crop, image), rotation: r,
                                                   imageSize: image, scale: 1, alt: false, locked: false },
                                                 { x: 0.5, y: 5 }, CropRules.ImageSide.Bottom)
        const result = CropRules.updateCrop(dragged, r, image, 0, size(0, 0))
        const box = Reference.boundingBox(result.center, result.size, r, image)
        fuzzyCompare(box.bottom, 2000, 1e-6)
        verify(box.top >= -1e-6, "top " + box.top)
        verify(box.left >= -1e-6 && box.right <= 3000 + 1e-6, "x " + box.left + " to " + box.right)
    }

    // ---- Rotation -----------------------------------------------------------

    function test_rotationStep_data() {
        return [
            { tag: "0 on an unturned crop", crop: quarter, r: 0, image: size(1000, 1000), size: size(0.5, 0.5) },
            { tag: "pi/4 on a square image", crop: whole, r: Math.PI / 4, image: size(1000, 1000),
              size: size(Math.SQRT1_2, Math.SQRT1_2) },
            { tag: "pi/2 on 2:1", crop: whole, r: Math.PI / 2, image: size(2000, 1000), size: size(0.5, 0.5) },
            { tag: "3pi/4 as any angle", crop: whole, r: 3 * Math.PI / 4, image: size(1000, 1000),
              size: size(Math.SQRT1_2, Math.SQRT1_2) },
            { tag: "-3pi/4 as any angle", crop: whole, r: -3 * Math.PI / 4, image: size(1000, 1000),
              size: size(Math.SQRT1_2, Math.SQRT1_2) }
        ]
    }

    function test_rotationStep(data) {
        const result = CropRules.rotationStep(data.crop, data.r, data.image)
        fuzzyCompare(result.center.x, data.crop.x + data.crop.width / 2, 1e-12)
        fuzzyCompare(result.center.y, data.crop.y + data.crop.height / 2, 1e-12)
        fuzzyCompare(result.size.width, data.size.width, 1e-9)
        fuzzyCompare(result.size.height, data.size.height, 1e-9)
    }

    function test_referenceRotations_data() {
        return Reference.rotations.map((c, i) => Object.assign({ tag: "rotation " + i }, c))
    }

    // The shrunk crop is the largest of its ratio about its centre whose
    // turned corners stay in the image, as measured from the corners.
    function test_referenceRotations(data) {
        const result = CropRules.rotationStep(data.crop, data.r, size(data.W, data.H))
        fuzzyCompare(result.size.width, data.width, 1e-7)
    }

    function test_rotationCursor_data() {
        return [
            { tag: "bottom right", p: { x: 0.6, y: 0.6 }, cursor: "bottomRight" },
            { tag: "top right", p: { x: 0.6, y: 0.4 }, cursor: "topRight" },
            { tag: "bottom left", p: { x: 0.4, y: 0.6 }, cursor: "bottomLeft" },
            { tag: "top left", p: { x: 0.4, y: 0.4 }, cursor: "topLeft" },
            { tag: "the centre counts as top left", p: { x: 0.5, y: 0.5 }, cursor: "topLeft" }
        ]
    }

    function test_rotationCursor(data) {
        compare(CropRules.rotationCursor(data.p), data.cursor)
    }

    // ---- Pan ----------------------------------------------------------------

    function test_panAtZeroMovesAgainstThePointer() {
        const moved = CropRules.panCrop(quarter, 0, size(4000, 3000), { x: 0.5, y: 0.5 }, { x: 0.6, y: 0.5 })
        fuzzyRect(moved, { x: 0.15, y: 0.25, width: 0.5, height: 0.5 }, 1e-12)
        const far = CropRules.panCrop(quarter, 0, size(4000, 3000), { x: 0.5, y: 0.5 }, { x: 5, y: -5 })
        fuzzyRect(far, { x: 0, y: 0.5, width: 0.5, height: 0.5 }, 1e-12)
    }

    function test_panClampAtThirtyDegrees() {
        const limits = CropRules.panLimits(quarter, Math.PI / 6, size(4000, 3000))
        fuzzyCompare(limits.width, 0.3103, 5e-5)
        fuzzyCompare(1 - limits.width, 0.6897, 5e-5)
        fuzzyCompare(limits.height, 0.3832, 5e-5)
        fuzzyCompare(1 - limits.height, 0.6168, 5e-5)
        const box = Reference.boundingBox({ x: 0.5, y: 0.5 }, size(0.5, 0.5), Math.PI / 6, size(4000, 3000))
        fuzzyCompare(limits.width, (box.right - box.left) / 2 / 4000, 1e-9)
        fuzzyCompare(limits.height, (box.bottom - box.top) / 2 / 3000, 1e-9)
    }

    // ---- Resize -------------------------------------------------------------

    function resize(crop, image, side, point, opts) {
        return CropRules.handleResizing(Object.assign({ prevCrop: crop, ratio: CropRules.pixelRatio(crop, image),
                                                        rotation: 0, imageSize: image, scale: 1, alt: false,
                                                        locked: false }, opts ?? {}), point, side)
    }

    function test_resize_data() {
        const S = CropRules.ImageSide
        return [
            { tag: "free right strip stops at the border", image: size(1000, 1000), side: S.Right, point: { x: 2, y: 0.5 },
              expected: { x: 0.25, y: 0.25, width: 0.75, height: 0.5 } },
            { tag: "free left strip past the fixed side", image: size(1000, 1000), side: S.Left, point: { x: 0.9, y: 0.5 },
              expected: { x: 0.75, y: 0.25, width: 0.25, height: 0.5 } },
            { tag: "free left strip onto the fixed side", image: size(1000, 1000), side: S.Left, point: { x: 0.5, y: 0.5 },
              expected: { x: 0.75, y: 0.25, width: 0, height: 0.5 } },
            { tag: "locked 3:2 left strip", image: size(3000, 2000), side: S.Left, point: { x: 0.1, y: 0.5 },
              opts: { locked: true }, expected: { x: 0, y: 0.125, width: 0.75, height: 0.75 } },
            { tag: "locked 3:2 left strip with Shift is free", image: size(3000, 2000), side: S.Left,
              point: { x: 0.1, y: 0.5 }, opts: { locked: false }, expected: { x: 0, y: 0.25, width: 0.75, height: 0.5 } },
            { tag: "locked top-left square", image: size(3000, 2000), side: S.Top | S.Left, point: { x: 0, y: 0.4 },
              opts: { locked: true }, expected: { x: 0.55, y: 0.55, width: 0.2, height: 0.2 } },
            { tag: "free top-left with Alt fills the image", image: size(1000, 1000), side: S.Top | S.Left,
              point: { x: -1, y: -1 }, opts: { alt: true }, expected: { x: 0, y: 0, width: 1, height: 1 } },
            { tag: "free bottom strip stops at the border", image: size(1000, 1000), side: S.Bottom,
              point: { x: 0.5, y: 3 }, expected: { x: 0.25, y: 0.25, width: 0.5, height: 0.75 } },
            { tag: "free top-right corner", image: size(1000, 1000), side: S.Top | S.Right, point: { x: 0.7, y: 0.3 },
              expected: { x: 0.25, y: 0.35, width: 0.4, height: 0.4 } }
        ]
    }

    function test_resize(data) {
        fuzzyRect(resize(quarter, data.image, data.side, data.point, data.opts), data.expected, 1e-9, data.tag)
    }

    function test_unsetRatioLocksTheCropsOwnRatio() {
        // 600 x 800 px in a 1000 x 1000 image, bottom-right dragged out.
        const crop = { x: 0.2, y: 0.1, width: 0.6, height: 0.8 }
        const r = resize(crop, size(1000, 1000), CropRules.ImageSide.Bottom | CropRules.ImageSide.Right,
                         { x: 0.7, y: 0.55 }, { locked: true })
        fuzzyCompare(r.width / r.height, 0.75, 1e-9)
        const free = resize(crop, size(1000, 1000), CropRules.ImageSide.Bottom | CropRules.ImageSide.Right,
                            { x: 0.7, y: 0.55 }, { locked: false })
        verify(Math.abs(free.width / free.height - 0.75) > 0.01)
    }

    function test_impossibleSidesAreRefused_data() {
        return [
            { tag: "top and bottom", side: 10, message: "Cannot drag both top and bottom sides" },
            { tag: "left and right", side: 5, message: "Cannot drag both left and right sides" },
            { tag: "none", side: 0, message: "Invalid value for sides being dragged - no sides selected" }
        ]
    }

    function test_impossibleSidesAreRefused(data) {
        compare(CropRules.sideError(data.side), data.message)
        compare(resize(quarter, size(1000, 1000), data.side, { x: 0.9, y: 0.9 }), null)
    }

    function test_fitCropRatio_data() {
        return [
            { tag: "16:9 of a 3:2 image", ratio: size(16, 9), expected: { x: 0, y: 0.078125, width: 1, height: 0.84375 } },
            { tag: "-1:-1 is a square", ratio: size(-1, -1), expected: { x: 1 / 6, y: 0, width: 2 / 3, height: 1 } },
            { tag: "0:0 leaves the crop", ratio: size(0, 0), expected: { x: 0, y: 0, width: 1, height: 1 } },
            { tag: "its own ratio leaves the crop", ratio: size(3, 2), expected: { x: 0, y: 0, width: 1, height: 1 } }
        ]
    }

    function test_fitCropRatio(data) {
        fuzzyRect(CropRules.fitCropRatio(whole, data.ratio, size(3000, 2000)), data.expected, 1e-12)
    }

    function test_sizeCropAboutTheCentre() {
        const r = CropRules.sizeCrop(quarter, size(-1000, -500), size(4000, 3000))
        fuzzyRect(r, { x: 0.375, y: 0.5 - 0.5 / 6, width: 0.25, height: 1 / 6 }, 1e-12)
    }

    function test_flipTwiceReturns_data() {
        return [
            { tag: "whole landscape", image: size(3000, 2000), crop: whole, first: size(1333.3333, 2000) },
            { tag: "centred 600 x 400", image: size(3000, 2000), crop: { x: 0.4, y: 0.4, width: 0.2, height: 0.2 },
              first: size(266.6667, 400) },
            { tag: "400 x 600 on a portrait image", image: size(2000, 3000), crop: { x: 0.4, y: 0.4, width: 0.2, height: 0.2 },
              first: size(400, 266.6667) },
            { tag: "a square stays", image: size(1000, 1000), crop: quarter, first: size(500, 500) }
        ]
    }

    function test_flipTwiceReturns(data) {
        const once = CropRules.flipCrop(data.crop, 0, data.image)
        fuzzyCompare(once.width * data.image.width, data.first.width, 1e-3)
        fuzzyCompare(once.height * data.image.height, data.first.height, 1e-3)
        fuzzyRect(CropRules.flipCrop(once, 0, data.image), data.crop, 1e-9)
    }

    // ---- The view -----------------------------------------------------------

    function test_croppedRegionAndOffset_data() {
        return [
            { tag: "whole image", center: { x: 0.5, y: 0.5 }, size: size(1, 1),
              region: { x: 0.05, y: 0.275, width: 0.9, height: 0.45 }, offset: { x: 50, y: 275 } },
            { tag: "left half", center: { x: 0.25, y: 0.5 }, size: size(0.5, 1),
              region: { x: 0.275, y: 0.275, width: 0.45, height: 0.45 }, offset: { x: 275, y: 275 } }
        ]
    }

    function test_croppedRegionAndOffset(data) {
        const image = size(2000, 1000)
        fuzzyRect(CropRules.croppedRegion(1000, 1000, image, data.size, 1, 0.05), data.region, 1e-12)
        const o = CropRules.imageOffset(1000, 1000, image, data.center, 1, 0.05)
        fuzzyCompare(o.x * 1000, data.offset.x, 1e-9)
        fuzzyCompare(o.y * 1000, data.offset.y, 1e-9)
    }

    function test_smallCropNearTheCornerMovesTheImage() {
        const image = size(2000, 1000)
        const region = CropRules.croppedRegion(1000, 1000, image, size(0.1, 0.1), 1, 0.05)
        fuzzyCompare(region.x + region.width / 2, 0.5, 1e-12)
        fuzzyCompare(region.y + region.height / 2, 0.5, 1e-12)
        // The crop starts at the image's top-left pixel, so the image item's
        // top-left lies under the region's: moved right and down.
        const o = CropRules.imageOffset(1000, 1000, image, { x: 0.05, y: 0.05 }, 1, 0.05)
        fuzzyCompare(o.x, region.x, 1e-12)
        fuzzyCompare(o.y, region.y, 1e-12)
        verify(o.x > 0.05 && o.y > 0.275)
    }

    function test_cropScale() {
        fuzzyCompare(CropRules.cropScale(0.25, 1000, 1000, size(2000, 1000), 1), 0.5, 1e-12)
        fuzzyCompare(CropRules.cropScale(1, 1000, 1000, size(2000, 1000), 2), 1, 1e-12)
    }
}
