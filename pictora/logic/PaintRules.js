// Rules of painting on the preview and of its small views: where a finished
// stroke goes, the mask overlay's inputs and the brush cursor, generative
// preview boxes (size, previewer, progress, status row), the navigator's
// geometry, face boxes and dots, the faces the layers mark, and where the
// status pill and the "Original" badge sit.
.pragma library

// Edit modes (RightPanel.EditMode) in which the brush cursor is drawn.
const EditMode = { None: 0, Crop: 1, Subject: 2, Faces: 3, Text: 4, Inpaint: 5, SuperFocus: 6,
                   SuperFocusSelection: 7, DustRemoval: 8, GanRemoval: 9 }
const brushModes = [EditMode.Subject, EditMode.Text, EditMode.Inpaint, EditMode.SuperFocusSelection,
                    EditMode.DustRemoval, EditMode.GanRemoval]

function finite(v) {
    return typeof v === "number" && isFinite(v)
}

// `v`, or an empty list when it is null or undefined (a list handed on
// through a binding of its own, which keeps nested lists intact).
function listOrEmpty(v) {
    return v ?? []
}

// ---- strokes ---------------------------------------------------------------

// The list a finished stroke goes to: "inpaint", "dust", "heal" or "subject"
// (the current filter's subject strokes); the first mode shown wins.
function strokeTarget(showInpaintMask, showDustMask, showHealMask) {
    if (showInpaintMask)
        return "inpaint"
    if (showDustMask)
        return "dust"
    if (showHealMask)
        return "heal"
    return "subject"
}

// A copy of `list` (empty when it is not a list) with `stroke` appended.
function appended(list, stroke) {
    const out = Array.isArray(list) ? list.slice() : (list && typeof list.length === "number"
                                                      ? Array.prototype.slice.call(list) : [])
    out.push(stroke)
    return out
}

function inverted(mode) {
    const m = String(mode ?? "")
    if (m.indexOf("add") >= 0)
        return m.replace("add", "sub")
    return m.replace("sub", "add")
}

// ---- overlay and cursor ----------------------------------------------------

// The overlay's mode: Alt inverts the brush only before a stroke begins.
function overlayMode(mode, altHeld, brushing) {
    return altHeld && !brushing ? inverted(mode) : String(mode ?? "")
}

function isRegular(mode) {
    const m = String(mode ?? "")
    return m.indexOf("basic") >= 0 && m.indexOf("select") < 0
}

function overlayBrushSize(mode, basicBrushSize, brushSize, toggleMaskOverlay, panKeyHeld) {
    if (toggleMaskOverlay || panKeyHeld)
        return 0
    if (String(mode ?? "").indexOf("basic") >= 0)
        return basicBrushSize < 1 ? 0 : basicBrushSize
    return brushSize
}

// The overlay shows while the key differs from the mask mode: a mask mode
// shows it and the held key hides it; elsewhere the key shows it.
function overlayVisible(toggleMaskOverlay, showMask) {
    return !!toggleMaskOverlay !== !!showMask
}

function validPoint(p) {
    return !!p && finite(p.x) && finite(p.y) && p.x !== -1 && p.y !== -1
}

// The pointer for the Regular-brush outline, or none (Infinity, Infinity).
function overlayHovered(hovered, showMask, mode, busyGenerating) {
    const basic = String(mode ?? "").indexOf("basic") >= 0
    if (showMask && validPoint(hovered) && basic && !busyGenerating)
        return { x: hovered.x, y: hovered.y }
    return { x: Infinity, y: Infinity }
}

// The super-pixel outlined under the pointer, or -1.
function overlayHoveredIndex(index, hovered, showMask, mode, busyGenerating) {
    const basic = String(mode ?? "").indexOf("basic") >= 0
    return showMask && validPoint(hovered) && !basic && !busyGenerating ? index : -1
}

// The overlay's mask textures: the input's with the selection model's mask.
function overlayTextures(maskTextures, subjectModel, uid, blank) {
    const t = Object.assign({}, maskTextures ?? {})
    const hashes = t.maskHashes ?? {}
    const brush = t.brushTextures ?? {}
    const id = hashes[subjectModel] ?? ""
    t.maskid = id
    t.mask = id !== "" && brush[id] !== undefined ? brush[id] : blank
    if (uid !== undefined)
        t.uid = uid
    t.brushTextures = t.brushTextures
    return t
}

