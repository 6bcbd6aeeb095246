.pragma library

// Rules of the export dialog and its queue rows: writer attributes per
// output extension, output names and folders, the overwrite switch, the
// browsed-folder list, warnings, size estimates and keys.

const Format = { "Preserve": "preserve" }

// Statuses the rows show (the exporter writes them).
const Complete = "Complete"

const ForcedTiffWarning = "DNG output is only supported from RAW files.\nAny non-RAW files will be saved as TIFF instead."
const DngModelWarning = "Adjust Lighting and Balance Color enhancements will not save to DNG output correctly. Any RAW files using these enhancements will be saved as TIFF instead."
const OverwriteOnNote = "YES. When file location and extension are the same, your original files will be overwritten. This cannot be reversed."
const OverwriteOffNote = "NO. When file location and extension are the same, new filenames will add a number instead of overwriting your original."

const DefaultFolders = [{ "text": "Original folder", "value": "preserve" }, { "text": "Browse...", "value": "browse" }]
// Folders browsed to that the list keeps, newest first.
const MaxBrowsedFolders = 3

function isObject(value) {
    return value !== null && typeof value === "object"
}

// The format list: Preserve, JPEG, PNG, TIFF, HEIC, WEBP, DNG, with the
// short spellings of JPEG and TIFF when the settings ask for them.
function formatEntries(useJpg, useTif) {
    return [
        { "text": "Preserve input format", "value": "preserve" },
        useJpg ? { "text": "JPG", "value": "jpg" } : { "text": "JPEG", "value": "jpeg" },
        { "text": "PNG", "value": "png" },
        useTif ? { "text": "TIF", "value": "tif" } : { "text": "TIFF", "value": "tiff" },
        { "text": "HEIC", "value": "heic" },
        { "text": "WEBP", "value": "webp" },
        { "text": "DNG", "value": "dng" }
    ]
}

const PngBitDepths = [{ "text": "Preserve", "value": "0" }, { "text": "16-bit", "value": "16" },
                      { "text": "8-bit", "value": "8" }]
const TiffCompressions = [{ "text": "ZIP", "value": "zip" }, { "text": "LZW", "value": "lzw" },
                          { "text": "None", "value": "none" }]
const DngCompressions = [{ "text": "Disabled", "value": "0" }, { "text": "Enabled", "value": "1" }]

// TIFF bit depths offered under the shown compression: LZW writes 8 bits only.
function tiffBitDepths(compressionText) {
    if (compressionText === "LZW")
        return [{ "text": "8-bit", "value": "8" }]
    return PngBitDepths.slice()
}

// Index of the entry whose value is `value`, else the first.
function entryIndex(entries, value) {
    const list = entries || []
    for (let i = 0; i < list.length; ++i) {
        if (String(list[i].value) === String(value))
            return i
    }
    return 0
}

// The entry whose value is `value`, else the first: what a list set to
// `value` shows.
function entryOf(entries, value) {
    return (entries || [])[entryIndex(entries, value)]
}

function clamped(value, low, high) {
    return Math.min(high, Math.max(low, Number(value)))
}

// A writer option as its control starts from the stored settings (a slider
// holds its range, a list falls back to its first entry; the TIFF depths
// are those of the stored compression). `stored` holds the settings by
// option name.
function storedChoice(name, stored) {
    switch (name) {
    case "jpegQuality":
    case "heifCompression":
        return clamped(stored[name], 1, 100)
    case "pngCompression":
        return clamped(stored[name], 0, 9)
    case "pngBitDepth":
        return entryOf(PngBitDepths, stored[name]).value
    case "tiffCompression":
        return entryOf(TiffCompressions, stored[name]).value
    case "tiffBitDepth":
        return entryOf(tiffBitDepths(entryOf(TiffCompressions, stored.tiffCompression).text), stored[name]).value
    case "dngCompression":
        return entryOf(DngCompressions, stored[name]).value
    }
    return undefined
}

// Which option rows show under the format list's current text.
function optionRows(formatText, useAdobeDng) {
    return {
        "jpeg": formatText === "JPEG" || formatText === "JPG",
        "png": formatText === "PNG",
        "tiff": formatText === "TIFF" || formatText === "TIF",
        "heic": formatText === "HEIC",
        "dng": formatText === "DNG" && useAdobeDng === true
    }
}

