.pragma library

// Rules of the batch export: the batch's status, the row status texts and
// when a row has ended, the skip rule, the failure a processing result
// carries, the output name and the paths a batch may not hand out twice.
// Positions count within the selection; rows are the open images.

// The values of ImageExporter.Status, in the order the component declares them.
const Status = { Processing: 0, NotStarted: 1, Paused: 2, Finished: 3, Unknown: 4 }

const Queued = "Queued"
const Waiting = "Waiting"
const Processing = "Processing"
const Exporting = "Exporting"
const Complete = "Complete"
const Skipped = "Skipped: no edits applied"
const ErrorWriting = "Error writing image"
const ErrorProcessing = "Error: Processing Failed"
const ErrorNoImage = "Error: Output image doesn't exist"
const ErrorNoPath = "Error: Invalid output path"

// The Vureruviz status of an image whose analysis has not finished
// (TImageSettings.Processing).
const AutoPilotProcessing = 1

// Every role of an export row, as a snapshot stores it.
const RowRoles = ["inputFile", "originalExtension", "originalFolder", "exportExtension", "exportName",
                  "originalWidth", "originalHeight", "originalFileSize", "fileSize", "fileSizeError",
                  "filename", "originalFilename", "oiioOptions", "thumbnail", "autoPilot", "noFiltersActive",
                  "applyAutopilotOnceCalculated", "newWidth", "newHeight", "status", "index"]

// The batch's status: the first that holds of done, paused, a position set.
function batchStatus(done, paused, currentIndex) {
    if (done)
        return Status.Finished
    if (paused)
        return Status.Paused
    if (currentIndex >= 0)
        return Status.Processing
    if (currentIndex === -1)
        return Status.NotStarted
    return Status.Unknown
}

function isExporting(status) {
    return status === Status.Processing || status === Status.Paused || status === Status.Finished
}

// A row has ended once written, failed or skipped.
function hasEnded(status) {
    const text = String(status ?? "")
    return text === Complete || text.indexOf("Error") >= 0 || text.indexOf("Skipped") >= 0
}

// The status a restored row takes: written and failed rows keep theirs,
// every other one is queued again.
function restoredStatus(status) {
    const text = String(status ?? "")
    return text === Complete || text.indexOf("Error") >= 0 ? text : Queued
}

// The open image's index at `position` of the selection, or -1.
function rowAt(selection, position) {
    if (!selection || position < 0 || position >= selection.length)
        return -1
    const index = selection[position]
    return index === undefined || index === null ? -1 : Number(index)
}

// Whether a row needs no more processing: it has ended, or its image was
// handed on and its write report is still to come.
function isHandedOn(status) {
    return hasEnded(status) || String(status ?? "") === Exporting
}

// The first position after `after` whose row still needs processing, or -1.
// `statusOf(row)` answers a row's status text.
function nextOpenPosition(selection, after, statusOf) {
    const count = selection ? selection.length : 0
    for (let position = Math.max(0, after + 1); position < count; ++position) {
        if (!isHandedOn(statusOf(rowAt(selection, position))))
            return position
    }
    return -1
}

// Whether any selected row has ended or was handed on.
function anyEnded(selection, statusOf) {
    const count = selection ? selection.length : 0
    for (let position = 0; position < count; ++position) {
        if (isHandedOn(statusOf(rowAt(selection, position))))
            return true
    }
    return false
}

// The skip rule on a row {autoPilot, inputFile, noFiltersActive,
// applyAutopilotOnceCalculated}: true when the row is skipped. While
// Vureruviz runs, the row waits for its filters unless nothing may come.
function shouldSkip(row, recommendFilters, isRaw) {
    const noFilters = !!row.noFiltersActive
    if (row.autoPilot === AutoPilotProcessing)
        return noFilters && !row.applyAutopilotOnceCalculated && !recommendFilters && !isRaw
    return noFilters
}

