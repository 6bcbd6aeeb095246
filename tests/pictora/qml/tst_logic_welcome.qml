import QtQuick
import QtTest
import "../../../pictora/logic/WelcomeContent.js" as Rules

TestCase {
    name: "WelcomeContent"

    function test_thumbnail_data() {
        return [
            { tag: "plain watch link", link: "https://www.youtube.com/watch?v=abc123",
              expected: "https://img.youtube.com/vi/abc123/maxresdefault.jpg" },
            { tag: "id ends before &", link: "https://www.youtube.com/watch?v=abc123&t=10s",
              expected: "https://img.youtube.com/vi/abc123/maxresdefault.jpg" },
            { tag: "id ends before a further v=", link: "https://x.org/watch?v=abcv=zzz",
              expected: "https://img.youtube.com/vi/abc/maxresdefault.jpg" },
            { tag: "no v=", link: "https://youtu.be/abc123", expected: "" },
            { tag: "nothing after v=", link: "https://www.youtube.com/watch?v=", expected: "" },
            { tag: "only & after v=", link: "https://www.youtube.com/watch?v=&t=1", expected: "" },
        ]
    }

    function test_thumbnail(data) {
        compare(Rules.createThumbnailUrl(data.link), data.expected)
    }

    function test_reply_data() {
        const fallback = Rules.defaultSlides("https://videos.example/channel")
        const first = { "source": "https://img.youtube.com/vi/a1/maxresdefault.jpg",
                        "videoUrl": "https://www.youtube.com/watch?v=a1" }
        return [
            { tag: "a list of links", status: 200,
              body: JSON.stringify([{ "videoUrls": ["https://www.youtube.com/watch?v=a1"] }, { "other": 1 }]),
              slides: [first], error: "" },
            { tag: "no reply", status: 0, body: "", slides: fallback, error: "Error loading JSON data: 0" },
            { tag: "not found", status: 404, body: "[]", slides: fallback, error: "Error loading JSON data: 404" },
            { tag: "not JSON", status: 200, body: "<html>", slides: fallback, error: "Error parsing JSON data: " },
            { tag: "empty list", status: 200, body: "[]", slides: fallback, error: "Error parsing JSON data: " },
            { tag: "no videoUrls", status: 200, body: "[{}]", slides: fallback, error: "Error parsing JSON data: " },
            { tag: "slides before a bad link stay ahead of the fallback", status: 200,
              body: JSON.stringify([{ "videoUrls": ["https://www.youtube.com/watch?v=a1", 7] }]),
              slides: [first].concat(fallback), error: "Error parsing JSON data: " },
        ]
    }

    function test_reply(data) {
        const reply = Rules.slidesFromReply(data.status, data.body, "https://videos.example/channel")
        compare(reply.slides, data.slides)
        verify(reply.error.startsWith(data.error) && (data.error === "") === (reply.error === ""), reply.error)
    }

    function test_invalidLinkKeepsItsSlide() {
        const reply = Rules.slidesFromReply(200, JSON.stringify([{ "videoUrls": ["https://youtu.be/x"] }]), "")
        compare(reply.slides, [{ "source": "", "videoUrl": "https://youtu.be/x" }])
        compare(reply.invalid, ["https://youtu.be/x"])
        compare(reply.error, "")
    }

    function test_defaults() {
        compare(Rules.defaultSlides(""), [
            { "source": "qrc:/images/tutorial-placeholder-1", "videoUrl": "" },
            { "source": "qrc:/images/tutorial-placeholder-2", "videoUrl": "" },
        ])
    }

    function test_tiles() {
        const tiles = Rules.linkTiles("https://docs.example")
        compare(tiles.length, 2)
        compare(tiles[0][0], { "title": "Quick start", "subtitle": "Learn the basics of Vorne Didiv",
                               "link": "https://docs.example/lumetra/quick-start" })
        compare(tiles[1][1].link, "https://docs.example/lumetra/plugins")
        compare(Rules.linkTiles("")[0][1].link, "")
    }

    function test_slideSize() {
        compare(Rules.slideSize(671), { "width": 528, "height": 297 })
        const small = Rules.slideSize(600)
        compare(small.height, 226)
        compare(small.width, Math.floor(226 * 16 / 9))
    }
}