// Writer attributes of an output extension. `format` is the chosen format
// value, `o` the option controls: jpegQuality, pngCompression, pngBitDepth,
// tiffCompression, tiffBitDepth, heifCompression, dngCompression.
function oiioOptions(extension, format, o) {
    const preserve = format === Format.Preserve
    switch (String(extension).toLowerCase()) {
    case "jpeg":
    case "jpg":
        return { "Compression": "jpeg:" + (preserve ? 95 : Math.round(o.jpegQuality)) }
    case "png":
        return { "png:compressionLevel": Math.round(o.pngCompression), "compression": "huffman",
                 "oiio:BitsPerSample": preserve ? 0 : parseInt(o.pngBitDepth, 10) }
    case "tiff":
    case "tif":
        return { "compression": String(o.tiffCompression), "oiio:BitsPerSample": parseInt(o.tiffBitDepth, 10),
                 "tiff:RowsPerStrip": 1, "tiff:zipquality": 4 }
    case "heic":
        return { "Compression": "heic:" + Math.round(o.heifCompression) }
    case "dng":
        return { "compressed": String(o.dngCompression) }
    default:
        return {}
    }
}

// The JPEG quality kept in the settings: low qualities are used once only.
function storedJpegQuality(quality) {
    return quality >= 50 ? quality : 95
}

// Two attribute maps are equal when they have the same keys and values.
function sameOptions(a, b) {
    const left = isObject(a) ? a : {}
    const right = isObject(b) ? b : {}
    const keys = Object.keys(left)
    if (keys.length !== Object.keys(right).length)
        return false
    return keys.every(key => Object.prototype.hasOwnProperty.call(right, key) && String(left[key]) === String(right[key]))
}

// Whether a size estimate still describes the row's output.
function acceptsEstimate(pluginMode, rowExtension, estimateExtension, estimateOptions, rowOptions) {
    if (String(rowExtension) !== String(estimateExtension))
        return false
    return pluginMode || sameOptions(estimateOptions, rowOptions)
}

// The Upscale factor of a controls map: the enabled "Enhance" filter's scale.
function upscaleFactor(controls) {
    const enhance = isObject(controls) ? controls["Enhance"] : null
    if (!isObject(enhance) || enhance.enabled !== true)
        return 1
    const params = isObject(enhance.params) ? enhance.params : {}
    const scale = Number(params.scale)
    return isFinite(scale) && scale > 0 ? scale : 1
}

// An estimate scaled to the upscaled output.
function scaledEstimate(size, controls) {
    const factor = upscaleFactor(controls)
    return size * factor * factor
}

// The output size in pixels: input size × crop × upscale factor; null when
// either side is not above 0.
function outputSize(width, height, cropRoi, controls) {
    const crop = isObject(cropRoi) ? cropRoi : {}
    const cw = crop.width === undefined ? 1 : Number(crop.width)
    const ch = crop.height === undefined ? 1 : Number(crop.height)
    const factor = upscaleFactor(controls)
    const w = Math.round(width * cw * factor)
    const h = Math.round(height * ch * factor)
    return w > 0 && h > 0 ? { "width": w, "height": h } : null
}

// Whether the image uses lighting or colour edits that DNG cannot keep.
function usesLightingOrColor(controls, pluginMode, dngSupported) {
    if (pluginMode && !dngSupported)
        return false
    const map = isObject(controls) ? controls : {}
    return ["White Balance Adjust", "Exposure Adjust"].some(name => isObject(map[name]) && map[name].enabled === true)
}

// A file name split into base name and extension (without the dot).
function splitName(fileName, extension) {
    const name = String(fileName)
    const ext = String(extension || "")
    if (ext === "" || !name.endsWith("." + ext))
        return ext === "" ? name : name.slice(0, Math.max(0, name.lastIndexOf(".")))
    return name.slice(0, name.length - ext.length - 1)
}

// Rich-text markup characters of a file name written as entities, so the
// name shows as it is in a rich-text label.
function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
}

// The output file name, shown and written. `n`: pluginMode, prefix,
// baseName, suffix, appendFilters, filterPart, extension, inputHasExtension.
// The shown name is rich text: the file name's own characters are escaped,
// the filter part (or its grey placeholder) is markup already.
function outputNames(n) {
    if (n.pluginMode) {
        const plain = n.baseName + (n.inputHasExtension ? "." + n.extension : "")
        return { "display": escapeHtml(plain), "plain": plain }
    }
    const filters = n.appendFilters ? n.filterPart : ""
    const stem = n.prefix + n.baseName + n.suffix
    return { "display": escapeHtml(stem) + filters + "." + escapeHtml(n.extension),
             "plain": stem + filters + "." + n.extension }
}

// The output folder: the input's own, or the chosen one.
function outputFolder(pluginMode, folderValue, originalFolder) {
    return pluginMode || folderValue === Format.Preserve ? originalFolder : folderValue
}

// The overwrite switch shows only while nothing changes the output name.
function overwriteSwitchShown(prefix, suffix, appendFilters) {
    return prefix === "" && suffix === "" && !appendFilters
}

