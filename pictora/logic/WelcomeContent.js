.pragma library

// Rules of the tutorial modal: the video slides from the tutorial list, the
// thumbnail of a video link, the fallback slides and the documentation tiles.

const thumbnailServer = "https://img.youtube.com"

// The thumbnail address of a video link: the id follows the first "v=" (up
// to a further "v=") and ends before its first "&". "" for a link without
// an id.
function createThumbnailUrl(link) {
    const text = String(link)
    const parts = text.split("v=")
    if (parts.length < 2 || parts[1] === "")
        return ""
    const id = parts[1].split("&")[0]
    if (id === "")
        return ""
    return thumbnailServer + "/vi/" + id + "/maxresdefault.jpg"
}

// The two built-in slides, in this order; their videos open the tutorial
// channel when the build has one.
function defaultSlides(channel) {
    return [
        { "source": "qrc:/images/tutorial-placeholder-1", "videoUrl": String(channel ?? "") },
        { "source": "qrc:/images/tutorial-placeholder-2", "videoUrl": String(channel ?? "") },
    ]
}

// The slides of a finished request for the tutorial list: {slides, error}.
// A status other than 200 gives the fallback slides and "Error loading JSON
// data: " with the status; a body that is not the expected list keeps the
// slides read before the fault, then the fallback slides, with "Error
// parsing JSON data: " and the fault. Links without an id are listed in
// `invalid` and get no thumbnail.
function slidesFromReply(status, body, channel) {
    if (status !== 200)
        return { slides: defaultSlides(channel), error: "Error loading JSON data: " + status, invalid: [] }
    const slides = []
    const invalid = []
    try {
        const list = JSON.parse(body)
        const first = list[0]
        if (first === undefined || first === null)
            throw new Error("the list is empty")
        const links = first.videoUrls
        if (!Array.isArray(links))
            throw new Error("\"videoUrls\" is not a list")
        for (const link of links) {
            if (typeof link !== "string")
                throw new Error("a video link is not text")
            const thumbnail = createThumbnailUrl(link)
            if (thumbnail === "")
                invalid.push(link)
            slides.push({ "source": thumbnail, "videoUrl": link })
        }
    } catch (error) {
        return { slides: slides.concat(defaultSlides(channel)), error: "Error parsing JSON data: " + error,
                 invalid: invalid }
    }
    return { slides: slides, error: "", invalid: invalid }
}

// The documentation tiles, two rows of two, with their addresses on the
// documentation site `site` ("" without one: the tiles open nothing).
function linkTiles(site) {
    const base = String(site ?? "")
    const at = (path) => base === "" ? "" : base + path
    return [
        [{ "title": "Quick start", "subtitle": "Learn the basics of Vorne Didiv", "link": at("/lumetra/quick-start") },
         { "title": "Explore enhancements", "subtitle": "All AI features in Vorne Didiv", "link": at("/lumetra/enhancements") }],
        [{ "title": "Functions", "subtitle": "Features to improve your workflow", "link": at("/lumetra/functions") },
         { "title": "Plugins and integrations", "subtitle": "Use Vorne Didiv with other editors", "link": at("/lumetra/plugins") }],
    ]
}

// The slide size for a modal of `panelHeight` px: whole pixels, 16:9. The
// rest of the panel goes to the header row, the help bar, the two link rows,
// the bottom bar, the separators, the carousel's footer and the margins
// (528 x 297 in a panel 671 px high).
function slideSize(panelHeight) {
    const height = Math.floor(panelHeight - 29 - 68 - 58 - 58 - 48 - 3 - 2 - 48 - 20 - 20 - 20)
    return { "width": Math.floor(height * 16 / 9), "height": height }
}
