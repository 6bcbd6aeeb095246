.pragma library

// The session file's rules (the record itself is the controller's,
// TControls.sessionRecord) and the export counts over the open images.

// The whole image in units of its size, and the empty rectangle.
function isWholeOrEmptyCrop(crop) {
    if (!crop)
        return true
    const whole = crop.x === 0 && crop.y === 0 && crop.width === 1 && crop.height === 1
    const empty = crop.x === 0 && crop.y === 0 && crop.width === 0 && crop.height === 0
    return whole || empty
}

// Whether a controls-map member is a filter's entry (the other members
// describe the image).
function isFilterEntry(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value)
            && typeof value.category === "string"
}

// The stroke modes of one image's filters: each filter's subject settings
// "strokes", else its params "strokes".
function strokeModes(controls) {
    const modes = {}
    for (const name in controls) {
        const entry = controls[name]
        if (!isFilterEntry(entry))
            continue
        let strokes = entry.subjectSettings ? entry.subjectSettings.strokes : undefined
        if (!strokes && entry.params)
            strokes = entry.params.strokes
        for (const stroke of Array.from(strokes || [])) {
            if (stroke && typeof stroke.mode === "string")
                modes[stroke.mode] = true
        }
    }
    return modes
}

// The six counts of the export's usage event over every open image:
// `imageDatas` and `controls` hold one map per image.
function exportData(imageDatas, controls) {
    const data = {
        "totalCropped": 0,
        "totalAiStroked": 0,
        "totalBasicStroked": 0,
        "totalSamStroked": 0,
        "totalPresetApplied": 0,
        "totalPresetAppliedNoModifications": 0
    }
    const count = Math.max((imageDatas || []).length, (controls || []).length)
    for (let i = 0; i < count; ++i) {
        const imageData = (imageDatas || [])[i] || {}
        const imageControls = (controls || [])[i] || {}
        if (!isWholeOrEmptyCrop(imageData.cropRoi))
            data.totalCropped += 1
        const modes = strokeModes(imageControls)
        if (modes["add"] || modes["sub"])
            data.totalAiStroked += 1
        if (modes["basic-add"] || modes["basic-sub"])
            data.totalBasicStroked += 1
        if (modes["basic-add-select"] || modes["basic-sub-select"])
            data.totalSamStroked += 1
        if (imageControls.presetsApplied && imageControls.presetsApplied.length > 0)
            data.totalPresetApplied += 1
        if (imageControls.presetAppliedNoModifications)
            data.totalPresetAppliedNoModifications += 1
    }
    return data
}

// Whether the session file is written now: never with the sample images
// open, in plug-in mode or while the crash-recovery prompt is open, and not
// when nothing would ever read it.
function shouldSaveSession(samplesOpen, isPluginMode, crashPromptOpen, recoverFromCrashes, exitBehavior) {
    if (samplesOpen || isPluginMode || crashPromptOpen)
        return false
    return recoverFromCrashes || exitBehavior !== "never"
}

// Whether a record read from the file holds a session to restore.
function hasSession(record) {
    return !!record && Array.isArray(record.loadedImages) && record.loadedImages.length > 0
}
