.pragma library
.import "FilterControlRules.js" as FilterControlRules
.import "PanelCards.js" as PanelCards

// Rules of the long-render dialogs (Dudiradi ZER, Brisa, dust & scratch and
// Vozid udizi) and their shared frame: the step names the engine reports,
// the remaining-time estimate, the status line, the progress bar, the cloud
// time text, where a render may run, and the writes of a commit, a stop and
// a dismissal as lists of steps that the dialogs carry out in order.
//
// A step is one of
//   { key, value }        controlState.setParam(filterName, key, value)
//   { model }             controlState.setModel(filterName, model)
//   { restore: map }      controlState.setParams(filterName, map)
//   { action: name }      "resetModel", "expand", "toggleExpansion",
//                         "removeFilter", "close"

// ---- Step names ---------------------------------------------------------------------

// The last dash-separated part of a step name with at least two dashes;
// "" for any other.
function lastPart(step) {
    const match = /.*-[^-]*-([^-]*)$/.exec(String(step ?? ""))
    return match ? match[1] : ""
}

function isCloudStep(step) {
    return lastPart(step) === "Cloud"
}

function endsWithAny(step, endings) {
    const text = String(step ?? "")
    return Array.from(endings || []).some(ending => ending !== "" && text.endsWith(ending))
}

// ---- Remaining time -----------------------------------------------------------------

// The estimate of a dialog that has just opened.
function freshEstimate() {
    return {
        startTime: 0,
        startProgress: 0,
        estimatedTimeRemaining: -1,
        calculatingEta: true,
        upscaling: false
    }
}

// The estimate after a progress change at `now` (milliseconds). `dialog`
// holds the endings of the dialog's own render (`localEnding`,
// `cloudEndings`) and `holdsBelowReference` for a dialog whose render may
// restart its progress under the same step and holds its estimate then.
// A plain dialog takes a new reference point when the progress falls below
// the old one, and keeps its text while no time has passed since it.
function nextEstimate(state, progress, status, step, now, dialog) {
    const next = Object.assign({}, state)
    const cloud = endsWithAny(step, dialog.cloudEndings)
    const own = cloud || endsWithAny(step, [dialog.localEnding])
    if (!own || (cloud && (status === "Uploading" || status === "Pending"))) {
        next.calculatingEta = false
        next.startTime = 0
        if (dialog.holdsBelowReference)
            next.upscaling = false
        return next
    }
    if (next.startTime === 0) {
        next.startTime = now
        next.startProgress = progress
        next.calculatingEta = true
        return next
    }
    if (dialog.holdsBelowReference) {
        if (progress < next.startProgress || next.upscaling) {
            next.upscaling = true
            return next
        }
    } else if (progress < next.startProgress) {
        next.startTime = now
        next.startProgress = progress
        next.calculatingEta = true
        return next
    }
    if (Math.abs(progress - next.startProgress) < 0.001)
        return next
    const elapsed = (now - next.startTime) / 60000
    if (!(elapsed > 0))
        return next
    const rate = (progress - next.startProgress) / elapsed
    next.estimatedTimeRemaining = Math.round((1 - progress) / rate)
    next.calculatingEta = false
    return next
}

function estimateText(state) {
    if (state.calculatingEta || state.startTime === 0)
        return "Processing..."
    if (state.estimatedTimeRemaining === 0)
        return "Finishing soon..."
    return "About " + state.estimatedTimeRemaining + " minutes remaining..."
}

// ---- Status line, title and bar -------------------------------------------------------

// The status line under the bar. `dialog`: `ownStatusWord`,
// `preparingToken`, `enhancingIsOwn` (Brisa: "Enhancing" is its own word),
// `lockingEnd` (what follows the status word in "Locking edits: ").
function statusLine(status, progress, step, filterCount, upscaling, estimate, dialog) {
    if (status === "Initializing")
        return "Initializing..."
    if (status === "Enhancing" && !dialog.enhancingIsOwn)
        return "Upscaling..."
    if (status === "Uploading" || status === "Downloading")
        return status
    if (status === "Pending" || status === "Processing")
        return estimate
    if (upscaling)
        return "Applying extra refocus..."
    if (status === dialog.ownStatusWord)
        return estimate
    if (progress === 1)
        return "Preprocessing..."
    if (lastPart(step) === dialog.preparingToken || filterCount === 1)
        return "Preparing image..."
    if (status !== "")
        return "Locking edits: " + status + (dialog.lockingEnd ?? "...")
    return "Locking edits..."
}

