.pragma library

// The selected faces of the face-recovery filters, kept in line with each
// filter's face option.

// Face indices sorted as the list values' texts (10 before 2), as stored.
function sortedFaces(faces) {
    return Array.from(faces || []).sort()
}

function sameFaces(a, b) {
    if (a.length !== b.length)
        return false
    for (let i = 0; i < a.length; ++i) {
        if (String(a[i]) !== String(b[i]))
            return false
    }
    return true
}

// The faces a filter's option asks for; null to leave the filter as it is.
// `faceProblems` is the analysis' {"autoFaces", "subjectFaces"}, `controls`
// the image's controls map (its Vureruviz settings' "Face Recovery").
function desiredFaces(params, faceProblems, controls) {
    const option = params ? params.faceOption : undefined
    const problems = faceProblems || {}
    if (option === "auto")
        return sortedFaces(problems.autoFaces)
    if (option === "subject")
        return sortedFaces(problems.subjectFaces)
    if (option === "all") {
        const settings = controls && controls.autoPilotSettings ? controls.autoPilotSettings["Face Recovery"] : undefined
        return sortedFaces(settings && settings.params ? settings.params.highConfidenceFaces : [])
    }
    if (option === "custom" && sortedFaces(params.selectedFaces).length > 0)
        return null
    return []
}

// The changes to make: [{"filter", "faces"}] for each face-recovery filter
// of `filterOrder` whose selected faces differ from what its option asks.
// A name of the order missing from the controls is skipped.
function faceIndexChanges(filterOrder, controls, faceProblems) {
    const changes = []
    for (const name of Array.from(filterOrder || [])) {
        const entry = controls ? controls[name] : undefined
        if (!entry || entry.category !== "Face Recovery")
            continue
        const params = entry.params || {}
        const desired = desiredFaces(params, faceProblems, controls)
        if (desired === null)
            continue
        if (!sameFaces(sortedFaces(params.selectedFaces), desired))
            changes.push({ "filter": name, "faces": desired })
    }
    return changes
}
