.pragma library

// Rules of the developer console: what a typed line asks for, the answers it
// echoes, the metadata lookup and the history keys.

// What `line` asks for; the first matching rule decides, so "settings" is a
// "set" and "parameters" a "param". Kinds: "exit", "clear", "toast" (title,
// message), "clearCache", "clearTemp", "set" (key, value), "param" (usage
// true when the count of pieces is wrong, else category, param, value),
// "exif" and "invalid".
function parse(line) {
    const text = String(line)
    if (text === "exit")
        return { kind: "exit" }
    if (text === "clear")
        return { kind: "clear" }
    if (text.startsWith("toast")) {
        const pieces = text.replace("toast ", "").split(",")
        return { kind: "toast", title: pieces[0], message: pieces.length > 1 ? pieces[1] : "" }
    }
    if (text === "clear cache")
        return { kind: "clearCache" }
    if (text === "clear temp")
        return { kind: "clearTemp" }
    if (text.startsWith("set")) {
        const pieces = text.split(" ")
        const raw = pieces[2]
        const value = raw === "true" ? true : (raw === "false" ? false : raw)
        return { kind: "set", key: pieces[1], value: value }
    }
    if (text.startsWith("param")) {
        const pieces = text.split(" ")
        if (pieces.length !== 4)
            return { kind: "param", usage: true }
        return { kind: "param", usage: false, category: pieces[1], param: pieces[2],
                 value: parseFloat(pieces[3]) }
    }
    if (text.startsWith("exif"))
        return { kind: "exif" }
    return { kind: "invalid" }
}

// The answers of the commands that answer with fixed text.
function toastResult(title, message) {
    return `Created toast\nTitle: ${title}\nMessage: ${message}`
}

function setResult(key, value) {
    return `Setting '${key}' = '${value}'`
}

const paramUsage = "Usage: param <category> <param> <float value>"

function invalidCategory(category, controls) {
    return `Invalid category: '${category}'. Valid categories are: ` + Object.keys(controls ?? {}).join(", ")
}

function invalidCommand(command) {
    return `Invalid command: '${command}'.`
}

// A line of the metadata text longer than 100 characters keeps its first 97
// followed by "...".
function cutLine(line) {
    return line.length > 100 ? line.slice(0, 97) + "..." : line
}

// The answer of an "exif" line over the image's metadata map: the whole map
// without a key; the value under the key (given in any case) when the map
// has it; else every line of the map's text that mentions the key.
function exifResult(line, metadata) {
    const map = metadata ?? {}
    const lines = JSON.stringify(map, null, 4).split("\n").map(cutLine)
    const text = String(line)
    if (text.indexOf(" ") < 0)
        return lines.join("\n")
    const key = text.split(" ")[1].toLowerCase()
    if (Object.prototype.hasOwnProperty.call(map, key))
        return map[key]
    return lines.filter(l => l.toLowerCase().indexOf(key) >= 0).join("\n")
}

// The two lines an accepted command appends to the output: the command as
// typed and "> " with its answer, which is compact JSON unless it is text.
function echo(command, result) {
    const shown = typeof result === "string" ? result : JSON.stringify(result)
    return command + "\n> " + shown
}

// The history position and the line to show after Up or Down, or null when
// the key changes nothing. `position` is one past the newest entry after a
// command; Down onto that end position leaves the line as it is.
function historyStep(history, position, up) {
    if (up) {
        if (position <= 0)
            return null
        return { position: position - 1, text: history[position - 1] }
    }
    if (position >= history.length)
        return null
    const next = position + 1
    return { position: next, text: next < history.length ? history[next] : null }
}