function title(cancelling, cloudRendering, ownTitle) {
    if (cancelling)
        return "Confirmation"
    if (cloudRendering)
        return "Cloud render"
    return ownTitle
}

// The filled share of the progress track. The progress a dialog opens on
// belongs to the engine's last request (a finished preview leaves it at 1):
// until the dialog's own render has moved it (`ownProgress` false), the
// track stays empty.
function barFraction(progress, status, step, holdWord, startTime, ownProgress = true) {
    if (!ownProgress)
        return 0
    if (progress === 1 && (status !== "" || step !== ""))
        return 0
    if (holdWord !== "" && status === holdWord && startTime === 0)
        return 0
    return Math.max(0, Math.min(progress, 1))
}

// ---- Cloud time --------------------------------------------------------------------

// The cloud button's time: the service's estimate plus the transfer of the
// source file (30 Mbit/s up, 100 Mbit/s down) and a padding.
function cloudTimeText(estimatedSeconds, fileBytes) {
    const bytes = Math.max(0, Number(fileBytes) || 0)
    const estimate = Math.max(0, Number(estimatedSeconds) || 0)
    return PanelCards.durationText(PanelCards.cloudSeconds(bytes, estimate))
}

// ---- Where a render may run -------------------------------------------------------

function compatibleOs(isMac, osVersion) {
    return isMac !== true || Number(osVersion) >= 14
}

function deviceTest(isMac, appleProcessor, deviceId, aiProcessorCount) {
    return isMac !== true || appleProcessor === true || deviceId === -1 || aiProcessorCount === 2
}

function localAvailable(device, compatible, isIntelMac) {
    return device === true && compatible === true && isIntelMac !== true
}

function cloudShown(features, allowCloud) {
    return !(features && features.pixvault === false) && allowCloud === true
}

// ---- Closing on a result ------------------------------------------------------------

// Whether a processing result closes the dialog. "renderId": the result of
// exactly the committed settings (never before a commit, never a result
// without a count); "any": any result while the progress pane shows.
function closesOnResult(rule, loaderActive, result, renderId, cancelling, processSelection) {
    if (loaderActive !== true)
        return false
    if (rule === "any")
        return !cancelling && !processSelection
    if (rule !== "renderId" || renderId === -1 || !result || typeof result.changesCount !== "number")
        return false
    return result.changesCount === renderId
}

// The count a render's result may also carry: a cloud render's commit
// (category "Cloud", "process_id" cleared), and when the engine reports the cloud request's id
// for the filter, the window stores it, one write after the commit. The
// request that reads that count is the same render: its result closes the
// dialog as well. The report may be handled before or after the write;
// any other write since the commit means the render's settings changed.
// -1 when there is no such count.
function requestIdCount(renderId, countNow, committedToCloud) {
    if (renderId === -1 || committedToCloud !== true)
        return -1
    return countNow === renderId || countNow === renderId + 1 ? renderId + 1 : -1
}

// Whether a filter's settings wait for a cloud request's id: category
// "Cloud" with an empty "process_id".
function waitsForCloudId(filter) {
    return !!filter && filter.category === "Cloud" && !!filter.params && filter.params.process_id === ""
}

// ---- Dudiradi ZER --------------------------------------------------------------------

const standardMaxCloudPixels = 24000000

function standardMaxCloudEnabled(width, height) {
    return width * height < standardMaxCloudPixels
}

function standardMaxCommit(cloud) {
    if (cloud)
        return [{ key: "category", value: "Cloud" }, { key: "process_id", value: "" },
                { key: "hasRendered", value: true }, { key: "lastRenderOption", value: "cloud" },
                { key: "enabled", value: true }]
    return [{ key: "hasRendered", value: true }, { key: "lastRenderOption", value: "local" },
            { key: "enabled", value: true }]
}

