// Rules of the numeric field: the shown text, what may be committed, the
// validator bounds, the unit rows and lengths between pixels, inches and
// centimetres. Numbers are read as the library's number fields read them:
// "." as the decimal point, no group separators, whatever the locale.
.pragma library
.import "qrc:/BrisaUI/BrisaUI/controls/ControlLogic.js" as ControlLogic

// The session model's resolution units (TImageSettings::ResolutionUnit).
const Pixels = 1
const Inches = 2
const Centimeters = 3

// The unit selector's rows; a row's index is its unit minus 1.
const unitRows = [
    { text: "PX", value: Pixels },
    { text: "IN", value: Inches },
    { text: "CM", value: Centimeters },
]

// Unit texts that turn the selector on instead of a unit text.
function isSelectorUnit(units) {
    return units === "PX" || units === "IN" || units === "CM"
}

// The leading decimal number of a text; NaN when it does not start with one.
function readNumber(text) {
    return ControlLogic.readNumber(text)
}

// The number the field shows: the magnitude of `value` rounded to `decimals`
// places.
function currentValue(value, decimals) {
    return ControlLogic.roundTo(Math.abs(value), decimals)
}

// Its text: the shortest decimal form, without trailing zeros or a sign.
function shownText(value, decimals) {
    return String(currentValue(value, decimals))
}

// A text that may be committed: its leading number lies in [minValue, maxValue].
function isValidText(text, minValue, maxValue) {
    const n = readNumber(text)
    return !isNaN(n) && minValue <= n && n <= maxValue
}

// Empty, or valid: the text does not deserve the error colour of a caller
// that colours its own border.
function isCustomAcceptable(text, minValue, maxValue) {
    return String(text) === "" || isValidText(text, minValue, maxValue)
}

// A group separator, which the validators' "C" locale tolerates but the
// number reading stops at ("5,000" would read as 5): such a change is refused.
function bringsGroupSeparator(text) {
    return String(text).indexOf(",") >= 0
}

// The integer validator's bounds: truncated toward zero.
function integerBound(limit) {
    return Math.trunc(limit)
}

// The decimal validator's top: a tenth of the last place above `maxValue`, so
// that `maxValue` itself stays acceptable despite rounding.
function realTop(maxValue, decimals) {
    return maxValue + Math.pow(10, -(decimals + 1))
}

// What a unit is worth in inches (pixels need the resolution, in pixels per inch).
function _inches(value, unit, resolution) {
    switch (unit) {
    case Pixels:
        return value / resolution
    case Inches:
        return value
    case Centimeters:
        return value / 2.54
    }
    return NaN
}

// A length in `fromUnit` expressed in `toUnit`; pixels are converted with
// `resolution` pixels per inch. NaN for an unknown unit or, where pixels are
// involved, a resolution that is not positive.
function convertLength(value, fromUnit, toUnit, resolution) {
    if (fromUnit === toUnit && (fromUnit === Pixels || fromUnit === Inches || fromUnit === Centimeters))
        return value
    const pixelsInvolved = fromUnit === Pixels || toUnit === Pixels
    if (pixelsInvolved && !(resolution > 0))
        return NaN
    const inches = _inches(value, fromUnit, resolution)
    switch (toUnit) {
    case Pixels:
        return inches * resolution
    case Inches:
        return inches
    case Centimeters:
        return inches * 2.54
    }
    return NaN
}