// The row's skip facts as the image stands now: the analysis status of its
// controls (when they give one) and no filters only while the row said so
// and none of the image's ordered filters is enabled.
function currentFacts(row, controls, order) {
    const facts = copyRow(row ?? {})
    const live = controls !== null && typeof controls === "object" ? controls : {}
    if (typeof live.autoPilot === "number")
        facts.autoPilot = live.autoPilot
    if (live.applyAutopilotOnceCalculated === true)
        facts.applyAutopilotOnceCalculated = true
    const enabled = Array.from(order ?? []).some(name => {
        const filter = live[String(name)]
        return filter !== null && typeof filter === "object" && filter.enabled === true
    })
    facts.noFiltersActive = !!facts.noFiltersActive && !enabled
    return facts
}

// What a restore takes from a batch's snapshot: each row's restored status
// and whether the batch was paused or done. While a batch renders, a
// snapshot that restores as the last one written is not written again (a
// row handed to the writer restores as it did while it was processed).
function restoreKey(snapshot) {
    const state = snapshot ?? {}
    const rows = Array.from(state.model ?? []).map(row => restoredStatus(String(row?.status ?? "")))
    return JSON.stringify({ "rows": rows, "paused": state.paused === true, "done": state.done === true })
}

// Whether the row's full processing waits for the image's subject
// decision: under "Auto", before the decision arrived, while an enabled
// Sharpen or White Balance Adjust filter still holds the untouched "All" it
// got for want of it (such a filter takes the decision when it arrives).
function waitsForSubjectDecision(subjectType, intelligence, order, controls) {
    if (subjectType !== "Auto")
        return false
    const decision = intelligence ? intelligence.subjectDecision : undefined
    if (typeof decision === "string" && decision.length > 0)
        return false
    const live = controls !== null && typeof controls === "object" ? controls : {}
    return Array.from(order ?? []).some(name => {
        const filter = live[String(name)]
        if (filter === null || typeof filter !== "object" || filter.enabled === false)
            return false
        if (filter.category !== "Sharpen" && filter.category !== "White Balance Adjust")
            return false
        const subject = filter.subjectSettings ?? {}
        return subject.model === "All" && !(subject.strokes && subject.strokes.length > 0)
    })
}

// The output path: the composed name with the filter placeholder replaced
// by the image's filter suffix.
function outputPath(originalFilename, placeholder, filterNames) {
    const composed = String(originalFilename ?? "")
    if (!placeholder)
        return composed
    return composed.split(placeholder).join(String(filterNames ?? ""))
}

// The failure a processing result gives the row, first match wins, or "".
function resultFailure(result, path) {
    const error = result ? String(result.error ?? "") : ""
    if (error === "Overwrite")
        return ErrorWriting
    if (error !== "")
        return ErrorProcessing
    if (!result || result.image === undefined || result.image === null)
        return ErrorNoImage
    if (!path)
        return ErrorNoPath
    return ""
}

// Whether the name is kept as composed: a host session whose output keeps
// the input's extension writes back to the name it gave.
function keepsComposedName(overwrite, pluginMode, exportExtension, originalExtension) {
    if (overwrite)
        return true
    return pluginMode && String(exportExtension).toLowerCase() === String(originalExtension).toLowerCase()
}

function localPath(path) {
    const text = String(path ?? "")
    return text.startsWith("file://") ? decodeURIComponent(text.slice(7)) : text
}

// Whether a full render now would be of the current image: not while the
// engine's input is still the previous image (the current one is being
// read) or no image is current, as between two rows of a batch. Such a
// render's late result would be taken for the row under way.
function rendersCurrentImage(engineFile, currentFile) {
    const current = localPath(currentFile)
    return current !== "" && localPath(engineFile) === current
}

// The paths a row may not write to: those handed out to other positions of
// this batch and, when overwriting, the other open images' input files.
// `handedOut` maps paths to positions; `inputs` lists the open images' files.
function takenPaths(handedOut, position, overwrite, inputs, ownInput) {
    const taken = []
    for (const path in handedOut) {
        if (handedOut[path] !== position)
            taken.push(localPath(path))
    }
    if (overwrite) {
        const own = localPath(ownInput)
        for (const input of inputs || []) {
            const path = localPath(input)
            if (path && path !== own)
                taken.push(path)
        }
    }
    return taken
}

