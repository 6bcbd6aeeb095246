// Rules of the crop tool: the view's geometry, the handles' ray cast, update
// rule, rotation, pan and resize steps, and the crop card's ratios and lists.
// Crops are {x, y, width, height} in fractions of the full image, W by H px;
// a rotation is in radians, positive turning the image clockwise on screen.
// Directions count counter-clockwise on screen from the image's +x axis.
.pragma library

const ImageSide = { Right: 1, Top: 2, Left: 4, Bottom: 8 }
const CropMode = { AspectRatio: 0, Size: 1 }
const epsilon = Math.pow(2, -52)

// True for a full image size whose divisions are defined.
function hasImage(imageSize) {
    return !!imageSize && imageSize.width > 0 && imageSize.height > 0
            && isFinite(imageSize.width) && isFinite(imageSize.height)
}

function isFiniteRect(r) {
    return !!r && isFinite(r.x) && isFinite(r.y) && isFinite(r.width) && isFinite(r.height)
}

// Euclid by remainders on numbers as they are: gcd(0, b) = b, gcd(8.5, 11) = 0.5.
function gcd(a, b) {
    while (b) {
        const t = a % b
        a = b
        b = t
    }
    return a
}

function rect(x, y, width, height) {
    return { x: x, y: y, width: width, height: height }
}

function centerOf(r) {
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 }
}

// ---- The view -----------------------------------------------------------

// The view's zoom relative to the zoom at which the whole image fits.
function cropScale(zoom, viewWidth, viewHeight, imageSize, dpr) {
    return zoom / (Math.min(viewWidth / imageSize.width, viewHeight / imageSize.height) * dpr)
}

// The crop as drawn, centred, in fractions of the view's width and height.
function croppedRegion(viewWidth, viewHeight, imageSize, size, scale, padding) {
    const cA = viewWidth / viewHeight
    const iA = imageSize.width / imageSize.height
    let w0, h0
    if (cA < iA) {
        w0 = size.width * scale
        h0 = size.height * scale * cA / iA
    } else {
        w0 = size.width * scale * iA / cA
        h0 = size.height * scale
    }
    const c = 1 - 2 * padding
    return rect(padding + (1 - w0) / 2 * c, padding + (1 - h0) / 2 * c, w0 * c, h0 * c)
}

// The image item's top-left, in fractions of the view's width and height,
// that puts the crop centre `center` on the view centre.
function imageOffset(viewWidth, viewHeight, imageSize, center, scale, padding) {
    const cA = viewWidth / viewHeight
    const iA = imageSize.width / imageSize.height
    let ox, oy
    if (cA < iA) {
        ox = 0.5 - center.x
        oy = center.y * (1 - cA / iA) + 0.5 - center.y
    } else {
        ox = center.x * (1 - iA / cA) + 0.5 - center.x
        oy = 0.5 - center.y
    }
    const c = 1 - 2 * padding
    return { x: padding + (1 - (1 - 2 * ox) * scale) / 2 * c, y: padding + (1 - (1 - 2 * oy) * scale) / 2 * c }
}

// ---- Shared geometry of the handles ---------------------------------------

function mapPosition(value, margin) {
    return (value - margin) / (1 - 2 * margin)
}

// A position in the handle layer (viewWidth by viewHeight) to fractions of
// the fitted box of the whole image.
function mapToImage(point, viewWidth, viewHeight, imageSize, padding) {
    const cA = viewWidth / viewHeight
    const iA = imageSize.width / imageSize.height
    const c = 1 - 2 * padding
    const k = iA / cA
    if (cA < iA) {
        const m = (1 - c / k) / 2
        return { x: mapPosition(point.x / viewWidth, padding), y: mapPosition(point.y / viewHeight, m) }
    }
    const m = (1 - c * k) / 2
    return { x: mapPosition(point.x / viewWidth, m), y: mapPosition(point.y / viewHeight, padding) }
}