// o: {editMode, textRecovery, interactive, panKeyHeld, toggleMaskOverlay,
// busyGenerating, samProcessing, hovered, previewBrushSize}
function cursorVisible(o) {
    if (brushModes.indexOf(o.editMode) < 0)
        return false
    if (!o.textRecovery && (o.interactive || o.panKeyHeld || o.toggleMaskOverlay || o.busyGenerating
                            || o.samProcessing))
        return false
    return validPoint(o.hovered) || !!o.previewBrushSize
}

// The cursor's width in logical pixels; `radius` in input pixels.
function cursorSize(mode, radius, zoom, scale, dpr) {
    if (!isRegular(mode))
        return 50
    const d = 2 * radius + 1
    const w = d * zoom * scale / (dpr > 0 ? dpr : 1)
    return Math.max(2, finite(w) ? w : 2)
}

function cursorAdding(mode, altHeld, brushing) {
    return overlayMode(mode, altHeld, brushing).indexOf("add") >= 0
}

// ---- generative preview boxes ----------------------------------------------

function canSuperFocusPreview(isMac, isAppleProcessor, deviceId, processors) {
    return !isMac || !!isAppleProcessor || deviceId === -1 || (!!processors && processors.length === 2)
}

// The square's side in input pixels.
function previewSize(generativePreviewSize, downscaling) {
    return finite(downscaling) && downscaling !== 0 ? generativePreviewSize / downscaling : generativePreviewSize
}

// The image (w by h at scale s) leaves room for the square and the status row.
function previewFits(w, h, s, size) {
    const k = s > 0 ? s : 1
    return w / k >= size && h / k - 96 >= size
}

// The square's centre, clamped so that it stays on the image.
function previewerCenter(px, py, w, h, currentScale, size) {
    const s = currentScale > 0 ? currentScale : 1
    const clamp = (v, lo, hi) => Math.max(lo, Math.min(hi, v))
    return { x: clamp(px, size / 2, w / s - size / 2), y: clamp(py, size / 2, h / s - size / 2) }
}

// The last box's progress from the engine's finished step.
function generativeProgress(finishedFilter, progress, filterOrder) {
    const f = String(finishedFilter ?? "")
    const p = finite(progress) ? progress : 0
    const upscaling = (filterOrder ?? []).indexOf("Enhance") >= 0
    if (f.endsWith("-Vozid Udizi"))
        return upscaling ? 0.9 * p : p
    const m = /.*-([^-]*)-[^-]*$/.exec(f)
    if (m && m[1] === "Enhance")
        return 0.9 + p / 10
    return 0
}

// The status row under the bar: shown only when wider than 100; the label
// shows when it fits beside a 100-wide Cancel button.
function statusRow(rowWidth, labelWidth) {
    const minButton = 100
    const fits = 16 + labelWidth + minButton < rowWidth
    return { shown: rowWidth > 100, showLabel: fits, buttonWidth: fits ? minButton : rowWidth }
}

// Bar and row go above a box whose centre lies in the content's lower half.
function barsAbove(boxY, boxHeight, contentHeight) {
    return boxY + boxHeight / 2 > contentHeight / 2
}

// Keys of `textures` still named by a box of `previews`.
function keptTextures(textures, previews) {
    const uids = (previews ?? []).map(p => p.uid)
    const out = {}
    for (const k in textures ?? {})
        if (uids.indexOf(k) >= 0)
            out[k] = textures[k]
    return out
}

// ---- navigator -------------------------------------------------------------

// The thumbnail's size: the crop's shape fitted into maxWidth by maxHeight.
function navSize(size, cropRect, maxWidth, maxHeight) {
    const dw = size.width * cropRect.width
    const dh = size.height * cropRect.height
    if (!(dw > 0) || !(dh > 0))
        return { width: 0, height: 0 }
    if (dw / maxWidth > dh / maxHeight)
        return { width: maxWidth, height: maxWidth * dh / dw }
    return { width: maxHeight * dw / dh, height: maxHeight }
}

function navFillRect(size, cropRect, maxWidth, maxHeight) {
    const dw = size.width * cropRect.width
    const dh = size.height * cropRect.height
    if (!(dw > 0) || !(dh > 0))
        return { x: 0, y: 0, width: 0, height: 0 }
    const r = dh / dw
    const maxR = maxHeight / maxWidth
    if (r === maxR)
        return { x: 0, y: 0, width: maxWidth, height: maxHeight }
    if (r > maxR)
        return { x: 0, y: 0, width: maxHeight / r, height: maxHeight }
    return { x: 0, y: 0, width: maxWidth, height: maxWidth * r }
}

