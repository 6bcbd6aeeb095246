.pragma library

// When the window sends a preview region to the engine, the whole-image
// region, and the installer check.

// What procCurrentRoi does, in this order of tests:
//   {"action": "ignore" | "full" | "skip" | "process", "reason": log text}.
// `state` holds: isLoading, autoPilotRunning, isExporting, longRenderActive,
// currentImage, changesCount, roi (the preview's region), currentProc
// ({uid, changesCount, roi} of the last request), procResult (the engine's
// result map), fromSuperFocusPreview, generatingPreview, removingObject,
// sliding (the subtitle bar slides in, so the view is still being laid out:
// the end of the slide asks for the region).
// `covers(a, b)` is true when rectangle a contains rectangle b.
// Whether a region has an area inside an image of `size` (any image when
// the size is not known yet): a region left from another image or from a
// view not laid out yet asks for nothing.
function meetsImage(roi, size) {
    if (!roi || ![roi.x, roi.y, roi.width, roi.height].every(Number.isFinite) || roi.width <= 0 || roi.height <= 0)
        return false
    if (!size || !(size.width > 0) || !(size.height > 0))
        return true
    return roi.x < size.width && roi.y < size.height && roi.x + roi.width > 0 && roi.y + roi.height > 0
}

function procRoiDecision(state, covers) {
    if (state.isLoading)
        return { "action": "ignore", "reason": "[PROC] Ignoring proc call while running loading image" }
    if (state.autoPilotRunning)
        return { "action": "ignore", "reason": "[PROC] Ignoring proc call while running AP" }
    if (state.isExporting)
        return { "action": "ignore", "reason": "[PROC] Ignoring proc call while exporting" }
    if (state.longRenderActive)
        return { "action": "full", "reason": "[PROC] StandardMax currently processing, using full image instead of ROI" }
    if (state.sliding)
        return { "action": "ignore", "reason": "[PROC] Ignoring proc call while the subtitle bar slides" }

    const roi = state.roi
    if (!meetsImage(roi, state.imageSize))
        return { "action": "ignore", "reason": "[PROC] Ignoring proc call without a region of the image" }
    const proc = state.currentProc || {}
    if (!state.fromSuperFocusPreview && proc.roi && proc.uid === state.currentImage
            && proc.changesCount === state.changesCount && covers(proc.roi, roi)
            && roi.width > proc.roi.width / 2)
        return { "action": "skip", "reason": "Skipping proc due to current proc already covering new roi" }

    const result = state.procResult || {}
    if (result.requestUid !== undefined && result.requestUid !== 0 && result.filepath === state.currentImage
            && result.requestRoi && covers(result.requestRoi, roi) && result.changesCount === state.changesCount)
        return { "action": "skip", "reason": "Skipping proc due to previous proc already covering new roi" }

    if (state.generatingPreview)
        return { "action": "skip", "reason": "Skipping proc due to generative preview currently in progress" }
    if (state.removingObject)
        return { "action": "skip", "reason": "Skipping proc due to removing object in progress" }
    return { "action": "process", "reason": "[PROC] Starting proc" }
}

// The crop (units of the image size) in pixels of a W x H image.
function cropInPixels(crop, width, height) {
    return { "x": crop.x * width, "y": crop.y * height, "width": crop.width * width, "height": crop.height * height }
}

// The bounding rectangle of the turned crop kept inside the W x H image:
// moved in from the left and top, cut to the image's size, then moved back
// from the right and bottom.
function containedBounds(bounds, width, height) {
    const r = { "x": Math.max(bounds.x, 0), "y": Math.max(bounds.y, 0),
                "width": Math.min(bounds.width, width), "height": Math.min(bounds.height, height) }
    if (r.x + r.width > width)
        r.x = width - r.width
    if (r.y + r.height > height)
        r.y = height - r.height
    return r
}

// An installer's SHA-256 as the update check compares it: 64 hexadecimal
// digits in either case; anything else never matches.
function isSha256(text) {
    return typeof text === "string" && /^[0-9a-fA-F]{64}$/.test(text)
}

function hashesMatch(expected, computed) {
    const a = expected === undefined || expected === null ? "" : String(expected)
    const b = computed === undefined || computed === null ? "" : String(computed)
    return isSha256(a) && isSha256(b) && a.toLowerCase() === b.toLowerCase()
}
