.pragma library

// Rules of the support form and its upload status card.

// The status card's state: "submitting" while the handler is busy, else
// "submitted" when its last result mentions "successfully", else "failed".
function statusState(busy, lastResult) {
    if (busy)
        return "submitting"
    return String(lastResult ?? "").indexOf("successfully") >= 0 ? "submitted" : "failed"
}

// The filled part of the status bar, 0 to 1: the upload's progress (0 to
// 100) with an attachment, else full.
function progressFraction(progress, haveAttachment) {
    if (!haveAttachment)
        return 1.0
    return Math.min(Math.max(Number(progress) / 100, 0), 1)
}

// What the status card shows in each state.
const statusTexts = {
    "submitting": { "status": "Submitting ticket", "line": "Submitting...",
                    "note": "Do not close Vorne Didiv during upload.", "button": "Cancel", "bar": true },
    "submitted": { "status": "Ticket submitted", "line": "Completed",
                   "note": "You will receive an email confirmation of your support ticket. Expect a response within 24hrs.",
                   "button": "Close", "bar": true },
    "failed": { "status": "Issue with uploading", "line": "Submission failed", "note": "Please try again.",
                "button": "Close", "bar": false },
}

// A size in bytes as the form shows it: two decimals and B, KB, MB or GB.
function condenseFileSize(bytes) {
    const units = ["B", "KB", "MB", "GB"]
    let value = Number(bytes)
    let unit = 0
    while (value >= 1024 && unit < units.length - 1) {
        value /= 1024
        ++unit
    }
    return value.toFixed(2) + " " + units[unit]
}

// Whether Submit is enabled: both texts non-empty (white space counts).
function canSubmit(title, description) {
    return String(title ?? "") !== "" && String(description ?? "") !== ""
}

// The form takes at most this many further files.
const maxAdditionalFiles = 5

// Whether a selection of `selected` files is added beside `listed` ones; a
// selection that would pass the limit is ignored as a whole.
function canAddSelection(listed, selected) {
    return listed + selected <= maxAdditionalFiles
}

// Whether the drop zone takes another file.
function canAddFile(listed) {
    return listed < maxAdditionalFiles
}

// The drop zone's words and whether they warn.
function dropZoneText(listed) {
    return canAddFile(listed) ? { "text": "Add additional files here", "warn": false }
                              : { "text": "Remove files to add new ones", "warn": true }
}

// The drop zone's border: "drag" while a drag is over it, "failed" after a
// dropped file could not be copied, else "idle".
function dropBorder(state) {
    return state === "drag" ? "primeBlue" : state === "failed" ? "warningYellow" : "darkestGray"
}

// Whether the header's close button asks first: some text was typed.
function closeAsks(title, description) {
    return String(title ?? "") !== "" || String(description ?? "") !== ""
}
