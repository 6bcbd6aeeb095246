.pragma library

// Rules of the update dialog: which records it offers, its card size, the
// line naming further updates and the snooze choices.

// The snooze box's choices, in their order: text and days.
const snoozeChoices = [
    { "text": "Remind me", "value": 0 },
    { "text": "1 day", "value": 1 },
    { "text": "1 week", "value": 7 },
    { "text": "2 weeks", "value": 14 },
    { "text": "1 month", "value": 30 }
]

// The records offered: none after a failed check, else the compatible ones
// in list order (newest first).
function offered(records, error) {
    if (error)
        return []
    return Array.prototype.filter.call(records || [], record => !!record && record["is_compatible"] === true)
}

// The card: small while there is nothing to offer, else as high as the
// window allows, up to 750 px.
function cardSize(noUpdates, windowHeight) {
    if (noUpdates)
        return { "width": 300, "height": 250 }
    return { "width": 500, "height": Math.min(windowHeight - 100, 750) }
}

// "& 1 other", "& 2 others", ... for the updates after the second; empty
// up to two.
function othersText(count) {
    if (count <= 2)
        return ""
    return "& " + (count - 2) + " other" + (count > 3 ? "s" : "")
}

// Local midnight of the day `days` calendar days after `now`.
function snoozeUntil(now, days) {
    return new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, 0, 0, 0, 0)
}

// A record's text field, empty when missing.
function field(record, key) {
    const value = record ? record[key] : undefined
    return value === undefined || value === null ? "" : String(value)
}

// Whether the installer size is shown.
function sizeShown(bytes) {
    return Number(bytes) > 0
}