// Casts a ray from `point` (image fractions) at `angle`: the distance in
// pixels to the first image edge, the angle between the ray and that edge's
// outward normal, and the edge's side.
function findNearestEdge(angle, point, imageSize) {
    const twoPi = 2 * Math.PI
    const a = ((angle % twoPi) + twoPi) % twoPi
    const cosA = Math.cos(a)
    const sinA = Math.sin(a)
    let distance = Infinity
    let arc = 0
    let side = 0
    if (cosA < -epsilon) {
        arc = Math.abs(Math.PI - a)
        distance = point.x * imageSize.width / Math.cos(arc)
        side = ImageSide.Left
    } else if (cosA > epsilon) {
        arc = a > Math.PI ? twoPi - a : a
        distance = (1 - point.x) * imageSize.width / Math.cos(arc)
        side = ImageSide.Right
    }
    let vArc, vDistance, vSide = 0
    if (sinA < -epsilon) {
        vArc = Math.abs(3 * Math.PI / 2 - a)
        vDistance = (1 - point.y) * imageSize.height / Math.cos(vArc)
        vSide = ImageSide.Bottom
    } else if (sinA > epsilon) {
        vArc = Math.abs(Math.PI / 2 - a)
        vDistance = point.y * imageSize.height / Math.cos(vArc)
        vSide = ImageSide.Top
    }
    if (vSide && vDistance < distance) {
        distance = vDistance
        arc = vArc
        side = vSide
    }
    return { distance: distance, arc: arc, side: side }
}

function edgeDistance(angle, point, imageSize) {
    return findNearestEdge(angle, point, imageSize).distance
}

// The crop update rule: at least one pixel each way, the turned crop's
// bounding box moved back within the image, then the ratio report.
// Returns {center, size, ratio}; ratio is null when nothing is reported.
function updateCrop(r, rotation, imageSize, cropMode, aspectRatio) {
    const W = imageSize.width
    const H = imageSize.height
    const width = Math.max(r.width, 1 / W)
    const height = Math.max(r.height, 1 / H)
    const left = Math.min(r.x, 1 - 1 / W)
    const top = Math.min(r.y, 1 - 1 / H)
    const center = { x: left + width / 2, y: top + height / 2 }
    // Half extents of the turned crop's upright bounding box; at rotation 0
    // they are the crop's own half width and height.
    const c = Math.abs(Math.cos(rotation))
    const s = Math.abs(Math.sin(rotation))
    const halfX = (c * width * W + s * height * H) / 2 / W
    const halfY = (s * width * W + c * height * H) / 2 / H
    if (center.x - halfX < 0)
        center.x -= center.x - halfX
    else if (center.x + halfX > 1)
        center.x -= center.x + halfX - 1
    if (center.y - halfY < 0)
        center.y -= center.y - halfY
    else if (center.y + halfY > 1)
        center.y -= center.y + halfY - 1
    const size = { width: width, height: height }
    return { center: center, size: size, ratio: ratioReport(size, imageSize, cropMode, aspectRatio) }
}

// What the update rule reports of a crop's size, or null.
function ratioReport(size, imageSize, cropMode, aspectRatio) {
    let w = Math.max(1, Math.round(size.width * imageSize.width))
    let h = Math.max(1, Math.round(size.height * imageSize.height))
    const negate = aspectRatio.width < 0 && aspectRatio.height < 0
    if (cropMode === CropMode.Size)
        return negate ? { width: -w, height: -h } : { width: w, height: h }
    const q = aspectRatio.width / aspectRatio.height
    if (!(Math.abs(q * h - w) > 1))
        return null
    const g = gcd(h, w)
    w /= g
    h /= g
    return negate ? { width: -w, height: -h } : { width: w, height: h }
}

// ---- Rotation ---------------------------------------------------------------

