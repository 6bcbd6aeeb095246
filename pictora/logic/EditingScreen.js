// Rules of the editing screen and its hosts: the pane's geometry, when the
// preview may ask the engine, face selection, the crop commit's areas, the
// subtitle bar, the image menu, the preferences' section memory, the update
// dialog's choice, the open dialog's name filter and a shared image's data.
.pragma library
.import "BarRules.js" as BarRules

// Width of the right column and of the border before it.
const rightColumnWidth = 272
const previewRightInset = rightColumnWidth + 1
// Height of the strip area under the preview.
const stripHeight = 131
// Compatible updates an automatic check needs before its dialog opens.
const updatesBeforeDialog = 6

// The edit modes, as RightPanel.EditMode numbers them.
const EditMode = {
    "None": 0, "Crop": 1, "Subject": 2, "Faces": 3, "Text": 4, "Inpaint": 5,
    "SuperFocus": 6, "SuperFocusSelection": 7, "DustRemoval": 8, "GanRemoval": 9
}

// Distance of the pane from the window's top: the title bar, the in-window
// menu and a 1 px line; outside macOS the header row and its line too.
function paneTopMargin(titleBarHeight, menuHeight, isMac, headerHeight) {
    return titleBarHeight + menuHeight + 1 + (isMac ? 0 : headerHeight + 1)
}

// The strip area shows while expanded and nothing covers it.
function stripShown(expanded, cardOpen, exporting, saving) {
    return !!expanded && !cardOpen && !exporting && !saving
}

// The editing screen stays in the scene unless the export dialog covers it
// while a batch runs. A hidden item still has a frame drawn for each change
// of what it shows, and every image of a batch changes hundreds of them.
function screenInScene(dialogShown, exporting) {
    return !(dialogShown && exporting)
}

// Whether the preview's region request may reach the engine.
function mayRequestProc(s) {
    return !s.moving && !!s.imageOpen && !s.exporting && s.width > 0 && s.height > 0
            && !s.sliding && !s.superFocusDialog
}

// Face index lists sort as text: 10 before 2.
function textSorted(list) {
    return list.slice().sort((a, b) => String(a) < String(b) ? -1 : String(a) > String(b) ? 1 : 0)
}

// A click on face `index`: {selected, option} of the filter afterwards.
function toggledFaces(selected, index, confident) {
    let list = (selected || []).slice()
    if (list.indexOf(index) >= 0)
        list = list.filter(face => face !== index)
    else
        list = textSorted(list.concat([index]))
    if (list.length === 0)
        return { "selected": list, "option": "none" }
    const all = textSorted(confident || [])
    const same = all.length === list.length && all.every((face, i) => face === list[i])
    return { "selected": list, "option": same ? "all" : "custom" }
}

// The area a crop keeps of a W x H image turned by r radians. The turn's
// bounding box uses |sin r| and |cos r|, so that a turn either way gives the
// same, positive, area.
function croppedArea(width, height, rect, rotation) {
    const s = Math.abs(Math.sin(rotation))
    const c = Math.abs(Math.cos(rotation))
    return rect.width * (width * c + height * s) * rect.height * (width * s + height * c)
}

// The values of the "Crop Applied" event, all as text.
function cropAppliedEvent(width, height, previousRect, previousRotation, newRect, newRotation) {
    const original = width * height
    const previous = croppedArea(width, height, previousRect, previousRotation)
    const next = croppedArea(width, height, newRect, newRotation)
    const rectText = r => JSON.stringify({ "x": r.x, "y": r.y, "width": r.width, "height": r.height })
    const removed = original > 0 ? Math.round((original - next) / original * 100) : 0
    return {
        "previousCropRect": rectText(previousRect),
        "newCropRect": rectText(newRect),
        "previousRotation": String(previousRotation),
        "newRotation": String(newRotation),
        "originalArea": String(original),
        "previousArea": String(previous),
        "newArea": String(next),
        "removedAreaPercent": String(removed)
    }
}

// The subtitle bar shows for every card but the crop card.
function subtitleShown(mode) {
    return mode !== EditMode.None && mode !== EditMode.Crop
}

// The display name of a filter: the first name it contains.
function filterDisplayName(name) {
    const names = [["White Balance Adjust", "Balance color"], ["Exposure Adjust", "Adjust lighting"],
                   ["Denoise", "Denoise"], ["Sharpen", "Sharpen"], ["Vozid Udizi", "Vozid udizi"]]
    const text = String(name || "")
    for (const pair of names) {
        if (text.indexOf(pair[0]) >= 0)
            return pair[1]
    }
    return text
}

