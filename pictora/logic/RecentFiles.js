.pragma library

// The recent-files list of the settings (`recentFiles`): at most ten paths,
// the last opened first, each once.

const maxRecentFiles = 10
// File names of the images pasted from the clipboard, which are never listed.
const clipboardPrefix = "XQJD_Clipboard_"

function fileName(path) {
    const text = String(path)
    return text.substring(text.lastIndexOf("/") + 1)
}

// The list after `opened` (the paths of one batch, in the order they were
// opened) were opened. Unchanged in plug-in mode and while the sample
// images are open.
function updatedRecentFiles(recent, opened, isPluginMode, samplesOpen) {
    const current = Array.from(recent || [])
    if (isPluginMode || samplesOpen)
        return current
    const collected = []
    const batch = Array.from(opened || [])
    for (let i = batch.length - 1; i >= 0 && collected.length < maxRecentFiles; --i) {
        const path = String(batch[i])
        if (!fileName(path).startsWith(clipboardPrefix))
            collected.push(path)
    }
    const result = []
    for (const path of collected.concat(current)) {
        if (result.indexOf(path) < 0)
            result.push(path)
        if (result.length === maxRecentFiles)
            break
    }
    return result
}

// The entries whose file still exists (`fileExists(path)`), order kept.
function existingRecentFiles(recent, fileExists) {
    return Array.from(recent || []).filter(path => fileExists(path))
}