function overwriteNote(allow) {
    return allow ? OverwriteOnNote : OverwriteOffNote
}

// The folder list after browsing to `folder`: it goes in front of the
// browsed folders, once; the oldest browsed folder beyond three is dropped.
function foldersAfterBrowse(list, folder) {
    const entries = (list && list.length ? Array.from(list) : DefaultFolders.slice())
        .filter(entry => entry.value !== folder)
    entries.unshift({ "text": folder, "value": folder })
    if (entries.length > MaxBrowsedFolders + 2)
        entries.splice(MaxBrowsedFolders, 1)
    return entries
}

// Where the folder chooser starts: the newest browsed folder, else the desktop.
function browseStart(list, desktop) {
    return list && list.length > 2 ? String(list[0].value) : desktop
}

// The warnings over all rows. Each row: originalExtension, exportExtension,
// raw, lightingOrColor. `formatText` is the format list's shown text.
function warnings(format, formatText, rows) {
    const list = rows || []
    const forcedTiff = format === "dng"
        && list.some(row => String(row.originalExtension).toLowerCase() !== "dng" && row.exportExtension === "tiff")
    const dngModel = list.some(row => (formatText === "DNG" || (format === Format.Preserve && row.raw))
                                      && row.lightingOrColor)
    return { "forcedTiff": forcedTiff, "dngModel": dngModel }
}

// The note under the format list; empty when it is not shown.
function rawNote(format, selectedHasRaw, dngModelWarning) {
    if (format !== Format.Preserve || !selectedHasRaw)
        return ""
    return "Your RAW files will be converted to 16-bit DNG" + (dngModelWarning ? " or TIFF" : "") + "."
}

// The queue count beside its title.
function queueCount(isExporting, exported, rows) {
    return isExporting ? "(" + exported + "/" + rows + ")" : "(" + rows + ")"
}

// What a key does: "pause", "hide", "save" or "".
// Statuses: Processing 0, NotStarted 1, Paused 2, Finished 3.
function keyAction(key, status) {
    if (key === Qt.Key_Escape)
        return status === 0 ? "pause" : "hide"
    if (key === Qt.Key_Return || key === Qt.Key_Enter) {
        if (status === 1)
            return "save"
        if (status === 3 || status === 2)
            return "hide"
    }
    return ""
}

// The open-image indexes to close on hiding, last first: the "Complete"
// rows, when closing is asked and either auto-close or a plug-in session
// is on.
function indexesToClose(statuses, close, autoClose, pluginMode) {
    if (!close || !(autoClose || pluginMode))
        return []
    const result = []
    for (let i = (statuses || []).length - 1; i >= 0; --i) {
        if (statuses[i] === Complete)
            result.push(i)
    }
    return result
}

// ---- Queue row ---------------------------------------------------------

function busy(status) {
    return status === "Processing" || status === "Exporting"
}

function statusText(status) {
    return busy(status) ? status + "..." : status
}

function isError(status) {
    return String(status).indexOf("Error") >= 0
}

// "~" marks an estimate until the file is written.
function sizeText(formatted, status) {
    return (status === Complete ? "" : "~") + formatted
}

function pixelSize(width, height) {
    return width + "x" + height
}

function revealShown(isExporting, status) {
    return isExporting && status === Complete
}

// The progress bar: only the row being processed follows the batch's
// progress; every other row holds 0, so that a step of the batch animates
// one bar, not one per row.
function barTarget(isExporting, status, progress) {
    if (!isExporting || status !== "Processing")
        return 0
    return clamped(Number(progress), 0, 100)
}

// How often at most the bar moves forward (ms): the engine reports every
// percent, and each forward step animates the bar for 200 ms, so following
// every report would have the window draw without pause.
const BarStepInterval = 500

// The value the bar shows now, given what it shows, where the batch is and
// whether a forward step was taken less than BarStepInterval ago: a bar
// never waits to go back (a new image starts at once), and goes forward at
// once unless it just did.
function barValue(shown, target, stepping) {
    if (target <= shown || !stepping)
        return target
    return shown
}

// The bar grows to a new width over BarGrowMs in steps BarFrameInterval
// apart (the rate of the rows' spinners), and shrinks at once: an animation
// of the scene would have the window drawn at the screen's rate.
const BarGrowMs = 200
const BarFrameInterval = 66

// The bar's width `elapsed` ms after it set out from `from` towards `to`.
function barWidth(from, to, elapsed) {
    if (to <= from)
        return to
    return from + (to - from) * Math.min(1, Math.max(0, elapsed) / BarGrowMs)
}