// The ways out of the dialog that put the previous model back: "dismiss",
// "stop" and "otherModel". Whichever puts the model back leaves a cloud
// category first, so the Upscale control still reaches the filter and the
// engine never renders the earlier model in the cloud.
function standardMaxRevert(kind, category, prevHasRendered) {
    const steps = []
    const leaveCloud = category === "Cloud" ? [{ key: "category", value: "Enhance" }] : []
    if (kind === "stop") {
        steps.push({ key: "hasRendered", value: prevHasRendered === true }, { key: "enabled", value: false })
        steps.push(...leaveCloud)
        steps.push({ action: "resetModel" }, { action: "expand" })
    } else if (kind === "otherModel") {
        steps.push(...leaveCloud)
        steps.push({ action: "resetModel" }, { action: "toggleExpansion" })
    } else {
        steps.push(...leaveCloud)
        steps.push({ key: "enabled", value: false }, { action: "expand" }, { action: "resetModel" })
    }
    steps.push({ action: "close" })
    return steps
}

// ---- Brisa ---------------------------------------------------------------------------

const brisaCloudPixels = 128000000
const brisaRerenderScale = 2.2

function croppedSize(original, crop) {
    const w = Number(original && original.width) || 0
    const h = Number(original && original.height) || 0
    return {
        width: Math.round(w * (crop ? crop.width : 1)),
        height: Math.round(h * (crop ? crop.height : 1))
    }
}

// The largest scale before the 6x cap: 512,000,000 output pixels in the
// Lightroom plug-in, else the longest side (30000 px in the Photoshop
// automation mode); 1 for an empty crop.
function rawImageScale(cropped, pluginDisplayName, psAutomate, pixelMax) {
    if (String(pluginDisplayName || "").indexOf("Lightroom") >= 0)
        return Math.sqrt(512000000 / (cropped.width * cropped.height))
    if (cropped.width === 0 || cropped.height === 0)
        return 1
    return (psAutomate ? 30000 : pixelMax) / Math.max(cropped.width, cropped.height)
}

// The Upscale control's limits for the cropped size.
function brisaLimits(cropped, pluginDisplayName, psAutomate, pixelMax, minScale) {
    return FilterControlRules.upscaleLimits(cropped.width, cropped.height, pluginDisplayName, psAutomate,
                                            pixelMax, minScale)
}

function brisaCanCloudRender(width, height, scale) {
    return width * height * scale * scale < brisaCloudPixels
}

// Whether a move of the slider turns the reprocessing warning on.
function brisaRerenderWarns(hasRenderedScale, currentScale) {
    return hasRenderedScale !== 0 && hasRenderedScale <= brisaRerenderScale && currentScale > brisaRerenderScale
}

function brisaRerenderShown(warned, hasRenderedScale, currentScale) {
    return warned === true && hasRenderedScale <= brisaRerenderScale && currentScale > brisaRerenderScale
}

// The commit; a local render after a cloud render first puts the filter
// back on the computer's category and model, so the engine renders it
// here instead of serving the stored cloud result.
function brisaCommit(cloud, category, model, hasRenderedScale, currentScale) {
    const steps = []
    const first = hasRenderedScale === 0 ? [{ key: "hasRenderedScale", value: currentScale }] : []
    if (cloud) {
        steps.push({ key: "category", value: "Cloud" }, { key: "process_id", value: "" },
                   { key: "hasRendered", value: true }, { key: "enabled", value: true }, { model: "Brisa" })
        steps.push(...first)
        return steps
    }
    if (category === "Cloud" || model === "Brisa")
        steps.push({ key: "category", value: "Enhance" }, { model: "irwn" })
    steps.push({ key: "hasRendered", value: true })
    steps.push(...first)
    steps.push({ key: "enabled", value: true })
    return steps
}

// Stop and dismissal: the settings as the dialog found them, enabled, for a
// rendered filter; else the filter goes.
function brisaRevert(prevControlsText) {
    let prev = {}
    try {
        prev = JSON.parse(prevControlsText || "{}") || {}
    } catch (error) {
        prev = {}
    }
    if (prev.params && prev.params.hasRendered === true)
        return [{ restore: prev }, { key: "enabled", value: true }, { action: "close" }]
    return [{ action: "removeFilter" }, { action: "close" }]
}

// ---- Dust & scratch -------------------------------------------------------------------

function dustCommit(cloud) {
    if (cloud)
        return [{ key: "category", value: "Cloud" }, { key: "process_id", value: "" },
                { key: "hasRendered", value: true }, { key: "enabled", value: true }, { model: "DustScratch" }]
    return [{ model: "dswn" }, { key: "hasRendered", value: true }, { key: "enabled", value: true }]
}

function dustRevert() {
    return [{ key: "enabled", value: false }, { action: "removeFilter" }, { action: "close" }]
}
