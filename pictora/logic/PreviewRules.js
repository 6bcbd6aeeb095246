// Rules of the image preview: visible areas and the region to process, the
// Remove box, wheel and pinch zoom, the zoom list's rows, the fit zoom and
// the split view's divider.
.pragma library

// Zoom steps of the zoom list.
const zoomSteps = [0.06, 0.12, 0.25, 0.33, 0.5, 0.67, 1, 2, 4, 8]
const zoomMax = 8
// Wheel angle units of one notch.
const wheelNotch = 120

function finite(v) {
    return typeof v === "number" && isFinite(v)
}

// The visible part of a flickable's content in fractions of the content:
// {x, y, width, height}; ratios at most 1, a position that is not a number
// counts as centred.
function visibleArea(contentX, contentY, contentWidth, contentHeight, viewWidth, viewHeight) {
    const wr = Math.min(viewWidth / contentWidth, 1)
    const hr = Math.min(viewHeight / contentHeight, 1)
    const widthRatio = finite(wr) ? wr : 1
    const heightRatio = finite(hr) ? hr : 1
    let x = contentX / contentWidth
    let y = contentY / contentHeight
    if (!finite(x))
        x = (1 - widthRatio) / 2
    if (!finite(y))
        y = (1 - heightRatio) / 2
    return { x: x, y: y, width: widthRatio, height: heightRatio }
}

// The visible fractions applied to the whole image's size.
function roi(area, w, h) {
    return { x: area.x * w, y: area.y * h, width: area.width * w, height: area.height * h }
}

// The axis-aligned box, in whole image pixels of a w x h image, of the
// visible window `area` (fractions of the crop window) placed in `crop`
// (fractions of the image) and turned back by `rotation` (radians) about the
// crop centre; kept inside the image with its size.
function boundingRect(crop, rotation, area, w, h) {
    if (!(w > 0) || !(h > 0))
        return { x: 0, y: 0, width: 0, height: 0 }
    const cx = (crop.x + crop.width / 2) * w
    const cy = (crop.y + crop.height / 2) * h
    const rx = (crop.x + area.x * crop.width) * w
    const ry = (crop.y + area.y * crop.height) * h
    const rw = area.width * crop.width * w
    const rh = area.height * crop.height * h
    const corners = [[rx, ry], [rx + rw, ry], [rx, ry + rh], [rx + rw, ry + rh]]
    const angle = finite(rotation) ? rotation : 0
    let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
    for (const p of corners) {
        const d = Math.hypot(p[0] - cx, p[1] - cy)
        const a = angle + Math.atan2(cy - p[1], p[0] - cx)
        const qx = cx + d * Math.cos(a)
        const qy = cy - d * Math.sin(a)
        minX = Math.min(minX, qx)
        maxX = Math.max(maxX, qx)
        minY = Math.min(minY, qy)
        maxY = Math.max(maxY, qy)
    }
    // Rounding noise of the turn must not add or drop a pixel.
    const noise = 1e-6
    let x = Math.floor(Math.max(minX, 0) + noise)
    let y = Math.floor(Math.max(minY, 0) + noise)
    const width = Math.ceil(Math.min(maxX - minX, w) - noise)
    const height = Math.ceil(Math.min(maxY - minY, h) - noise)
    if (x + width > w)
        x = w - width
    if (y + height > h)
        y = h - height
    return { x: x, y: y, width: width, height: height }
}

// The padded square around the Remove strokes' box (input pixels) of an
// image of w0 x h0; `paddingPct` the Remove filter's "padding" (12.5 when
// absent).
function inpaintBox(box, paddingPct, w0, h0) {
    let x = box.x, y = box.y, width = box.width, height = box.height
    if (width > height) {
        y -= (width - height) / 2
        height = width
    } else if (height > width) {
        x -= (height - width) / 2
        width = height
    }
    const pct = finite(paddingPct) ? paddingPct : 12.5
    let pad = width * pct / 100
    if (width + pad < 128)
        pad = 128 - width
    x -= Math.min(pad / 2, x)
    y -= Math.min(pad / 2, y)
    width = Math.min(width + pad, Math.abs(w0 - x))
    height = Math.min(height + pad, Math.abs(h0 - y))
    if (x + width > w0)
        width = w0 - x
    if (y + height > h0)
        height = h0 - y
    return { x: x, y: y, width: width, height: height }
}

// Whether a wheel event comes from a mouse wheel: a touchpad reports pixel
// deltas or a scroll phase, and pans instead of zooming.
function isMouseWheel(pixelDeltaX, pixelDeltaY, phase) {
    return pixelDeltaX === 0 && pixelDeltaY === 0 && phase === Qt.NoScrollPhase
}

// One wheel event added to the accumulator: {value, step}, step 1 for a
// zoom in, -1 for a zoom out, 0 for none; the accumulator restarts after a
// step.
function wheelStep(accumulated, delta) {
    const value = accumulated + delta
    if (value >= wheelNotch)
        return { value: 0, step: 1 }
    if (value <= -wheelNotch)
        return { value: 0, step: -1 }
    return { value: value, step: 0 }
}