function isTaken(path, taken) {
    return (taken || []).indexOf(localPath(path)) >= 0
}

// The file name of a path, shown as rich text: markup in it stays literal.
function escapedName(path) {
    const text = localPath(path)
    const name = text.slice(text.lastIndexOf("/") + 1)
    return name.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}

// The path a write report is looked up under: a host that answers for
// another format reports the name it saved under ".jpeg".
function lookupPath(path, applePhotos) {
    const text = String(path ?? "")
    if (!applePhotos)
        return text
    const dot = text.lastIndexOf(".")
    const slash = text.lastIndexOf("/")
    return (dot > slash ? text.slice(0, dot) : text) + ".jpeg"
}

// The progress of the image under way: never back while it is processed.
function progressFor(current, engineProgress) {
    return Math.max(current, Math.floor(25 + 75 * engineProgress))
}

// The batch counters a save request adds to, from the image's controls map.
function countersFor(controls, modifiedFromAutopilot) {
    const filter = name => (controls && controls[name]) || {}
    const focus = filter("Vozid Udizi")
    const lighting = filter("Exposure Adjust")
    const dust = filter("Dust Removal")
    const enhance = filter("Enhance")
    const healing = filter("GAN Removal")
    const counts = {}
    const add = (key, when) => { if (when) counts[key] = 1 }
    add("imagesSuperFocusV2", focus.model === "SuperFocusV2")
    add("imagesSuperFocusV1", focus.model === "SuperFocusDec")
    add("imagesAdjustLightingV2", lighting.model === "Color Light General")
    add("imagesCloud", focus.category === "Cloud")
    add("imagesDustRemoval", dust.category === "Dust Removal")
    add("imagesCloudDust", dust.category === "Cloud")
    add("imagesStandardMax", enhance.model === "StandardMax" && enhance.category === "Enhance")
    add("imagesCloudStandardMax", enhance.model === "StandardMax" && enhance.category === "Cloud")
    add("imagesSpotHealing", healing.category === "GAN Removal")
    add(modifiedFromAutopilot ? "imagesManual" : "imagesAuto", true)
    return counts
}

// The batch-tracking map of the usage event, from the counters.
function batchTracked(counters) {
    return {
        "imagesAuto": counters.imagesAuto,
        "imagesManual": counters.imagesManual,
        "imageCloud": counters.imagesCloud,
        "imageSuperFocusV2": counters.imagesSuperFocusV2,
        "imageSuperFocusV1": counters.imagesSuperFocusV1,
        "imageAdjustLightingV2": counters.imagesAdjustLightingV2,
        "imageDustRemoval": counters.imagesDustRemoval,
        "imageCloudDust": counters.imagesCloudDust,
        "imageStandardMax": counters.imagesStandardMax,
        "imageCloudStandardMax": counters.imagesCloudStandardMax,
        "imageSpotHealing": counters.imagesSpotHealing
    }
}

// A plain copy of a row (a list model hands out live objects).
function copyRow(row) {
    const copy = {}
    for (const role of RowRoles) {
        const value = row[role]
        if (value === undefined)
            continue
        copy[role] = value !== null && typeof value === "object" ? JSON.parse(JSON.stringify(value)) : value
    }
    return copy
}

// The position a restored batch stands at: the first re-queued selected
// row when it lies before the stored position.
function restoredPosition(stored, selection, statuses) {
    for (let position = 0; position < (selection ? selection.length : 0); ++position) {
        const row = rowAt(selection, position)
        if (row >= 0 && row < statuses.length && !hasEnded(statuses[row]))
            return Math.min(position, stored)
    }
    return stored
}

// ---- The window's side: write requests, the end of a batch and the
// usage event "Export Finished".

// TImageSettings.ResolutionUnit values.
const Inches = 2
const Centimeters = 3