// The rotation step: the reference crop about its centre, shrunk (never
// grown) until its four corners turned by `rotation` lie inside the image.
function rotationStep(prevCrop, rotation, imageSize) {
    const W = imageSize.width
    const H = imageSize.height
    const center = centerOf(prevCrop)
    if (!(prevCrop.width > 0 && prevCrop.height > 0))
        return { center: center, size: { width: prevCrop.width, height: prevCrop.height } }
    const odd = Math.atan2(prevCrop.height * H, prevCrop.width * W)
    const even = Math.atan2(prevCrop.width * W, prevCrop.height * H)
    const corners = [rotation + odd, rotation + Math.PI / 2 + even, rotation + Math.PI + odd,
                     rotation + 3 * Math.PI / 2 + even]
    let width = prevCrop.width * W
    for (const direction of corners)
        width = Math.min(width, 2 * Math.cos(odd) * edgeDistance(direction, center, imageSize))
    width /= W
    return { center: center, size: { width: width, height: width * prevCrop.height / prevCrop.width } }
}

// The pointer's angle about the view centre, in fit coordinates.
function pointerAngle(p) {
    return Math.atan2(p.y - 0.5, p.x - 0.5)
}

// The rotation cursor's name in the theme's icons for a point in fit
// coordinates; 0.5 itself counts as left or top.
function rotationCursor(p) {
    if (p.x > 0.5)
        return p.y > 0.5 ? "bottomRight" : "topRight"
    return p.y > 0.5 ? "bottomLeft" : "topLeft"
}

// ---- Pan ------------------------------------------------------------------

// The half width and height, in image fractions, of the upright bounding box
// of the reference crop turned by `rotation`.
function panLimits(prevCrop, rotation, imageSize) {
    const W = imageSize.width
    const H = imageSize.height
    const a = prevCrop.width * W / 2
    const b = prevCrop.height * H / 2
    const d = Math.sqrt(a * a + b * b)
    const oddRot = Math.atan2(prevCrop.height * H, prevCrop.width * W) - rotation
    const evenRot = Math.atan2(prevCrop.width * W, prevCrop.height * H) - rotation
    const cosR = Math.max(Math.abs(Math.cos(evenRot)), Math.abs(Math.sin(oddRot)))
    const sinR = Math.max(Math.abs(Math.sin(evenRot)), Math.abs(Math.cos(oddRot)))
    return { width: sinR * d / W, height: cosR * d / H }
}

// The reference crop moved against the pointer's way from `panStart` to
// `mousePoint` (fit coordinates), its bounding box held inside the image.
function panCrop(prevCrop, rotation, imageSize, panStart, mousePoint) {
    const iA = imageSize.width / imageSize.height
    const limits = panLimits(prevCrop, rotation, imageSize)
    const dx0 = panStart.x - mousePoint.x
    const dy0 = panStart.y - mousePoint.y
    const cosR = Math.cos(rotation)
    const sinR = Math.sin(rotation)
    const dx = cosR * dx0 + sinR * dy0 / iA
    const dy = cosR * dy0 - sinR * dx0 * iA
    let cx = dx + prevCrop.x + prevCrop.width / 2
    let cy = dy + prevCrop.y + prevCrop.height / 2
    cx = Math.max(limits.width, Math.min(1 - limits.width, cx))
    cy = Math.max(limits.height, Math.min(1 - limits.height, cy))
    return rect(cx - prevCrop.width / 2, cy - prevCrop.height / 2, prevCrop.width, prevCrop.height)
}

// ---- Resize ---------------------------------------------------------------

// The pixel ratio of a crop.
function pixelRatio(r, imageSize) {
    return r.width * imageSize.width / (r.height * imageSize.height)
}

// The reference crop's centre, side midpoints and corners (image fractions).
function anchors(prevCrop, rotation, imageSize) {
    const W = imageSize.width
    const H = imageSize.height
    const center = centerOf(prevCrop)
    const halfWidth = prevCrop.width * W / 2
    const halfHeight = prevCrop.height * H / 2
    const offset = (angle, half) => ({ x: Math.cos(angle) * half / W, y: Math.sin(angle) * half / H })
    const t = offset(rotation + Math.PI / 2, halfHeight)
    const b = offset(rotation + 3 * Math.PI / 2, halfHeight)
    const l = offset(rotation + Math.PI, halfWidth)
    const r = offset(rotation, halfWidth)
    const at = (...offsets) => ({ x: center.x + offsets.reduce((s, o) => s + o.x, 0),
                                  y: center.y - offsets.reduce((s, o) => s + o.y, 0) })
    return {
        center: center,
        top: at(t), bottom: at(b), left: at(l), right: at(r),
        topRight: at(t, r), topLeft: at(t, l), bottomLeft: at(b, l), bottomRight: at(b, r)
    }
}