// The visible region (input pixels) placed in the thumbnail's fill rectangle.
function navRoi(roi, size, fill) {
    if (!(size.width > 0) || !(size.height > 0))
        return { x: 0, y: 0, width: 0, height: 0 }
    return { x: roi.x / size.width * fill.width + fill.x, y: roi.y / size.height * fill.height + fill.y,
             width: roi.width / size.width * fill.width, height: roi.height / size.height * fill.height }
}

// The pan rectangle: at least 8 by 8, kept inside the navigator.
function panRect(r, width, height) {
    const w = Math.min(Math.max(8, r.width), width)
    const h = Math.min(Math.max(8, r.height), height)
    return { x: Math.min(r.x, width - w), y: Math.min(r.y, height - h), width: w, height: h }
}

// The input layer's top-left that centres the view under the pointer.
function navPanTarget(mouseX, mouseY, r, fill, contentWidth, contentHeight) {
    const wf = fill.width > 0 ? contentWidth / fill.width : 0
    const hf = fill.height > 0 ? contentHeight / fill.height : 0
    return { x: (mouseX - r.width / 2) * wf, y: (mouseY - r.height / 2) * hf }
}

// ---- faces -----------------------------------------------------------------

function faceIsDot(landmark, small, roi) {
    if (!small)
        return false
    return Math.min((landmark[2] - landmark[0]) / roi.width, (landmark[3] - landmark[1]) / roi.height) < 0.05
}

// A box in the surface's logical pixels with its outline width.
function faceBox(landmark, dpr, zoom) {
    const k = dpr > 0 ? dpr : 1
    const line = Math.max(1, 4 / Math.sqrt(zoom > 0 ? zoom : 1))
    return { x: landmark[0] / k, y: landmark[1] / k,
             width: Math.max(1, (landmark[2] - landmark[0] + 1) / k),
             height: Math.max(1, (landmark[3] - landmark[1] + 1) / k), border: line, radius: line }
}

function faceDot(landmark, dpr, currentZoom, currentScale) {
    const k = dpr > 0 ? dpr : 1
    const d = Math.max(1, 8 / currentZoom / currentScale / k)
    return { x: (landmark[0] + landmark[2]) / 2 / k - d / 2, y: (landmark[1] + landmark[3]) / 2 / k - d / 2,
             width: d, height: d }
}

function faceOpacity(confidence, threshold, selected, hovered) {
    if (confidence > threshold || selected)
        return 1
    return hovered ? 0.5 : 0.25
}

function faceSizes(landmarks, dpr) {
    const k = dpr > 0 ? dpr : 1
    return (landmarks ?? []).map(l => Math.max(1, (l[2] - l[0] + 1) / k) * Math.max(1, (l[3] - l[1] + 1) / k))
}

function selectedFacesOf(controls, name) {
    const entry = controls ? controls[name] : undefined
    const params = entry ? entry.params : undefined
    const faces = params ? params.selectedFaces : undefined
    return faces ? Array.prototype.slice.call(faces) : []
}

// The faces the layers mark.
function selectedFaces(facesMode, showFaces, controls, currentCategory, filterOrder) {
    if (facesMode)
        return selectedFacesOf(controls, currentCategory)
    if (showFaces === null || showFaces === undefined)
        return []
    if (showFaces === "All") {
        let out = []
        for (const name of filterOrder ?? []) {
            const entry = controls ? controls[name] : undefined
            if (entry && entry.category === "Face Recovery")
                out = out.concat(selectedFacesOf(controls, name))
        }
        return out
    }
    return selectedFacesOf(controls, showFaces)
}

// A right click on an image layer asks for the menu only while neither a
// mask nor faces are shown.
function rightClickOpensMenu(showMask, showFaces) {
    return !showMask && (showFaces === null || showFaces === undefined)
}

// ---- pill and badge (view modes: 0 single, 1 side by side, 2 split) --------

function pillX(cropping, viewMode, viewWidth, pillWidth) {
    if (cropping)
        return 10
    if (viewMode === 1)
        return viewWidth / 2 + 10
    if (viewMode === 2)
        return viewWidth - pillWidth - 10
    return 10
}

function badgeShown(cropping, viewMode) {
    return !cropping && (viewMode === 1 || viewMode === 2)
}
