.pragma library

// Where a single-colour icon's pixels come from: the tinted-icon images of
// the module's image provider ("image://icons/<path>?color=<aarrggbb>&fit=...")
// for a drawing among the application's resources, the drawing itself when
// the colour is fully transparent (its own colours stay) or when it is no
// resource (the provider reads nothing else).

// "qrc:/a/b.svg" → "a/b.svg"; "" for anything that is no resource address.
function resourcePath(source) {
    const text = String(source ?? "")
    const match = /^qrc:\/+([^?#]+)$/.exec(text)
    if (!match)
        return ""
    const parts = match[1].split("/")
    return parts.indexOf("..") >= 0 || parts.indexOf(".") >= 0 ? "" : match[1]
}

function hex2(value) {
    const n = Math.max(0, Math.min(255, Math.round(value * 255)))
    return (n < 16 ? "0" : "") + n.toString(16)
}

// A colour's "aarrggbb" digits.
function colorDigits(color) {
    return hex2(color.a) + hex2(color.r) + hex2(color.g) + hex2(color.b)
}

// The fill modes of Image: 0 Stretch, 1 PreserveAspectFit, 2 PreserveAspectCrop.
function fitWord(fillMode) {
    return fillMode === 0 ? "ignore" : (fillMode === 2 ? "crop" : "keep")
}

// The address the icon's image loads. `color` is a QML color (r, g, b, a in
// 0..1); `prefix` the provider's address, "image://icons/".
function iconSource(source, color, fillMode, prefix) {
    const text = String(source ?? "")
    if (text === "" || !color || color.a === 0)
        return text
    const path = resourcePath(text)
    if (path === "")
        return text
    return prefix + path + "?color=" + colorDigits(color) + "&fit=" + fitWord(fillMode)
}