// The zoom a wheel step asks for.
function wheelZoom(zoom, step, multiplier) {
    return zoom * (1 + step * multiplier)
}

// The zoom of a pinch: the start zoom times the gesture's scale, kept in
// [minZoom, maxZoom], to two decimals.
function pinchZoom(startZoom, scale, minZoom, maxZoom) {
    const z = Math.min(Math.max(startZoom * scale, minZoom), maxZoom)
    return Math.round(z * 100) / 100
}

// The zoom at which the cropped image fits `realSize`; while cropping the
// whole image fits upright and turned a quarter, without the output scale.
// 0 when any size is zero or not a number, so nothing NaN reaches a zoom.
function fitZoom(imageWidth, imageHeight, crop, realWidth, realHeight, dpr, scale, cropping) {
    const w = imageWidth * crop.width
    const h = imageHeight * crop.height
    let fit
    if (cropping)
        fit = Math.min(realWidth / w, realHeight / h, realWidth / h, realHeight / w) * dpr
    else
        fit = Math.min(realWidth / w, realHeight / h) * dpr / scale
    return finite(fit) && fit > 0 ? fit : 0
}

// The percentage text of a zoom row.
function percentText(value) {
    if (!finite(value))
        return "0%"
    return Math.round(Math.round(value * 100) / 100 * 100) + "%"
}

// The closed list's text.
function zoomText(zoom) {
    return (finite(zoom) ? Math.round(zoom * 100) : 0) + "%"
}

// The rows of the zoom list: {text, value, fit}; `fitText` makes the Fit
// row's text from its percentage. The Fit row comes before a step of equal
// value (V4's sort is not stable, so ties are broken by hand).
function zoomRows(fitScale, fitText) {
    const lowest = Math.min(1, fitScale)
    const rows = []
    rows.push({ text: fitText(percentText(fitScale)), value: finite(fitScale) && fitScale > 0 ? fitScale : 1,
                fit: true, order: 0 })
    let order = 1
    for (const step of zoomSteps) {
        if (!(step < lowest))
            rows.push({ text: percentText(step), value: step, fit: false, order: order })
        ++order
    }
    rows.sort((a, b) => a.value !== b.value ? a.value - b.value : a.order - b.order)
    return rows.map(r => ({ text: r.text, value: r.value, fit: r.fit }))
}

// A zoom kept between the first row's value and the largest zoom.
function clampZoom(zoom, rows) {
    const lowest = rows.length > 0 ? rows[0].value : zoomSteps[0]
    return Math.min(Math.max(zoom, lowest), zoomMax)
}

// The index of the first row whose value is exactly `value`, -1 for none.
function rowOfValue(rows, value) {
    for (let i = 0; i < rows.length; ++i) {
        if (rows[i].value === value)
            return i
    }
    return -1
}

// The zoom of the next larger or smaller row, or null at either end.
function nextZoom(rows, zoom) {
    for (const r of rows) {
        if (r.value > zoom)
            return r.value
    }
    return null
}

function previousZoom(rows, zoom) {
    for (let i = rows.length - 1; i >= 0; --i) {
        if (rows[i].value < zoom)
            return rows[i].value
    }
    return null
}

// The zoom after the output scale went from `prevScale` to `scale`, so that
// the same part of the image stays visible.
function rescaledZoom(zoom, prevScale, scale) {
    return zoom * prevScale / scale
}

// The divider's offset after a pointer move of dx: a move past the bound is
// dropped whole.
function dividerOffset(offset, dx, parentWidth, padding) {
    const bound = parentWidth / 2 - padding
    if (offset + dx < -bound || offset + dx > bound)
        return offset
    return offset + dx
}

// An offset beyond the bound after the view narrowed, brought back to it.
function clampDividerOffset(offset, parentWidth, padding) {
    const bound = Math.max(parentWidth / 2 - padding, 0)
    return Math.min(Math.max(offset, -bound), bound)
}

// One half of the side-by-side view.
function sideBySideHalf(width) {
    return Math.max(Math.floor(width / 2) - 1, 0)
}

// Whether rectangle a holds rectangle b (both defined).
function covers(a, b) {
    return !!a && !!b && a.x <= b.x && a.y <= b.y && a.x + a.width >= b.x + b.width
            && a.y + a.height >= b.y + b.height
}

// The start screen's dot grid drawn as one cell's picture repeated (the
// background shader's grid at its default spacing of 50): the picture for a
// canvas of this size, "tile-" with "o" or "e" for an odd or even width, then
// height (where the pixel centres fall in a cell depends on them, as the
// grid is measured from the canvas centre), and where its first copy starts,
// on a device pixel up to one cell before the canvas's top-left corner.
function dotTile(width, height, ratio) {
    const spacing = 50
    const r = finite(ratio) && ratio > 0 ? ratio : 1
    const w = finite(width) ? Math.max(0, Math.round(width)) : 0
    const h = finite(height) ? Math.max(0, Math.round(height)) : 0
    const start = size => Math.floor(size * r / 2) / r % spacing - spacing
    return { name: "tile-" + (w % 2 ? "o" : "e") + (h % 2 ? "o" : "e"), x: start(w), y: start(h) }
}