// Output images wider or higher than this count as oversize.
const OversizeLimit = 16000

// The enabled filter named exactly "Enhance", or null.
function enabledEnhance(controls) {
    const filter = controls ? controls["Enhance"] : null
    return filter && filter.enabled === true ? filter : null
}

// Resolution and unit written with an export: the Upscale filter's while it
// is enabled, else the file's own; never Pixels.
function writeResolution(controls, imageResolution, originalResolution, originalUnit) {
    const enhance = enabledEnhance(controls)
    if (enhance) {
        const params = enhance.params || {}
        const resolution = params.resolution !== undefined ? params.resolution : imageResolution
        return { "resolution": resolution, "unit": params.resolutionUnit === Centimeters ? Centimeters : Inches }
    }
    return { "resolution": originalResolution === undefined || originalResolution === null ? 72 : originalResolution,
             "unit": originalUnit === Centimeters ? Centimeters : Inches }
}

// The crop in pixels of the input scaled by the Upscale factor.
function cropInPixels(controls, inputWidth, inputHeight, crop) {
    const enhance = enabledEnhance(controls)
    const scale = enhance && enhance.params && enhance.params.scale !== undefined ? Number(enhance.params.scale) : 1
    const width = inputWidth * scale
    const height = inputHeight * scale
    return { "x": crop.x * width, "y": crop.y * height, "width": crop.width * width, "height": crop.height * height }
}

// What one save request adds to the export tracking counters.
// facts: {inputExtension, outputPath, fromRaw, width, height, rawFormats,
// make, model, uniqueModel, iso}.
function writeCounts(facts) {
    const input = String(facts.inputExtension || "").toLowerCase()
    const output = String(facts.outputPath || "")
    const outputExtension = output.slice(output.lastIndexOf(".") + 1).toLowerCase()
    const counts = {
        "convertedRaw": ["tif", "tiff", "jpg", "jpeg"].indexOf(input) >= 0 && !!facts.fromRaw ? 1 : 0,
        "dng": outputExtension === "dng" ? 1 : 0,
        "oversize": facts.width > OversizeLimit || facts.height > OversizeLimit ? 1 : 0,
        "camera": "",
        "iso": 0
    }
    const raws = (facts.rawFormats || []).map(format => String(format).toLowerCase())
    if (raws.indexOf(input) >= 0 && facts.make && facts.model) {
        counts.camera = facts.uniqueModel ? String(facts.uniqueModel)
                                          : "Unknown: " + facts.make + " - " + facts.model
        counts.iso = Number(facts.iso) || 0
    }
    return counts
}

// The host's answer to the add-to-collections question, as the writes carry it.
function addToCollectionsText(setting) {
    return setting === 0 ? "false" : "true"
}

// A batch is clean when every row of the model reads exactly "Complete".
function batchClean(statuses) {
    for (const status of statuses) {
        if (status !== Complete)
            return false
    }
    return true
}

// The quick-export notice for n images.
function finishedToast(count) {
    return { "title": "Export finished", "message": `${count} ${count === 1 ? "image" : "images"} saved.` }
}

// Whether the window closes itself after a clean host export.
function closesAfterExport(clean, pluginMode, photoshopHost, openImages, rows) {
    return clean && pluginMode && (photoshopHost || openImages === 0 || rows === openImages)
}

function strokeCount(settings) {
    const strokes = settings && settings.strokes
    return strokes ? strokes.length : 0
}