function subtitleTitle(mode, filterName) {
    switch (mode) {
    case EditMode.Subject: return filterDisplayName(filterName) + " - edit selection"
    case EditMode.Text: return "Preserve text - selecting text"
    case EditMode.Faces: return "Recover faces - face selection"
    case EditMode.Inpaint: return "Remove tool"
    case EditMode.SuperFocus:
    case EditMode.SuperFocusSelection: return "Vozid udizi"
    case EditMode.DustRemoval: return "Dust & scratch"
    case EditMode.GanRemoval: return "Spot healing"
    }
    return ""
}

// The image menu's items: {shown, enabled} each, from
// {pluginMode, imageCount, cardOpen, presetCount, supportDialogsOpen, saving,
//  targetSelected, autopilotModified, filtersEnabled, settingsDiffer}.
// autopilotModified and settingsDiffer answer for the selection when the
// target is selected, else for the target.
function imageMenuItems(s) {
    const batch = s.imageCount > 1
    const item = (shown, enabled) => ({ "shown": !!shown, "enabled": !!shown && !!enabled })
    return {
        "apply": item(true, !s.cardOpen),
        "autopilot": item(true, s.autopilotModified),
        "currentSettings": item(batch, s.filtersEnabled && s.settingsDiffer),
        "preset": item(true, s.presetCount > 0),
        "preferences": item(true, true),
        "open": item(!s.pluginMode, !s.pluginMode && !s.supportDialogsOpen && !s.saving),
        "close": item(true, true),
        "closeSelected": item(batch, true),
        "closeAll": item(batch, true),
        "reveal": item(!s.pluginMode, true)
    }
}

// The shortcuts the menu's actions carry, "" where none applies now, from
// {imageOpen, currentTarget, saving, supportDialogsOpen, psPlugin}.
function imageMenuShortcuts(s) {
    return {
        "close": s.imageOpen && s.currentTarget && !s.saving && !s.supportDialogsOpen ? "Ctrl+W" : "",
        "closeSelected": s.imageOpen && !s.saving ? "Ctrl+Shift+W" : "",
        "reveal": s.imageOpen && s.currentTarget && !s.psPlugin ? "Ctrl+Alt+R" : ""
    }
}

function revealText(isMac) {
    return isMac ? "Show in finder" : "Show in explorer"
}

// The section the preferences dialog shows: the one asked for when it is
// listed, else the remembered one when listed, else the top ("").
function preferencesSection(requested, remembered, visibleIds) {
    if (visibleIds.indexOf(requested) >= 0)
        return requested
    if (visibleIds.indexOf(remembered) >= 0)
        return remembered
    return ""
}

function compatibleUpdates(records) {
    return (records || []).filter(record => record && record["is_compatible"] === true)
}

// Whether the update dialog opens after a check found updates.
function showUpdateDialog(manual, records, now, snoozeUntil) {
    if (manual)
        return true
    return compatibleUpdates(records).length >= updatesBeforeDialog && now.getTime() > snoozeUntil.getTime()
}

// The open dialog's one name filter: every format in lower case, then each
// in upper case, as the dialog's folder list compares names by case.
function imageNameFilter(formats) {
    const lower = formats.map(format => "*." + String(format).toLowerCase())
    const upper = formats.map(format => "*." + String(format).toUpperCase())
    const patterns = []
    for (const pattern of lower.concat(upper)) {
        if (patterns.indexOf(pattern) < 0)
            patterns.push(pattern)
    }
    return "Image file (" + patterns.join(" ") + ")"
}

// Resolution units as TImageSettings numbers them.
const Unit = { "Pixels": 1, "Inches": 2, "Centimeters": 3 }

