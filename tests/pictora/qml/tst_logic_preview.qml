import QtQuick
import QtTest
import pictora

// The preview's rules: the region to process, the Remove box, wheel and
// pinch, the fit zoom, the zoom rows and the divider.
TestCase {
    name: "PreviewRules"

    readonly property var whole: ({ x: 0, y: 0, width: 1, height: 1 })

    function test_boundingRect_data() {
        return [
            { tag: "middle quarter", crop: whole, rotation: 0, area: { x: 0.25, y: 0.25, width: 0.5, height: 0.5 },
              w: 4000, h: 3000, expected: { x: 1000, y: 750, width: 2000, height: 1500 } },
            { tag: "quarter turn, all visible", crop: whole, rotation: Math.PI / 2,
              area: { x: 0, y: 0, width: 1, height: 1 }, w: 4000, h: 3000,
              expected: { x: 500, y: 0, width: 3000, height: 3000 } },
            { tag: "fractions floored and rounded up", crop: whole, rotation: 0,
              area: { x: 10.6 / 4000, y: 0, width: 9.6 / 4000, height: 0.5 }, w: 4000, h: 3000,
              expected: { x: 10, y: 0, width: 10, height: 1500 } },
            { tag: "past the left edge keeps its width", crop: whole, rotation: 0,
              area: { x: -10 / 4000, y: 0.5, width: 100 / 4000, height: 0.25 }, w: 4000, h: 3000,
              expected: { x: 0, y: 1500, width: 100, height: 750 } },
            { tag: "past the bottom moved back in", crop: whole, rotation: 0,
              area: { x: 0, y: 0.9, width: 0.5, height: 0.2 }, w: 4000, h: 3000,
              expected: { x: 0, y: 2400, width: 2000, height: 600 } },
            { tag: "inside a crop", crop: { x: 0.5, y: 0.5, width: 0.5, height: 0.5 }, rotation: 0,
              area: { x: 0, y: 0, width: 0.5, height: 0.5 }, w: 4000, h: 3000,
              expected: { x: 2000, y: 1500, width: 1000, height: 750 } },
            { tag: "no image", crop: whole, rotation: 0, area: { x: 0, y: 0, width: 1, height: 1 }, w: 0, h: 0,
              expected: { x: 0, y: 0, width: 0, height: 0 } }
        ]
    }

    function test_boundingRect(data) {
        compare(PreviewRules.boundingRect(data.crop, data.rotation, data.area, data.w, data.h), data.expected)
    }

    function test_visibleArea_data() {
        return [
            { tag: "top-left quarter", args: [0, 0, 2000, 1000, 1000, 500],
              expected: { x: 0, y: 0, width: 0.5, height: 0.5 } },
            { tag: "content smaller than the view", args: [0, 0, 500, 400, 1000, 800],
              expected: { x: 0, y: 0, width: 1, height: 1 } },
            { tag: "no content: centred", args: [0, 0, 0, 0, 1000, 800],
              expected: { x: 0, y: 0, width: 1, height: 1 } }
        ]
    }

    function test_visibleArea(data) {
        compare(PreviewRules.visibleArea(...data.args), data.expected)
    }

    function test_inpaintBox_data() {
        return [
            { tag: "tall strokes squared and padded to 128", box: { x: 5, y: 100, width: 20, height: 60 },
              pct: undefined, w0: 4000, h0: 3000, expected: { x: 0, y: 66, width: 128, height: 128 } },
            { tag: "wide box: padding share", box: { x: 1000, y: 1000, width: 800, height: 400 },
              pct: 12.5, w0: 4000, h0: 3000, expected: { x: 950, y: 750, width: 900, height: 900 } },
            { tag: "stopped at the image edge", box: { x: 3950, y: 2950, width: 40, height: 40 },
              pct: undefined, w0: 4000, h0: 3000, expected: { x: 3906, y: 2906, width: 94, height: 94 } },
            { tag: "far edge cuts the box", box: { x: 3950, y: 10, width: 40, height: 40 },
              pct: undefined, w0: 4000, h0: 3000, expected: { x: 3906, y: 0, width: 94, height: 128 } }
        ]
    }

    function test_inpaintBox(data) {
        compare(PreviewRules.inpaintBox(data.box, data.pct, data.w0, data.h0), data.expected)
    }

    // Steps of a sequence of wheel deltas: +1 zoom in, -1 zoom out.
    function test_wheelSteps_data() {
        return [
            { tag: "three small deltas make one notch", deltas: [40, 40, 40], steps: [0, 0, 1] },
            { tag: "opposite moves cancel", deltas: [80, -80], steps: [0, 0] },
            { tag: "a notch out", deltas: [-120], steps: [-1] },
            { tag: "accumulator restarts after a step", deltas: [200, 60], steps: [1, 0] }
        ]
    }

    function test_wheelSteps(data) {
        let value = 0
        const steps = []
        for (const d of data.deltas) {
            const r = PreviewRules.wheelStep(value, d)
            value = r.value
            steps.push(r.step)
        }
        compare(steps, data.steps)
    }

    function test_onlyAMouseWheelZooms_data() {
        return [
            { tag: "mouse wheel", px: 0, py: 0, phase: Qt.NoScrollPhase, zooms: true },
            { tag: "touchpad pixel delta", px: 0, py: 12, phase: Qt.NoScrollPhase, zooms: false },
            { tag: "touchpad scroll phase", px: 0, py: 0, phase: Qt.ScrollUpdate, zooms: false }
        ]
    }

    function test_onlyAMouseWheelZooms(data) {
        compare(PreviewRules.isMouseWheel(data.px, data.py, data.phase), data.zooms)
    }

    function test_wheelZoom() {
        let z = 1
        for (let i = 0; i < 3; ++i)
            z = PreviewRules.wheelZoom(z, 1, 0.05)
        fuzzyCompare(z, 1.157625, 1e-9)
        fuzzyCompare(PreviewRules.wheelZoom(1, -1, 0.05), 0.95, 1e-9)
    }

    function test_pinchZoom_data() {
        return [
            { tag: "within range, two decimals", start: 1, scale: 1.2345, expected: 1.23 },
            { tag: "below the fit zoom", start: 0.5, scale: 0.1, expected: 0.3 },
            { tag: "above 8", start: 4, scale: 3, expected: 8 }
        ]
    }

    function test_pinchZoom(data) {
        compare(PreviewRules.pinchZoom(data.start, data.scale, 0.3, 8), data.expected)
    }

    function test_fitZoom_data() {
        return [
            { tag: "width binds", args: [4000, 2000, whole, 1000, 1000, 1, 1, false], expected: 0.25 },
            { tag: "divided by the scale", args: [4000, 2000, whole, 1000, 1000, 1, 2, false], expected: 0.125 },
            { tag: "device pixel ratio", args: [4000, 2000, whole, 1000, 1000, 2, 1, false], expected: 0.5 },
            { tag: "the crop fits", args: [4000, 2000, { x: 0, y: 0, width: 0.5, height: 1 }, 1000, 1000, 1, 1, false],
              expected: 0.5 },
            { tag: "cropping: upright and turned, no scale",
              args: [4000, 2000, whole, 1000, 3000, 1, 2, true], expected: 0.25 },
            { tag: "cropping: a quarter turn binds", args: [2000, 1000, whole, 2000, 1000, 1, 1, true], expected: 0.5 },
            { tag: "no image", args: [0, 0, whole, 1000, 1000, 1, 1, false], expected: 0 },
            { tag: "no view", args: [4000, 2000, whole, 0, 0, 1, 1, false], expected: 0 }
        ]
    }

    function test_fitZoom(data) {
        compare(PreviewRules.fitZoom(...data.args), data.expected)
    }

    function fitText(percent) {
        return "Fit " + percent
    }

    function test_zoomRows_data() {
        return [
            { tag: "fit 0.3", fit: 0.3, texts: ["Fit 30%", "33%", "50%", "67%", "100%", "200%", "400%", "800%"] },
            { tag: "fit 1.5", fit: 1.5, texts: ["100%", "Fit 150%", "200%", "400%", "800%"] },
            { tag: "fit of a step: Fit first", fit: 0.5,
              texts: ["Fit 50%", "50%", "67%", "100%", "200%", "400%", "800%"] },
            { tag: "fit 0: every step", fit: 0,
              texts: ["6%", "12%", "25%", "33%", "50%", "67%", "Fit 0%", "100%", "200%", "400%", "800%"] },
            { tag: "fit not a number", fit: NaN,
              texts: ["6%", "12%", "25%", "33%", "50%", "67%", "Fit 0%", "100%", "200%", "400%", "800%"] }
        ]
    }

    function test_zoomRows(data) {
        const rows = PreviewRules.zoomRows(data.fit, fitText)
        compare(rows.map(r => r.text), data.texts)
        for (let i = 1; i < rows.length; ++i)
            verify(rows[i - 1].value <= rows[i].value, "sorted at " + i)
    }

    function test_zoomRowFitValue() {
        compare(PreviewRules.zoomRows(0, fitText).find(r => r.fit).value, 1)
        compare(PreviewRules.zoomRows(-2, fitText).find(r => r.fit).value, 1)
        compare(PreviewRules.zoomRows(0.3, fitText)[0].value, 0.3)
    }

    function test_stepping_data() {
        return [
            { tag: "in from 67% with fit 0.5", fit: 0.5, zoom: 0.67, up: 1, down: 0.5 },
            { tag: "in at 800%", fit: 0.5, zoom: 8, up: null, down: 4 },
            { tag: "out at the fit row", fit: 0.5, zoom: 0.5, up: 0.67, down: null },
            { tag: "between rows", fit: 0.3, zoom: 1.1, up: 2, down: 1 }
        ]
    }

    function test_stepping(data) {
        const rows = PreviewRules.zoomRows(data.fit, fitText)
        compare(PreviewRules.nextZoom(rows, data.zoom), data.up)
        compare(PreviewRules.previousZoom(rows, data.zoom), data.down)
    }

    function test_dividerOffset_data() {
        return [
            { tag: "within reach", offset: 0, dx: 100, expected: 100 },
            { tag: "to the bound", offset: 400, dx: 96, expected: 496 },
            { tag: "past the right bound dropped", offset: 400, dx: 97, expected: 400 },
            { tag: "past the left bound dropped", offset: -400, dx: -97, expected: -400 }
        ]
    }

    function test_dividerOffset(data) {
        compare(PreviewRules.dividerOffset(data.offset, data.dx, 1000, 4), data.expected)
    }

    function test_clampDividerOffset() {
        compare(PreviewRules.clampDividerOffset(400, 600, 4), 296)
        compare(PreviewRules.clampDividerOffset(-400, 600, 4), -296)
        compare(PreviewRules.clampDividerOffset(100, 600, 4), 100)
    }

    function test_sideBySideHalf() {
        compare(PreviewRules.sideBySideHalf(1001), 499)
        compare(PreviewRules.sideBySideHalf(1000), 499)
        compare(PreviewRules.sideBySideHalf(0), 0)
    }

    // The first tile sits where the grid measured from the canvas centre puts
    // a cell's first device pixel: at half the size rounded down to a device
    // pixel, less whole cells.
    function test_dotTile_data() {
        return [
            { tag: "odd width, even height", width: 1007, height: 718, ratio: 1,
              expected: { name: "tile-oe", x: -47, y: -41 } },
            { tag: "even width, odd height", width: 1008, height: 719, ratio: 1,
              expected: { name: "tile-eo", x: -46, y: -41 } },
            { tag: "centre on a cell's corner", width: 100, height: 300, ratio: 1,
              expected: { name: "tile-ee", x: -50, y: -50 } },
            { tag: "two device pixels: half a unit", width: 1007, height: 719, ratio: 2,
              expected: { name: "tile-oo", x: -46.5, y: -40.5 } },
            { tag: "a size between pixels counts as rounded", width: 1006.6, height: 717.8, ratio: 1,
              expected: { name: "tile-oe", x: -47, y: -41 } },
            { tag: "no ratio counts as one", width: 1007, height: 718, ratio: undefined,
              expected: { name: "tile-oe", x: -47, y: -41 } },
            { tag: "empty canvas", width: 0, height: NaN, ratio: 1,
              expected: { name: "tile-ee", x: -50, y: -50 } },
        ]
    }

    function test_dotTile(data) {
        compare(PreviewRules.dotTile(data.width, data.height, data.ratio), data.expected)
    }
}
