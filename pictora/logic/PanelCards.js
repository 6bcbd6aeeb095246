.pragma library

// Rules of the right panel's layout, card hosts, bottom buttons, filter tips
// and tutorial cards. The edit modes are the numbers of RightPanel.EditMode.

const EditMode = {
    None: 0, Crop: 1, Subject: 2, Faces: 3, Text: 4, Inpaint: 5,
    SuperFocus: 6, SuperFocusSelection: 7, DustRemoval: 8, GanRemoval: 9
}

// Categories that do not make a stack worth a preset.
const presetlessCategories = ["RAW", "Inpaint", "Vozid Udizi", "Dust Removal", "Cloud", "GAN Removal"]

// The picker's top in panel coordinates: lifted to end 10 px above the
// working column's bottom, then never above the panel's top.
function pickerTop(top, height, columnBottom) {
    let y = top
    if (y + height > columnBottom)
        y -= (y + height - columnBottom) + 10
    if (y < 0)
        y = 0
    return y
}

// The navigator card's height: the navigator's fill height, else 150.
function navCardHeight(fillHeight) {
    return fillHeight > 0 ? fillHeight : 150
}

// Seconds a cloud render takes: the estimate plus the file's upload,
// download and a padding.
function cloudSeconds(fileBytes, estimate) {
    const bits = Math.max(0, fileBytes) * 8
    return estimate + Math.ceil(bits / 30000000) + Math.ceil(bits / 100000000)
            + Math.ceil(bits / 2000000) + 5
}

// "1H 3MIN", "1MIN 49S", "2MIN ", "45S".
function durationText(total) {
    const hours = Math.floor(total / 3600)
    const minutes = Math.floor((total % 3600) / 60)
    const seconds = total % 60
    if (hours > 0)
        return hours + "H" + (minutes > 0 ? " " + minutes + "MIN" : "")
    return (minutes > 0 ? minutes + "MIN " : "") + (seconds > 0 ? seconds + "S" : "")
}

// Whether the stack is worth saving as a preset. categoryOf(name) and
// modelOf(name) answer a filter's category and model.
function presetButtonShown(collapsed, editMode, rows, order, categoryOf, modelOf) {
    return !collapsed && editMode === EditMode.None && rows > 0
            && order.some(name => presetlessCategories.indexOf(categoryOf(name)) < 0)
            && order.some(name => modelOf(name) !== "irwn")
}

// Which bottom items show. facts: { editMode, collapsed, cloudAvailable,
// estimate, requiresRender, removeCardVisible, strokes, focusCardVisible,
// presetShown }.
function bottomItems(facts) {
    const mode = facts.editMode
    return {
        "cloudRender": facts.cloudAvailable && facts.estimate > 0 && facts.requiresRender === true,
        "focusRender": facts.focusCardVisible === true,
        "removeRow": facts.removeCardVisible === true && facts.strokes > 0,
        "removalSave": facts.removeCardVisible === true && facts.strokes === 0,
        "done": [EditMode.None, EditMode.Inpaint, EditMode.SuperFocus, EditMode.Crop].indexOf(mode) < 0,
        "preset": facts.presetShown === true
    }
}

// Which card host shows in an edit mode.
function cardFor(editMode, collapsed) {
    switch (editMode) {
    case EditMode.Crop: return "crop"
    case EditMode.SuperFocus:
    case EditMode.SuperFocusSelection: return "superFocus"
    case EditMode.Inpaint: return "remove"
    case EditMode.DustRemoval: return "dust"
    case EditMode.Subject: return "subject"
    case EditMode.GanRemoval: return collapsed ? "" : "healing"
    case EditMode.Faces: return "faces"
    case EditMode.Text: return "text"
    }
    return ""
}

// Whether the navigator card shows in an edit mode.
function navCardShown(editMode) {
    return editMode !== EditMode.SuperFocus && editMode !== EditMode.DustRemoval
            && editMode !== EditMode.GanRemoval
}

// The tips slides of a filter from the "filtertips" flag, [] for none.
function tipsOf(featureFlags, filterName) {
    const flag = featureFlags ? featureFlags["filtertips"] : undefined
    const payload = flag && typeof flag === "object" ? flag.payload : undefined
    const list = payload && typeof payload === "object" && filterName !== "" ? payload[filterName] : undefined
    return Array.isArray(list) ? list : []
}

function tipsShown(featureFlags, dismissed, filterName) {
    return tipsOf(featureFlags, filterName).length > 0 && !(dismissed && dismissed[filterName] === true)
}

// The dismissed map with one filter's mark changed (a copy).
function withDismissed(dismissed, filterName, value) {
    const out = Object.assign({}, dismissed || {})
    out[filterName] = value
    return out
}

function schemeOf(url) {
    const match = /^([a-zA-Z][a-zA-Z0-9+.-]*):/.exec(typeof url === "string" ? url.trim() : "")
    return match ? match[1].toLowerCase() : ""
}

// A slide's link is opened only over http or https; "" otherwise.
function safeLink(url) {
    return ["http", "https"].indexOf(schemeOf(url)) >= 0 ? url.trim() : ""
}

// A slide's picture loads only from https, http or the program's resources.
function safePicture(url) {
    return ["http", "https", "qrc"].indexOf(schemeOf(url)) >= 0 ? url.trim() : ""
}

// Text safe to put into rich text.
function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
                       .replace(/"/g, "&quot;").replace(/'/g, "&#39;")
}

// The default height of a tutorial card.
function carouselHeight(extraHeight, slides) {
    return 140 + 140 + 10 + extraHeight + 10 + (slides > 1 ? 28 + 10 : 0) + 30
}

// The selection tutorial's page on the documentation site; "" without a site.
function documentationLink(site) {
    return typeof site === "string" && site !== "" ? site + "/lumetra/enhancements/super-focus" : ""
}

// A slide record with all seven keys as text, as the cards' model holds it.
function slideRecord(slide) {
    const s = slide && typeof slide === "object" ? slide : {}
    const out = {}
    for (const key of ["imgSource", "lightImgSource", "headingText", "bodyText", "hyperLinkText", "hyperLink", "videoLink"])
        out[key] = typeof s[key] === "string" ? s[key] : ""
    return out
}