// The tracked-filter map of one enabled filter of a controls map, or null.
function trackedFilter(filter, controls, index) {
    const settings = controls ? controls[filter] : null
    if (!settings || settings.enabled !== true)
        return null
    const params = settings.params || {}
    const tracked = { "filter": filter, "index": index }
    if (settings.model)
        tracked.model = settings.model
    const subject = settings.subjectSettings || {}
    if (subject.model)
        tracked.selection = subject.model + (strokeCount(subject) > 0 ? "-Custom" : "")
    if (filter === "RAW") {
        const suffix = settings.model === "RAW Standard" ? "_standard" : "_native"
        tracked.param1 = params["param1" + suffix]
        tracked.param2 = params["param2" + suffix]
        tracked.param3 = params["param3" + suffix]
    } else if (filter === "Denoise") {
        const suffix = settings.model === "Low Light Zidi" ? "_normalv2"
                     : settings.model === "Severe Noise Zidi" ? "_strongv2" : ""
        tracked.param1 = params["param1" + suffix]
        tracked.param2 = params["param2" + suffix]
    } else {
        tracked.param1 = params.param1
        tracked.param2 = params.param2
        tracked.param3 = params.param3
    }
    if (filter === "Enhance") {
        tracked.resize_mode = params.mode
        tracked.width = params.width
        tracked.height = params.height
        tracked.scale = params.scale
    } else if (filter === "Face Recovery") {
        tracked.selected_face_count = (params.selectedFaces || []).length
        tracked.face_recovery_version = params.version
        tracked.face_recovery_creativity = params.creativity
        tracked.face_strength = params.param1
        if (params.version === 2)
            tracked.filter = filter + " v2"
    } else if (filter === "Inpaint") {
        for (const pass of ["apply1", "apply2", "apply3"]) {
            if (params[pass])
                tracked[pass] = { "steps": params[pass].steps, "strokes": strokeCount(params[pass]) }
        }
    } else if (filter === "White Balance Adjust") {
        tracked.strength = params.strength
        tracked.temperature = params.temperature
    } else if (filter === "Vozid Udizi") {
        tracked.superFocusStrength = params.superFocusStrength
        tracked.downscaling = params.downscaling
    } else if (filter === "Exposure Adjust" && settings.model === "Color Light General") {
        tracked.exposure = params.lighting
        tracked.highlight = params.highlight
        tracked.shadow = params.shadow
    }
    return tracked
}

// Tracked maps of the filters named, in order, nulls dropped.
function trackedFilters(names, controls) {
    const list = []
    for (let i = 0; i < (names ? names.length : 0); ++i) {
        const tracked = trackedFilter(names[i], controls, i)
        if (tracked !== null)
            list.push(tracked)
    }
    return list
}

// The params key of the Vureruviz proposal an applied filter is compared with.
function comparisonKey(filter, model, sharpenIsLens) {
    if (filter === "Sharpen") {
        const keys = { "Sharpen Strong": "stg_blur", "Sharpen Standard v2": "std_blur", "Sharpen Natural": "snat_blur",
                       "Sharpen Refocus": "srf_blur", "Lens Blur v2": "slens2_blur" }
        if (model === "Sharpen Standard")
            return sharpenIsLens ? "slens_blur" : "smot_blur"
        return keys[model]
    }
    if (filter === "Denoise")
        return model === "Low Light Zidi" ? "param1_normalv2" : model === "Severe Noise Zidi" ? "param1_strongv2" : "param1"
    return undefined
}

// The keys comparing the applied filters with Vureruviz's proposal.
// faces: {detected, sizes} for an applied "Face Recovery".
function autopilotComparison(proposal, applied, sharpenIsLens, faces) {
    const keys = {}
    for (const filter of ["Sharpen", "Denoise", "Enhance", "Face Recovery"]) {
        const a = (proposal && proposal[filter]) || {}
        const aParams = a.params || {}
        const p = applied.find(entry => entry.filter === filter
                               || (filter === "Face Recovery" && entry.filter === "Face Recovery v2"))
        const lower = filter.toLowerCase()
        if (a.enabled === true)
            keys["ap-filter-removed-" + lower] = p === undefined
        if (p === undefined)
            continue
        if (a.model !== p.model)
            keys["ap-model-changed-" + lower] = true
        if (filter === "Sharpen")
            keys[`ap-delta-${lower}-strength`] = p.param2 - aParams[comparisonKey(filter, p.model, sharpenIsLens)]
        else if (filter === "Denoise")
            keys[`ap-delta-${lower}-strength`] = p.param1 - aParams[comparisonKey(filter, p.model, false)]
        else if (filter === "Enhance") {
            keys[`ap-delta-${lower}-minor-denoise`] = p.param1 - aParams.param1
            keys[`ap-delta-${lower}-minor-deblur`] = p.param2 - aParams.param2
        } else {
            keys.faceDetected = faces ? faces.detected : 0
            keys.faceSizes = faces ? faces.sizes : []
        }
    }
    return keys
}

