.pragma library

// Geometry of the circular progress arc.

// Clockwise sweep in degrees from twelve o'clock: `value` counts from zero,
// a full circle is the length of the range. An empty range draws nothing.
function sweepAngle(value, minValue, maxValue) {
    const range = maxValue - minValue
    if (range === 0 || !isFinite(range) || !isFinite(value))
        return 0
    return 360 * value / range
}