// The image data of a shared image: a copy of `imageData` with the
// resolution of an enabled "Enhance" filter (else of the session's image
// data) or, without one, of the file ({resolution, resolutionUnit} of
// `original`); Centimeters kept and any other unit Inches; the crop in input
// pixels.
function sharedImageData(imageData, controls, sessionData, original, pixelSize, cropRect, rotation) {
    const enhance = (controls || {})["Enhance"]
    const enabled = !!enhance && !!enhance.enabled
    const params = enabled ? (enhance.params || {}) : {}
    const session = sessionData || {}
    const pick = (key) => params[key] !== undefined ? params[key] : session[key]
    const resolution = enabled ? pick("resolution") : original.resolution
    const unit = enabled ? pick("resolutionUnit") : original.resolutionUnit
    const data = Object.assign({}, imageData || {})
    data.resolution = resolution
    data.resolutionUnit = unit === Unit.Centimeters ? Unit.Centimeters : Unit.Inches
    data.cropRect = {
        "x": cropRect.x * pixelSize.width, "y": cropRect.y * pixelSize.height,
        "width": cropRect.width * pixelSize.width, "height": cropRect.height * pixelSize.height
    }
    data.rotation = rotation
    return data
}

// A list from the session model (a string or number list) mapped as an array.
function listMap(list, fn) {
    return Array.prototype.map.call(list || [], fn)
}

// The paths of the selected images.
function selectedPaths(selected, loaded) {
    return listMap(selected, index => loaded[index])
}

// Names in the locale's order.
function sortedNames(names) {
    return listMap(names, name => String(name)).sort((a, b) => a.localeCompare(b))
}

// A preset's filter order: the repairs that presets never carry left out.
function presetFilterOrder(order) {
    return listMap(order, name => name).filter(name => name !== "GAN Removal" && name !== "Brisa")
}

// Whether the installer's computed hash is the one its update record names:
// both 64 hexadecimal characters, equal without regard to case. An empty or
// malformed hash on either side is a mismatch.
function installerHashMatches(expected, computed) {
    const hex = /^[0-9a-fA-F]{64}$/
    const want = String(expected === undefined || expected === null ? "" : expected)
    const got = String(computed === undefined || computed === null ? "" : computed)
    return hex.test(want) && hex.test(got) && want.toLowerCase() === got.toLowerCase()
}

// The host whose raw-developed hand-overs get the raw-workflow notice.
const rawNoticeHost = "Adobe Lightroom Classic"
// A camera whose raw files cannot be read here: its images get no notice.
const rawNoticeUnsupportedModel = "NIKON Z 9"

// Whether the raw-workflow notice shows for the image just read.
function rawNoticeApplies(host, promptRaw, helpPrompts, cameraModel, fromRaw, alreadyShown) {
    if (host !== rawNoticeHost || !promptRaw || !helpPrompts)
        return false
    if (cameraModel === rawNoticeUnsupportedModel)
        return false
    return !!fromRaw && !alreadyShown
}

// Whether the image was developed from a camera-raw file: its metadata names
// the raw file it came from ("XMP:RawFileName", else the name the host kept
// in "XMP:PreservedFileName") with an extension in `rawFormats`.
// `extensionOf(name)` gives a name's extension as `rawFormats` holds them;
// it is lower-cased again here. An absent map, absent keys and empty names
// give false.
function imageFromRaw(metadata, rawFormats, extensionOf) {
    const meta = metadata && typeof metadata === "object" ? metadata : {}
    const raws = listMap(rawFormats, ext => String(ext).toLowerCase())
    for (const key of ["XMP:RawFileName", "XMP:PreservedFileName"]) {
        const name = meta[key]
        if (name === undefined || name === null || String(name) === "")
            continue
        if (raws.indexOf(String(extensionOf(String(name)) ?? "").toLowerCase()) >= 0)
            return true
    }
    return false
}

// Whether the window shows the raw-workflow notice for the image data that
// just arrived. facts: {exporting, saving, host, promptRaw, helpPrompts,
// metadata, rawFormats, extensionOf, alreadyShown}. Nothing shows while an
// export runs or the save dialog is up; a later arrival may still show it.
function rawNoticeShows(facts) {
    const f = facts && typeof facts === "object" ? facts : {}
    if (f.exporting || f.saving)
        return false
    const meta = f.metadata && typeof f.metadata === "object" ? f.metadata : {}
    const model = meta["EXIF:Model"] === undefined ? "" : meta["EXIF:Model"]
    return rawNoticeApplies(f.host, f.promptRaw, f.helpPrompts, model,
                            imageFromRaw(meta, f.rawFormats, f.extensionOf), f.alreadyShown)
}

// The support article on sending the raw file itself.
const rawNoticeArticlePath = "/article/134-the-recommended-raw-workflow-in-lightroom-classic"

// The notice's "Learn more" address: the article on the support site `site`
// ("" without a usable site).
function rawNoticeLink(site) {
    return BarRules.supportLink(site, rawNoticeArticlePath)
}
