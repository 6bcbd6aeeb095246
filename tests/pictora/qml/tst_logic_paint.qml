import QtQuick
import QtTest
import pictora

// The rules of painting on the preview and of its small views.
TestCase {
    name: "PaintRules"

    function test_strokeTarget_data() {
        return [
            { tag: "Remove", inpaint: true, dust: false, heal: false, expected: "inpaint" },
            { tag: "Remove wins over dust", inpaint: true, dust: true, heal: false, expected: "inpaint" },
            { tag: "dust", inpaint: false, dust: true, heal: false, expected: "dust" },
            { tag: "dust wins over healing", inpaint: false, dust: true, heal: true, expected: "dust" },
            { tag: "spot healing", inpaint: false, dust: false, heal: true, expected: "heal" },
            { tag: "subject, text or selection", inpaint: false, dust: false, heal: false, expected: "subject" }
        ]
    }

    function test_strokeTarget(data) {
        compare(PaintRules.strokeTarget(data.inpaint, data.dust, data.heal), data.expected)
    }

    function test_appended_data() {
        return [
            { tag: "to nothing", list: undefined, expected: [{ id: "s" }] },
            { tag: "to null", list: null, expected: [{ id: "s" }] },
            { tag: "to a list", list: [{ id: "a" }], expected: [{ id: "a" }, { id: "s" }] }
        ]
    }

    function test_appended(data) {
        const before = data.list ? data.list.slice() : data.list
        compare(PaintRules.appended(data.list, { id: "s" }), data.expected)
        compare(data.list, before, "the list given is left as it was")
    }

    function test_overlayMode_data() {
        return [
            { tag: "Alt before a stroke inverts add", mode: "basic-add", alt: true, brushing: false, expected: "basic-sub" },
            { tag: "Alt before a stroke inverts sub", mode: "basic-sub", alt: true, brushing: false, expected: "basic-add" },
            { tag: "Alt inverts the object brush", mode: "basic-add-select", alt: true, brushing: false,
              expected: "basic-sub-select" },
            { tag: "Alt during a stroke changes nothing", mode: "basic-add", alt: true, brushing: true, expected: "basic-add" },
            { tag: "no Alt", mode: "add", alt: false, brushing: false, expected: "add" }
        ]
    }

    function test_overlayMode(data) {
        compare(PaintRules.overlayMode(data.mode, data.alt, data.brushing), data.expected)
        compare(PaintRules.cursorAdding(data.mode, data.alt, data.brushing), data.expected.indexOf("add") >= 0)
    }

    function test_overlayBrushSize_data() {
        return [
            { tag: "regular brush", mode: "basic-add", basic: 50, grain: 0.25, key: false, pan: false, expected: 50 },
            { tag: "regular brush below 1", mode: "basic-add", basic: 0.7, grain: 0.25, key: false, pan: false, expected: 0 },
            { tag: "object brush", mode: "basic-add-select", basic: 20, grain: 0.25, key: false, pan: false, expected: 20 },
            { tag: "super-pixel brush", mode: "add", basic: 50, grain: 0.25, key: false, pan: false, expected: 0.25 },
            { tag: "overlay key held", mode: "basic-add", basic: 50, grain: 0.25, key: true, pan: false, expected: 0 },
            { tag: "pan key held", mode: "add", basic: 50, grain: 0.25, key: false, pan: true, expected: 0 }
        ]
    }

    function test_overlayBrushSize(data) {
        compare(PaintRules.overlayBrushSize(data.mode, data.basic, data.grain, data.key, data.pan), data.expected)
    }

    function test_overlayVisible_data() {
        return [
            { tag: "mask mode", key: false, showMask: true, expected: true },
            { tag: "mask mode, key held", key: true, showMask: true, expected: false },
            { tag: "no mask mode", key: false, showMask: false, expected: false },
            { tag: "no mask mode, key held", key: true, showMask: false, expected: true }
        ]
    }

    function test_overlayVisible(data) {
        compare(PaintRules.overlayVisible(data.key, data.showMask), data.expected)
    }

    function test_overlayPointer_data() {
        const p = { x: 10, y: 20 }
        const none = { x: -1, y: -1 }
        return [
            { tag: "regular brush over the image", hovered: p, show: true, mode: "basic-add", busy: false,
              position: p, index: -1 },
            { tag: "super-pixel brush over the image", hovered: p, show: true, mode: "add", busy: false,
              position: { x: Infinity, y: Infinity }, index: 7 },
            { tag: "off the image", hovered: none, show: true, mode: "basic-add", busy: false,
              position: { x: Infinity, y: Infinity }, index: -1 },
            { tag: "no mask shown", hovered: p, show: false, mode: "add", busy: false,
              position: { x: Infinity, y: Infinity }, index: -1 },
            { tag: "busy generating", hovered: p, show: true, mode: "basic-add", busy: true,
              position: { x: Infinity, y: Infinity }, index: -1 }
        ]
    }

    function test_overlayPointer(data) {
        compare(PaintRules.overlayHovered(data.hovered, data.show, data.mode, data.busy), data.position)
        compare(PaintRules.overlayHoveredIndex(7, data.hovered, data.show, data.mode, data.busy), data.index)
    }

    function test_overlayTextures_data() {
        const textures = { maskHashes: { Subject: "h1" }, brushTextures: { h1: "mask-1" }, extra: 3 }
        return [
            { tag: "the model's mask", textures: textures, model: "Subject", maskid: "h1", mask: "mask-1" },
            { tag: "no hash for the model", textures: textures, model: "Sky", maskid: "", mask: "blank" },
            { tag: "a hash without texture", textures: { maskHashes: { Sky: "h2" }, brushTextures: {} }, model: "Sky",
              maskid: "h2", mask: "blank" },
            { tag: "no textures at all", textures: undefined, model: "Subject", maskid: "", mask: "blank" }
        ]
    }

    function test_overlayTextures(data) {
        const t = PaintRules.overlayTextures(data.textures, data.model, "uid-1", "blank")
        compare(t.maskid, data.maskid)
        compare(t.mask, data.mask)
        compare(t.uid, "uid-1")
        if (data.textures) {
            compare(t.extra, data.textures.extra)
            verify(data.textures.mask === undefined, "the input map is not changed")
        }
    }

    function test_cursorVisible_data() {
        const p = { x: 5, y: 5 }
        const none = { x: -1, y: -1 }
        const base = { editMode: PaintRules.EditMode.Subject, textRecovery: false, interactive: false, panKeyHeld: false,
                       toggleMaskOverlay: false, busyGenerating: false, samProcessing: false, hovered: p,
                       previewBrushSize: false }
        const with_ = (o) => Object.assign({}, base, o)
        return [
            { tag: "subject, over the image", o: base, expected: true },
            { tag: "no edit mode", o: with_({ editMode: PaintRules.EditMode.None }), expected: false },
            { tag: "faces mode", o: with_({ editMode: PaintRules.EditMode.Faces }), expected: false },
            { tag: "pan key", o: with_({ panKeyHeld: true }), expected: false },
            { tag: "overlay key", o: with_({ toggleMaskOverlay: true }), expected: false },
            { tag: "interactive layer", o: with_({ interactive: true }), expected: false },
            { tag: "object brush encoder busy", o: with_({ samProcessing: true }), expected: false },
            { tag: "text recovery keeps it with the pan key", o: with_({ editMode: PaintRules.EditMode.Text,
                                                                    textRecovery: true, panKeyHeld: true,
                                                                    interactive: true }), expected: true },
            { tag: "off the image", o: with_({ hovered: none }), expected: false },
            { tag: "off the image, size slider pressed", o: with_({ hovered: none, previewBrushSize: true }), expected: true },
            { tag: "dust", o: with_({ editMode: PaintRules.EditMode.DustRemoval }), expected: true },
            { tag: "spot healing", o: with_({ editMode: PaintRules.EditMode.GanRemoval }), expected: true }
        ]
    }

    function test_cursorVisible(data) {
        compare(PaintRules.cursorVisible(data.o), data.expected)
    }

    function test_cursorSize_data() {
        return [
            { tag: "regular brush", mode: "basic-add", r: 10, zoom: 1, scale: 1, dpr: 1, expected: 21 },
            { tag: "zoomed at dpr 2", mode: "basic-sub", r: 10, zoom: 2, scale: 1, dpr: 2, expected: 21 },
            { tag: "never below 2", mode: "basic-add", r: 1, zoom: 0.1, scale: 1, dpr: 1, expected: 2 },
            { tag: "super-pixel brush", mode: "add", r: 10, zoom: 4, scale: 1, dpr: 1, expected: 50 },
            { tag: "object brush", mode: "basic-add-select", r: 10, zoom: 4, scale: 1, dpr: 1, expected: 50 }
        ]
    }

    function test_cursorSize(data) {
        compare(PaintRules.cursorSize(data.mode, data.r, data.zoom, data.scale, data.dpr), data.expected)
    }

    function test_canSuperFocusPreview_data() {
        return [
            { tag: "not macOS", mac: false, apple: false, device: 0, processors: [], expected: true },
            { tag: "macOS, Apple processor", mac: true, apple: true, device: 0, processors: [], expected: true },
            { tag: "macOS, CPU chosen", mac: true, apple: false, device: -1, processors: [], expected: true },
            { tag: "macOS, two processors", mac: true, apple: false, device: 0, processors: ["a", "b"], expected: true },
            { tag: "macOS, Intel", mac: true, apple: false, device: 0, processors: ["a", "b", "c"], expected: false }
        ]
    }

    function test_canSuperFocusPreview(data) {
        compare(PaintRules.canSuperFocusPreview(data.mac, data.apple, data.device, data.processors), data.expected)
    }

    function test_previewFits_data() {
        return [
            { tag: "352 high leaves 256 + 96", w: 300, h: 352, s: 1, expected: true },
            { tag: "351 high does not", w: 300, h: 351, s: 1, expected: false },
            { tag: "too narrow", w: 255, h: 1000, s: 1, expected: false },
            { tag: "a region at scale 2", w: 600, h: 704, s: 2, expected: true }
        ]
    }

    function test_previewFits(data) {
        const size = PaintRules.previewSize(512, 2)
        compare(size, 256)
        compare(PaintRules.previewFits(data.w, data.h, data.s, size), data.expected)
    }

    function test_previewSize_data() {
        return [
            { tag: "no downscaling", d: undefined, expected: 512 },
            { tag: "downscaling 0", d: 0, expected: 512 },
            { tag: "downscaling 2", d: 2, expected: 256 }
        ]
    }

    function test_previewSize(data) {
        compare(PaintRules.previewSize(512, data.d), data.expected)
    }

    function test_previewerCenter_data() {
        return [
            { tag: "10 px from the left", px: 10, py: 500, s: 1, expected: { x: 128, y: 500 } },
            { tag: "past the bottom right", px: 1990, py: 990, s: 1, expected: { x: 1872, y: 872 } },
            { tag: "inside", px: 700, py: 400, s: 1, expected: { x: 700, y: 400 } },
            { tag: "result layer at scale 2", px: 1990, py: 10, s: 2, expected: { x: 872, y: 128 } }
        ]
    }

    function test_previewerCenter(data) {
        compare(PaintRules.previewerCenter(data.px, data.py, 2000, 1000, data.s, 256), data.expected)
    }

    function test_generativeProgress_data() {
        return [
            { tag: "Vozid Udizi step with an upscale after it", f: "img-Vozid Udizi-Vozid Udizi", p: 0.5,
              order: ["Vozid Udizi", "Enhance"], expected: 0.45 },
            { tag: "Vozid Udizi step alone", f: "img-Vozid Udizi-Vozid Udizi", p: 0.5, order: ["Vozid Udizi"],
              expected: 0.5 },
            { tag: "the upscale step", f: "img-Enhance-Upscale", p: 0.5, order: ["Vozid Udizi", "Enhance"],
              expected: 0.95 },
            { tag: "another step", f: "img-Denoise-Denoise", p: 0.5, order: ["Denoise", "Vozid Udizi"], expected: 0 },
            { tag: "nothing finished", f: "", p: 0.3, order: [], expected: 0 }
        ]
    }

    function test_generativeProgress(data) {
        fuzzyCompare(PaintRules.generativeProgress(data.f, data.p, data.order), data.expected, 1e-9)
    }

    function test_statusRow_data() {
        return [
            { tag: "a box under 100", row: 99, label: 120, expected: { shown: false, showLabel: false, buttonWidth: 99 } },
            { tag: "just over 100: Cancel without label", row: 101, label: 120,
              expected: { shown: true, showLabel: false, buttonWidth: 101 } },
            { tag: "wide: label and a 100 wide Cancel", row: 300, label: 120,
              expected: { shown: true, showLabel: true, buttonWidth: 100 } },
            { tag: "exactly the needed width is not enough", row: 236, label: 120,
              expected: { shown: true, showLabel: false, buttonWidth: 236 } }
        ]
    }

    function test_statusRow(data) {
        compare(PaintRules.statusRow(data.row, data.label), data.expected)
    }

    function test_barsAbove_data() {
        return [
            { tag: "upper half", y: 100, h: 100, expected: false },
            { tag: "lower half", y: 600, h: 100, expected: true },
            { tag: "centre on the middle", y: 450, h: 100, expected: false }
        ]
    }

    function test_barsAbove(data) {
        compare(PaintRules.barsAbove(data.y, data.h, 1000), data.expected)
    }

    function test_keptTextures() {
        compare(PaintRules.keptTextures({ a: 1, b: 2 }, [{ uid: "b" }, { uid: "c" }]), { b: 2 })
        compare(PaintRules.keptTextures({ a: 1 }, []), {})
        compare(PaintRules.keptTextures(undefined, [{ uid: "a" }]), {})
    }

    function test_navigator_data() {
        const whole = { x: 0, y: 0, width: 1, height: 1 }
        return [
            { tag: "6000 x 4000 in 300", size: { width: 6000, height: 4000 }, crop: whole,
              thumb: { width: 225, height: 150 }, fill: { x: 0, y: 0, width: 225, height: 150 } },
            { tag: "6000 x 2000 in 300", size: { width: 6000, height: 2000 }, crop: whole,
              thumb: { width: 300, height: 100 }, fill: { x: 0, y: 0, width: 300, height: 100 } },
            { tag: "half the width of a square", size: { width: 4000, height: 4000 },
              crop: { x: 0.25, y: 0, width: 0.5, height: 1 },
              thumb: { width: 75, height: 150 }, fill: { x: 0, y: 0, width: 75, height: 150 } },
            { tag: "exactly the slot's shape", size: { width: 4000, height: 2000 }, crop: whole,
              thumb: { width: 300, height: 150 }, fill: { x: 0, y: 0, width: 300, height: 150 } },
            { tag: "no image", size: { width: 0, height: 0 }, crop: whole,
              thumb: { width: 0, height: 0 }, fill: { x: 0, y: 0, width: 0, height: 0 } }
        ]
    }

    function test_navigator(data) {
        compare(PaintRules.navSize(data.size, data.crop, 300, 150), data.thumb)
        compare(PaintRules.navFillRect(data.size, data.crop, 300, 150), data.fill)
    }

    function test_panRect_data() {
        return [
            { tag: "a fraction of a pixel grows to 8 by 8", r: { x: 100, y: 50, width: 0.3, height: 0.2 },
              expected: { x: 100, y: 50, width: 8, height: 8 } },
            { tag: "kept inside at the right edge", r: { x: 298, y: 10, width: 0.5, height: 20 },
              expected: { x: 292, y: 10, width: 8, height: 20 } },
            { tag: "never wider than the navigator", r: { x: 0, y: 0, width: 400, height: 200 },
              expected: { x: 0, y: 0, width: 300, height: 150 } }
        ]
    }

    function test_panRect(data) {
        compare(PaintRules.panRect(data.r, 300, 150), data.expected)
    }

    function test_navRoiAndPan() {
        const fill = { x: 0, y: 0, width: 225, height: 150 }
        const r = PaintRules.navRoi({ x: 1500, y: 1000, width: 3000, height: 2000 }, { width: 6000, height: 4000 }, fill)
        compare(r, { x: 56.25, y: 37.5, width: 112.5, height: 75 })
        // The pointer becomes the centre of the view's rectangle.
        const t = PaintRules.navPanTarget(112.5, 75, r, fill, 4500, 3000)
        compare(t, { x: 1125, y: 750 })
    }

    function test_faces_data() {
        return [
            { tag: "200 px face at dpr 2", l: [100, 100, 300, 300, 0.9], dpr: 2, zoom: 1,
              box: { x: 50, y: 50, width: 100.5, height: 100.5, border: 4, radius: 4 }, size: 10100.25 },
            { tag: "outline thins with the square root of the zoom", l: [0, 0, 99, 49, 0.9], dpr: 1, zoom: 4,
              box: { x: 0, y: 0, width: 100, height: 50, border: 2, radius: 2 }, size: 5000 },
            { tag: "never under 1", l: [10, 10, 10, 10, 0.9], dpr: 2, zoom: 100,
              box: { x: 5, y: 5, width: 1, height: 1, border: 1, radius: 1 }, size: 1 }
        ]
    }

    function test_faces(data) {
        compare(PaintRules.faceBox(data.l, data.dpr, data.zoom), data.box)
        compare(PaintRules.faceSizes([data.l], data.dpr), [data.size])
    }

    function test_faceIsDot_data() {
        const roi = { x: 0, y: 0, width: 6000, height: 4000 }
        return [
            { tag: "under 5 % in the navigator", l: [0, 0, 199, 400], small: true, expected: true },
            { tag: "5 % and more", l: [0, 0, 300, 400], small: true, expected: false },
            { tag: "small face on a layer stays a box", l: [0, 0, 10, 10], small: false, expected: false }
        ].map(d => Object.assign(d, { roi: roi }))
    }

    function test_faceIsDot(data) {
        compare(PaintRules.faceIsDot(data.l, data.small, data.roi), data.expected)
    }

    function test_faceOpacity_data() {
        return [
            { tag: "uncertain", c: 0.5, selected: false, hovered: false, expected: 0.25 },
            { tag: "uncertain, hovered", c: 0.5, selected: false, hovered: true, expected: 0.5 },
            { tag: "selected", c: 0.5, selected: true, hovered: false, expected: 1 },
            { tag: "certain", c: 0.95, selected: false, hovered: false, expected: 1 }
        ]
    }

    function test_faceOpacity(data) {
        compare(PaintRules.faceOpacity(data.c, 0.8, data.selected, data.hovered), data.expected)
    }

    function test_selectedFaces_data() {
        const controls = {
            "Face Recovery": { category: "Face Recovery", params: { selectedFaces: [0, 1] } },
            "Face Recovery 2": { category: "Face Recovery", params: { selectedFaces: [1] } },
            "Denoise": { category: "Denoise", params: {} }
        }
        const order = ["Denoise", "Face Recovery", "Face Recovery 2"]
        return [
            { tag: "Faces mode: the current filter's", faces: true, show: "Face Recovery 2", current: "Face Recovery",
              expected: [0, 1] },
            { tag: "nothing shown", faces: false, show: null, current: "Face Recovery", expected: [] },
            { tag: "overlay key: every face filter, concatenated", faces: false, show: "All", current: "Denoise",
              expected: [0, 1, 1] },
            { tag: "a named filter", faces: false, show: "Face Recovery 2", current: "Denoise", expected: [1] },
            { tag: "a filter without a selection", faces: false, show: "Denoise", current: "Denoise", expected: [] }
        ].map(d => Object.assign(d, { controls: controls, order: order }))
    }

    function test_selectedFaces(data) {
        compare(PaintRules.selectedFaces(data.faces, data.show, data.controls, data.current, data.order), data.expected)
    }

    function test_rightClick_data() {
        return [
            { tag: "nothing shown", mask: false, faces: null, expected: true },
            { tag: "undefined faces", mask: false, faces: undefined, expected: true },
            { tag: "mask mode", mask: true, faces: null, expected: false },
            { tag: "faces shown", mask: false, faces: "All", expected: false }
        ]
    }

    function test_rightClick(data) {
        compare(PaintRules.rightClickOpensMenu(data.mask, data.faces), data.expected)
    }

    function test_pillAndBadge_data() {
        return [
            { tag: "single", cropping: false, mode: 0, pill: 10, badge: false },
            { tag: "side by side: over the result half", cropping: false, mode: 1, pill: 510, badge: true },
            { tag: "split: at the right edge", cropping: false, mode: 2, pill: 870, badge: true },
            { tag: "cropping from side by side", cropping: true, mode: 1, pill: 10, badge: false },
            { tag: "crop view", cropping: true, mode: 3, pill: 10, badge: false }
        ]
    }

    function test_pillAndBadge(data) {
        compare(PaintRules.pillX(data.cropping, data.mode, 1000, 120), data.pill)
        compare(PaintRules.badgeShown(data.cropping, data.mode), data.badge)
    }
}