function isWholeOrEmpty(rect) {
    const whole = rect.x === 0 && rect.y === 0 && rect.width === 1 && rect.height === 1
    const empty = rect.x === 0 && rect.y === 0 && rect.width === 0 && rect.height === 0
    return whole || empty
}

// The property map of "Export Finished" from the facts the window gathers:
// {os, selected, batch, counters {convertedRaw, dng, oversize, cameras,
// isos}, exportData, plugin, quick, applied, proposed, inputSize, problems,
// cropRect, croppedSize, comparison, embeddings, genre}.
function exportFinishedEvent(facts) {
    const batch = facts.batch || {}
    const data = facts.exportData || {}
    const problems = facts.problems || {}
    const ap = problems.ap_params || {}
    const noise = problems.noise_estimation
    const lighting = problems.lighting_estimation
    const counters = facts.counters
    const event = {
        "os": facts.os,
        "images_total": facts.selected,
        "images_auto": batch.imagesAuto,
        "images_manual": batch.imagesManual,
        "superFocusV1": batch.imageSuperFocusV1,
        "superFocusV2": batch.imageSuperFocusV2,
        "cloudExport": batch.imageCloud,
        "dustScratch": (batch.imageDustRemoval || 0) + (batch.imageCloudDust || 0),
        "adjustLightingV2": batch.imageAdjustLightingV2,
        "standardMax": (batch.imageStandardMax || 0) + (batch.imageCloudStandardMax || 0),
        "spotHealing": batch.imageSpotHealing,
        "subjects_with_ai_strokes": data.totalAiStroked,
        "subjects_with_basic_strokes": data.totalBasicStroked,
        "subjects_with_sam_strokes": data.totalSamStroked,
        "converted_raw_count": counters.convertedRaw,
        "is_oversize_export": counters.oversize,
        "is_raw_export": counters.dng,
        "camera_model_info": JSON.stringify(counters.cameras),
        "iso_info": Array.from(counters.isos),
        "cropped_total": data.totalCropped,
        "plugin": facts.plugin,
        "quick_export": facts.quick,
        "preset_applied_total": data.totalPresetApplied,
        "preset_applied_no_modifications_total": data.totalPresetAppliedNoModifications,
        "filters_applied": facts.applied,
        "filters_autopilot": facts.proposed,
        "filters_applied_raw": JSON.stringify(facts.applied),
        "filters_autopilot_raw": JSON.stringify(facts.proposed),
        "input_image_size": facts.inputSize,
        "salient_ratio": problems.salientRatio,
        "total_blur": ap.blur,
        "fg_blur": ap.blur_salient,
        "bg_blur": ap.blur_background,
        "total_noise": ap.noise,
        "fg_noise": ap.noise_salient,
        "bg_noise": ap.noise_background,
        "noise_estimation_salient": noise ? noise.noise_salient ?? null : null,
        "noise_estimation_bg": noise ? noise.noise_background ?? null : null,
        "lighting_underexposure": lighting ? lighting.underexposure ?? null : null,
        "lighting_overexposure": lighting ? lighting.overexposure ?? null : null,
        "lighting_v2_applied": facts.applied.some(entry => entry.filter === "Exposure Adjust"
                                                  && entry.model === "Color Light General")
    }
    if (facts.cropRect && !isWholeOrEmpty(facts.cropRect))
        event.input_image_size_cropped = facts.croppedSize
    Object.assign(event, facts.comparison || {})
    if (facts.embeddings)
        event.embeddings = facts.embeddings
    if (facts.genre)
        event.genre_probs = facts.genre
    return event
}
