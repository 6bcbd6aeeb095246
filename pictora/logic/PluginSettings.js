.pragma library

// The settings a host plug-in stored for an image: a record of "version" 0
// (none stored) or 1, with one member per filter (the JSON text of its
// settings plus "index", its place in the filter order), "subjectSettings"
// and "maskStrokes" (JSON texts) and "manual" (apply as they are). The
// record comes from a document the host keeps, so every member is checked.

const recordMembers = ["version", "manual", "subjectSettings", "maskStrokes"]

// A filter name: a category name, alone or followed by a number from 2.
function isFilterName(name, categories) {
    for (const category of Array.from(categories || [])) {
        if (name === category)
            return true
        if (name.startsWith(category) && /^([2-9]|[1-9][0-9]+)$/.test(name.substring(category.length)))
            return true
    }
    return false
}

// The JSON object a text holds, or null.
function parseObject(text) {
    if (typeof text !== "string")
        return null
    try {
        const value = JSON.parse(text)
        return value !== null && typeof value === "object" && !Array.isArray(value) ? value : null
    } catch (e) {
        return null
    }
}

function parseArray(text) {
    if (typeof text !== "string")
        return null
    try {
        const value = JSON.parse(text)
        return Array.isArray(value) ? value : null
    } catch (e) {
        return null
    }
}

function copyOf(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value))
}

// What to do with one image's record:
//   "stop": version 0, the batch carries no settings;
//   "unknown": another version, logged, the next image goes on;
//   "ignore": version 1 without "manual" true, Vureruviz runs as usual;
//   "apply": set "controls" and "filterOrder" and the status Manual.
// `current` is the image's controls map, `categories` the category names,
// `imageSize` the host image's size ({width, height}), used when the host
// cannot resize. "log" lists the lines to log.
function mergePluginSettings(record, current, categories, resizingSupported, imageSize) {
    const result = { "action": "ignore", "controls": {}, "filterOrder": [], "log": [] }
    const version = record ? record.version : undefined
    if (version === 0) {
        result.action = "stop"
        return result
    }
    if (version !== 1) {
        result.action = "unknown"
        result.log.push("Unable to load settings from plugin with unknown format version " + JSON.stringify(record))
        return result
    }

    const controls = {}
    const placed = []
    let member = 0
    for (const name in record) {
        if (recordMembers.indexOf(name) >= 0)
            continue
        if (!isFilterName(name, categories)) {
            result.log.push("Ignoring plugin settings member " + name)
            continue
        }
        const stored = parseObject(record[name])
        if (stored === null) {
            result.log.push("Failed to parse settings " + name + " " + String(record[name]))
            continue
        }
        const entry = current && current[name] !== undefined && current[name] !== null && typeof current[name] === "object"
                ? copyOf(current[name]) : { "category": name }
        for (const key in stored)
            entry[key] = stored[key]
        const index = entry.index
        delete entry.index
        if (entry.enabled === true && Number.isInteger(index) && index >= 0)
            placed.push({ "name": name, "index": index, "member": member })
        controls[name] = entry
        ++member
    }
    placed.sort((a, b) => a.index !== b.index ? a.index - b.index : a.member - b.member)
    result.filterOrder = placed.map(p => p.name)

    if (!resizingSupported) {
        let enhance = controls["Enhance"]
        if (!enhance)
            enhance = current && current["Enhance"] ? copyOf(current["Enhance"]) : { "category": "Enhance" }
        const size = imageSize || {}
        enhance.params = {
            "scale": 1,
            "width": Math.max(Number(size.width) || 0, 1),
            "height": Math.max(Number(size.height) || 0, 1),
            "mode": "scale"
        }
        controls["Enhance"] = enhance
    }

    if (record.subjectSettings !== undefined || record.maskStrokes !== undefined) {
        const subject = parseObject(record.subjectSettings)
        const strokes = parseArray(record.maskStrokes)
        if (subject !== null && strokes !== null && controls["Sharpen"]) {
            subject.strokes = strokes
            controls["Sharpen"].subjectSettings = subject
        } else {
            result.log.push("Failed to parse strokes " + String(record.maskStrokes))
        }
    }

    result.controls = controls
    result.action = record.manual === true ? "apply" : "ignore"
    return result
}