// The point or side a resize keeps in place: {higherPoint, lowerPoint, lockedPoint}.
function findLockedPoint(side, alt, locked, points) {
    const horizontal = (side & (ImageSide.Left | ImageSide.Right)) !== 0
    const vertical = (side & (ImageSide.Top | ImageSide.Bottom)) !== 0
    let higher, lower
    if (alt) {
        if (locked || (horizontal && vertical)) {
            higher = lower = points.center
        } else if (horizontal) {
            higher = points.bottom
            lower = points.top
        } else {
            higher = points.right
            lower = points.left
        }
    } else if (horizontal && vertical) {
        const opposite = {}
        opposite[ImageSide.Top | ImageSide.Left] = points.bottomRight
        opposite[ImageSide.Bottom | ImageSide.Left] = points.topRight
        opposite[ImageSide.Top | ImageSide.Right] = points.bottomLeft
        opposite[ImageSide.Bottom | ImageSide.Right] = points.topLeft
        higher = lower = opposite[side]
    } else if (locked) {
        higher = lower = side === ImageSide.Left ? points.right : side === ImageSide.Right ? points.left
                       : side === ImageSide.Top ? points.bottom : points.top
    } else if (side === ImageSide.Left) {
        higher = points.bottomRight
        lower = points.topRight
    } else if (side === ImageSide.Right) {
        higher = points.bottomLeft
        lower = points.topLeft
    } else if (side === ImageSide.Top) {
        higher = points.bottomRight
        lower = points.bottomLeft
    } else {
        higher = points.topRight
        lower = points.topLeft
    }
    return { higherPoint: higher, lowerPoint: lower,
             lockedPoint: { x: (higher.x + lower.x) / 2, y: (higher.y + lower.y) / 2 } }
}

// Why a side value cannot be dragged, or "" when it can.
function sideError(side) {
    if ((side & ImageSide.Top) && (side & ImageSide.Bottom))
        return "Cannot drag both top and bottom sides"
    if ((side & ImageSide.Left) && (side & ImageSide.Right))
        return "Cannot drag both left and right sides"
    if (!(side & 15))
        return "Invalid value for sides being dragged - no sides selected"
    return ""
}

