// Writes qml/data/CropReference.js: expected crop geometry measured directly
// from the turned crop's corners and from ray and border intersections, for
// the crop rules' table tests. It shares no formula with the handles.
//
//   node tests/pictora/crop-reference.mjs > tests/pictora/qml/data/CropReference.js
//
// Pixel frame: x right, y down; a direction a points to (cos a, -sin a); an
// image turned by r clockwise on screen holds the crop turned by r the other
// way, so the crop's own x axis is the direction r.

// A fixed generator, so the table is the same on every run.
let seed = 12345
function random() {
    seed = (seed * 1103515245 + 12345) % 2147483648
    return seed / 2147483648
}

// The four corners, in pixels, of a crop with centre c and size s
// (fractions) turned by r in a W x H image.
function corners(c, s, r, W, H) {
    const ux = [Math.cos(r), -Math.sin(r)]
    const uy = [-Math.sin(r), -Math.cos(r)]
    const out = []
    for (const sx of [-1, 1]) {
        for (const sy of [-1, 1]) {
            const hw = sx * s.width * W / 2
            const hh = sy * s.height * H / 2
            out.push([c.x * W + hw * ux[0] + hh * uy[0], c.y * H + hw * ux[1] + hh * uy[1]])
        }
    }
    return out
}

function inside(points, W, H) {
    return points.every(([x, y]) => x >= -1e-9 && y >= -1e-9 && x <= W + 1e-9 && y <= H + 1e-9)
}

// The distance from p along direction a to the first border, by bisection
// on the point leaving the image.
function rayDistance(a, p, W, H) {
    const d = [Math.cos(a), -Math.sin(a)]
    let lo = 0
    let hi = W + H
    for (let i = 0; i < 200; ++i) {
        const mid = (lo + hi) / 2
        const x = p.x * W + d[0] * mid
        const y = p.y * H + d[1] * mid
        if (x >= 0 && y >= 0 && x <= W && y <= H)
            lo = mid
        else
            hi = mid
    }
    return lo
}

// The largest width (fraction) of the crop's ratio about its centre whose
// corners turned by r stay in the image, by bisection on the corners.
function largestWidth(crop, r, W, H) {
    const c = { x: crop.x + crop.width / 2, y: crop.y + crop.height / 2 }
    let lo = 0
    let hi = crop.width
    if (inside(corners(c, { width: hi, height: crop.height }, r, W, H), W, H))
        return hi
    for (let i = 0; i < 200; ++i) {
        const mid = (lo + hi) / 2
        if (inside(corners(c, { width: mid, height: mid * crop.height / crop.width }, r, W, H), W, H))
            lo = mid
        else
            hi = mid
    }
    return lo
}

const rays = []
for (let i = 0; i < 24; ++i) {
    const W = Math.round(200 + random() * 5800)
    const H = Math.round(200 + random() * 5800)
    const point = { x: 0.05 + random() * 0.9, y: 0.05 + random() * 0.9 }
    const angle = (random() - 0.5) * 6 * Math.PI
    rays.push({ W, H, point, angle, distance: rayDistance(angle, point, W, H) })
}

const rotations = []
for (let i = 0; i < 24; ++i) {
    const W = Math.round(200 + random() * 5800)
    const H = Math.round(200 + random() * 5800)
    const width = 0.1 + random() * 0.9
    const height = 0.1 + random() * 0.9
    const crop = { x: (1 - width) * random(), y: (1 - height) * random(), width, height }
    const r = (random() - 0.5) * 4 * Math.PI
    rotations.push({ W, H, crop, r, width: largestWidth(crop, r, W, H) })
}

const json = (v) => JSON.stringify(v, null, 0)
process.stdout.write(`// Written by tests/pictora/crop-reference.mjs; do not edit.
.pragma library

// Rays from a point at an angle and the measured distance to the border.
const rays = ${json(rays)}

// Crops turned by r and the measured largest width that keeps them inside.
const rotations = ${json(rotations)}

// The upright bounding box, in pixels, of the corners of a crop with centre
// c and size s (fractions) turned by r.
${corners.toString()}

function boundingBox(c, s, r, imageSize) {
    const points = corners(c, s, r, imageSize.width, imageSize.height)
    const xs = points.map(p => p[0])
    const ys = points.map(p => p[1])
    return { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys), bottom: Math.max(...ys) }
}

// The corners of a crop (fractions) turned by r, in pixels.
function cornerPoints(crop, r, imageSize) {
    return corners({ x: crop.x + crop.width / 2, y: crop.y + crop.height / 2 }, crop, r, imageSize.width,
                   imageSize.height)
}
`)
