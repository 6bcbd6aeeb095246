.pragma library

// Rules of the main window's settings store: the one-time migration from the
// family product's store, the fix-ups after a change of version, and the
// clean-up of stored lists.

// Names that are members of the settings object but no settings to copy:
// the version of the previous run, the secrets (kept in the credential store,
// never copied into the plain store) and the read-only resolution unit.
var notMigrated = ["lastAppVersion", "token", "developerCode", "imageOriginalResolutionUnit"]

// The keys to copy from the family product's store: every setting except
// those above.
function migrationKeys(settingKeys) {
    return settingKeys.filter(function (key) { return notMigrated.indexOf(key) < 0 })
}

// The value a setting takes from the family product's store, or undefined
// when the old store has none. A flag takes true exactly when the old value
// is true or the text "true"; a number takes a numeric text as its number
// (other texts leave the setting alone); a list takes a lone text as a
// one-element list.
function migratedValue(current, old) {
    if (old === null || old === undefined)
        return undefined
    if (typeof current === "boolean" && typeof old !== "boolean")
        return old === "true"
    if (typeof current === "number" && typeof old === "string") {
        var number = Number(old)
        return old.trim() !== "" && isFinite(number) ? number : undefined
    }
    if (Array.isArray(current) && typeof old === "string")
        return old === "" ? [] : [old]
    return old
}

// key -> new value for every key the old store had, given the settings
// object (or a map of the current values) and the map migrateSettings gave.
function migratedValues(settings, oldValues) {
    var result = {}
    for (var key in oldValues) {
        var value = migratedValue(settings[key], oldValues[key])
        if (value !== undefined)
            result[key] = value
    }
    return result
}

// What changes when the program starts in another version than the previous
// run: {changed, recommendFiltersOff, resetPersonalization}. The first start
// (no previous version) changes only the stored version.
function versionFixups(previousVersion, currentVersion, imagesUsedForPersonalization) {
    var previous = previousVersion || ""
    var changed = previous !== currentVersion
    return {
        changed: changed,
        recommendFiltersOff: changed && (previous.startsWith("3.0") || previous.startsWith("2.")
                                         || previous.startsWith("1.")),
        resetPersonalization: changed && previous.startsWith("3.2") && imagesUsedForPersonalization < 10
    }
}

// The stored subject type as the start-up leaves it: "none" and "all" read
// "All".
function normalizedSubjectType(subjectType) {
    return subjectType === "none" || subjectType === "all" ? "All" : subjectType
}

// The export dialog's folder choices without the folders that are gone:
// {list, changed}. "preserve" and "browse" always stay.
function prunedOutputFolders(list, fileExists) {
    var kept = []
    for (var i = 0; i < list.length; ++i) {
        var entry = list[i]
        var value = entry ? entry.value : undefined
        if (value === "preserve" || value === "browse" || fileExists(value))
            kept.push(entry)
    }
    return { list: kept, changed: kept.length !== list.length }
}

// Whether the window is dark: the system's theme while the scheme is "auto".
function isDarkMode(colorScheme, systemTheme) {
    return colorScheme === "auto" ? systemTheme === "dark" : colorScheme === "dark"
}

// A copy that shares nothing with the original (maps, lists and values).
function deepCopy(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value))
}