// One pointer move of a resize drag. `g` holds prevCrop, ratio (R, the
// reference pixel ratio), rotation, imageSize, scale, alt and locked.
// Returns the new crop rectangle, or null for a side value that cannot be
// dragged (see sideError).
function handleResizing(g, mousePoint, side) {
    if (sideError(side))
        return null
    const W = g.imageSize.width
    const H = g.imageSize.height
    const A = W / H
    const R = g.ratio
    const prev = g.prevCrop
    const rot = g.rotation
    const alt = g.alt
    const locked = g.locked
    const horizontal = (side & (ImageSide.Left | ImageSide.Right)) !== 0
    const vertical = (side & (ImageSide.Top | ImageSide.Bottom)) !== 0
    const corner = horizontal && vertical
    const points = anchors(prev, rot, g.imageSize)
    const lp = findLockedPoint(side, alt, locked, points)
    const D = (angle, p) => edgeDistance(angle, p, g.imageSize)

    const topAngle = rot + Math.PI / 2
    const bottomAngle = rot + 3 * Math.PI / 2
    const leftAngle = rot + Math.PI
    const rightAngle = rot
    const xMod = alt || horizontal ? 2 : 1
    const yMod = alt || vertical ? 2 : 1
    const odd = Math.atan2(prev.height * H * yMod, prev.width * W * xMod)
    const even = Math.atan2(prev.width * W * xMod, prev.height * H * yMod)
    const trAngle = rightAngle + odd
    const tlAngle = topAngle + even
    const blAngle = leftAngle + odd
    const brAngle = bottomAngle + even

    let horizMin = 0, horizMax = 0, vertMin = 0, vertMax = 0
    if (corner) {
        vertMin = D(topAngle, lp.higherPoint) / H
        vertMax = D(bottomAngle, lp.higherPoint) / H
        horizMin = D(leftAngle, lp.higherPoint) / W
        horizMax = D(rightAngle, lp.higherPoint) / W
    } else if (horizontal) {
        const dtc = locked ? Math.cos(odd) / W : 1 / W
        const higherDistance = locked ? D(topAngle, lp.higherPoint) / Math.sin(odd) : Infinity
        const lowerDistance = locked ? D(bottomAngle, lp.lowerPoint) / Math.sin(odd) : Infinity
        horizMin = dtc * Math.min(D(locked ? tlAngle : leftAngle, lp.higherPoint),
                                  D(locked ? blAngle : leftAngle, lp.lowerPoint), higherDistance, lowerDistance)
        horizMax = dtc * Math.min(D(locked ? trAngle : rightAngle, lp.higherPoint),
                                  D(locked ? brAngle : rightAngle, lp.lowerPoint), higherDistance, lowerDistance)
    } else {
        const dtc = locked ? Math.sin(odd) / H : 1 / H
        const higherDistance = locked ? D(rightAngle, lp.higherPoint) / Math.cos(odd) : Infinity
        const lowerDistance = locked ? D(leftAngle, lp.lowerPoint) / Math.cos(odd) : Infinity
        vertMin = dtc * Math.min(D(locked ? tlAngle : topAngle, lp.lowerPoint),
                                 D(locked ? trAngle : topAngle, lp.higherPoint), higherDistance, lowerDistance)
        vertMax = dtc * Math.min(D(locked ? blAngle : bottomAngle, lp.lowerPoint),
                                 D(locked ? brAngle : bottomAngle, lp.higherPoint), higherDistance, lowerDistance)
    }

    let relX = (mousePoint.x - 0.5) / g.scale
    let relY = (mousePoint.y - 0.5) / g.scale
    if (alt) {
        horizMin = horizMax = Math.min(horizMin, horizMax)
        vertMin = vertMax = Math.min(vertMin, vertMax)
    } else {
        relX *= 2
        relY *= 2
    }
    relX = Math.min(horizMax, Math.max(-horizMin, relX))
    relY = Math.min(vertMax, Math.max(-vertMin, relY))

    let width, height
    if (corner) {
        let relAngle, distance
        if (locked) {
            const t = relX > 0 ? 1 : -1
            const s = relY > 0 ? -1 : 1
            relAngle = Math.atan2(s / R, t)
            if (Math.abs(relX) * A / R > Math.abs(relY))
                distance = Math.abs(relY * H / Math.cos(relAngle) * R)
            else
                distance = Math.abs(relX * W / Math.sin(relAngle) / R)
        } else {
            relAngle = Math.atan2(-relY * H, relX * W)
            distance = Math.sqrt(relX * W * relX * W + relY * H * relY * H)
        }
        const rays = alt ? 4 : 1
        for (let i = 0; i < rays; ++i) {
            const angle = (i % 2 === 0 ? relAngle : Math.PI / 2 - relAngle) + rot + i * Math.PI / 2
            distance = Math.min(distance, D(angle, lp.lockedPoint))
        }
        relX = Math.cos(relAngle) * distance / W
        relY = -Math.sin(relAngle) * distance / H
        width = Math.abs(relX) * (alt ? 2 : 1)
        height = Math.abs(relY) * (alt ? 2 : 1)
    } else if (horizontal) {
        width = Math.abs(relX) * (alt ? 2 : 1)
        height = locked ? width * A / R : prev.height
    } else {
        height = Math.abs(relY) * (alt ? 2 : 1)
        width = locked ? height / A * R : prev.width
    }

    let center
    if (alt) {
        center = lp.lockedPoint
    } else {
        const c = Math.cos(rot) / 2
        const s = Math.sin(rot) / 2
        center = { x: lp.lockedPoint.x + c * relX + s / A * relY,
                   y: lp.lockedPoint.y - s * A * relX + c * relY }
    }
    return rect(center.x - width / 2, center.y - height / 2, width, height)
}

