// Rules of the colour picker: the hexadecimal entry and the opacity in percent.
.pragma library

// Six upper-case hexadecimal digits of a colour, without "#" (the colour's
// alpha is not part of them).
function hexDigits(color) {
    const channel = v => {
        const byte = Math.round(Math.min(Math.max(v, 0), 1) * 255)
        return (byte < 16 ? "0" : "") + byte.toString(16).toUpperCase()
    }
    return channel(color.r) + channel(color.g) + channel(color.b)
}

// A complete entry: an optional leading "#" and exactly six hexadecimal digits.
function isCompleteHex(text) {
    return /^#?[0-9A-Fa-f]{6}$/.test(String(text))
}

// The colour text of a complete entry: "#" and the six digits in upper case;
// the empty string for an incomplete one.
function colorText(text) {
    const s = String(text)
    if (!isCompleteHex(s))
        return ""
    return "#" + (s.startsWith("#") ? s.substring(1) : s).toUpperCase()
}

// The percentage shown for an opacity: whole, halves rounded up.
function percent(alpha) {
    return Math.round(alpha * 100)
}

// The opacity of a committed percentage text: its integer part over 100.
function alphaOfText(text) {
    return Math.trunc(Number(text)) / 100
}

// One step of the Up and Down keys, kept within [0, 1].
function stepAlpha(alpha, up) {
    return up ? Math.min(1, alpha + 0.01) : Math.max(0, alpha - 0.01)
}