// The largest box of pixel ratio ratio.width : ratio.height inside the crop,
// about its centre; a ratio without a quotient leaves the crop as it is.
function fitCropRatio(cropRect, ratio, imageSize) {
    const A = imageSize.width / imageSize.height
    const a = ratio.width / ratio.height
    let width = cropRect.width
    let height = cropRect.height
    if (A * width / a > height)
        width = a * height / A
    else if (a * height / A > width)
        height = A * width / a
    const c = centerOf(cropRect)
    return rect(c.x - width / 2, c.y - height / 2, width, height)
}

// A crop of |ratio.width| by |ratio.height| pixels about the crop's centre.
function sizeCrop(cropRect, ratio, imageSize) {
    const W = imageSize.width
    const H = imageSize.height
    const leftDiff = ((Math.abs(ratio.width) - cropRect.width * W) / 2) / W
    const topDiff = ((Math.abs(ratio.height) - cropRect.height * H) / 2) / H
    return rect(cropRect.x - leftDiff, cropRect.y - topDiff, cropRect.width + 2 * leftDiff,
                cropRect.height + 2 * topDiff)
}

// The crop in the other orientation about its centre, shrunk until its
// corners turned by `rotation` lie inside the image.
function flipCrop(cropRect, rotation, imageSize) {
    const W = imageSize.width
    const H = imageSize.height
    const R = pixelRatio(cropRect, imageSize)
    const ratio = W / H > 1 ? 1 / R : R
    let width = cropRect.height * H * ratio
    const height = width * R
    const odd = Math.atan2(height, width)
    const even = Math.atan2(width, height)
    const center = centerOf(cropRect)
    for (const direction of [rotation + odd, rotation + Math.PI / 2 + even, rotation + Math.PI + odd,
                             rotation + 3 * Math.PI / 2 + even])
        width = Math.min(width, 2 * Math.cos(odd) * edgeDistance(direction, center, imageSize))
    width /= W
    const h = width * W * R / H
    return rect(center.x - width / 2, center.y - h / 2, width, h)
}

// ---- The crop card --------------------------------------------------------

const ratioPresets = [
    { label: "1 : 1", value: { width: 1, height: 1 }, secondary: "square" },
    { label: "4 : 5", value: { width: 4, height: 5 }, secondary: "(8 : 10)" },
    { label: "8.5 : 11", value: { width: 8.5, height: 11 }, secondary: "" },
    { label: "5 : 7", value: { width: 5, height: 7 }, secondary: "" },
    { label: "2 : 3", value: { width: 2, height: 3 }, secondary: "(4 : 6)" },
    { label: "4 : 3", value: { width: 4, height: 3 }, secondary: "" },
    { label: "16 : 9", value: { width: 16, height: 9 }, secondary: "" },
    { label: "16 : 10", value: { width: 16, height: 10 }, secondary: "" }
]

const sizeGroups = [
    { header: "Squares (1:1 Aspect Ratio)", entries: [
        [512, 512, "Web"], [1024, 1024, "Professional"], [2048, 2048, "High resolution"], [4096, 4096, "Archival"]] },
    { header: "Lanscape (3:2 Aspect Ratio)", entries: [
        [1200, 800, "Web"], [2400, 1600, "Professional"], [4800, 3200, "High resolution"], [6000, 4000, "Archival"]] },
    { header: "Widescreens (16:9 Aspect Ratio)", entries: [
        [1280, 720, "HD (720p)"], [1920, 1080, "Full HD (1080p)"], [2560, 1440, "Quad HD (1440p)"],
        [3840, 2160, "4K UHD"]] }
]

// The image's own ratio in lowest terms; (-1, -1) without an image.
function getOriginalRatio(imageSize) {
    if (imageSize.width < 0 && imageSize.height < 0)
        return { width: -1, height: -1 }
    const g = gcd(imageSize.width, imageSize.height)
    return { width: imageSize.width / g, height: imageSize.height / g }
}

// Entries of the selector: {text, value, secondary, section}; a section entry
// is a group's unselectable title.
function ratioEntries(originalRatio) {
    return [{ text: "Original", value: originalRatio, secondary: "" },
            { text: "Custom", value: "Custom", secondary: "" }]
            .concat(ratioPresets.map(p => ({ text: p.label, value: p.value, secondary: p.secondary })))
}

function sizeEntries(imageSize) {
    let list = [{ text: "Original", value: { width: imageSize.width, height: imageSize.height }, secondary: "" },
                { text: "Custom", value: "Custom", secondary: "" }]
    for (const group of sizeGroups) {
        for (let i = 0; i < group.entries.length; ++i) {
            const [w, h, secondary] = group.entries[i]
            if (w > imageSize.width || h > imageSize.height)
                break
            if (i === 0)
                list.push({ text: group.header, section: true })
            list.push({ text: w + " x " + h, value: { width: w, height: h }, secondary: secondary })
        }
    }
    return list
}

function sameSize(a, b) {
    return typeof a === "object" && typeof b === "object" && !!a && !!b
            && a.width === b.width && a.height === b.height
}

// The index the selector shows for a ratio: "Original" for 0 by 0, else the
// first equal entry, else the first equal with the sides swapped, else "Custom".
function selectedIndex(entries, ratio) {
    if (ratio.width === 0 && ratio.height === 0)
        return 0
    const swapped = { width: ratio.height, height: ratio.width }
    let i = entries.findIndex(e => !e.section && sameSize(e.value, ratio))
    if (i < 0)
        i = entries.findIndex(e => !e.section && sameSize(e.value, swapped))
    return i < 0 ? entries.findIndex(e => e.value === "Custom") : i
}

// The pending ratio with a 0 component replaced by the image's own.
function effectiveRatio(pending, originalRatio) {
    return { width: pending.width === 0 ? originalRatio.width : pending.width,
             height: pending.height === 0 ? originalRatio.height : pending.height }
}

function isLocked(ratio) {
    return ratio.width >= 0 && ratio.height >= 0
}

function locked(ratio) {
    return { width: Math.abs(ratio.width), height: Math.abs(ratio.height) }
}

function unlocked(ratio) {
    return { width: -Math.abs(ratio.width), height: -Math.abs(ratio.height) }
}

// A typed width or height: kept unlocked when the ratio is.
function typedRatio(width, height, wasLocked) {
    return wasLocked ? { width: width, height: height } : unlocked({ width: width, height: height })
}

// Reduced for the fields: at most a two-digit width over a height with two
// decimals.
function simplifyWidthHeight(width, height) {
    let g = gcd(width, height)
    let w = width / g
    let h = height / g
    while (w > 99) {
        g *= 10
        w = width / g
        h = height / g
    }
    return { width: Math.round(w), height: Math.round(h * 100) / 100 }
}

// The angle field's value for a rotation: degrees in one turn, the remainder
// keeping the sign of the dividend.
function rotationDegrees(rotation) {
    return (rotation * 180 / Math.PI + 360) % 360
}

function sameRect(a, b) {
    return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height
}

// Whether Apply has something to store.
function isModified(pendingRect, pendingRotation, effective, previousRect, previousRotation, previousRatio) {
    return !sameRect(pendingRect, previousRect) || pendingRotation !== previousRotation
            || (!sameSize(effective, previousRatio) && !(previousRatio.width === 0 && previousRatio.height === 0))
}

// The stretch warning: in the automation host, a ratio other than the image's.
function stretchWarning(trackingId, effective, imageSize) {
    return trackingId === "Adobe Photoshop Automate"
            && effective.width / effective.height !== imageSize.width / imageSize.height
}
