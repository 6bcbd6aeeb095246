import QtQuick
import QtTest
import BrisaUI
import pictora

// The tutorial card: paging, its navigator, "Don't show again", the theme's
// pictures, and the links and pictures it accepts.
Item {
    id: root
    width: 600
    height: 800

    Component {
        id: carouselComponent
        TutorialCarousel {
            width: 268
        }
    }

    Component {
        id: extraComponent
        Rectangle {
            width: 100
            height: 31
        }
    }

    SignalSpy { id: dontShowSpy; signalName: "setDontShowAgain" }
    SignalSpy { id: closeSpy; signalName: "close" }

    TestCase {
        name: "TutorialCarousel"
        when: windowShown

        function slide(n, changes) {
            return Object.assign({ "imgSource": "qrc:/images/super-refocus-tutorial.png",
                                   "lightImgSource": "qrc:/images/selection-image-light-mode.png",
                                   "headingText": "Heading " + n, "bodyText": "Body " + n,
                                   "hyperLinkText": "", "hyperLink": "", "videoLink": "" }, changes || {})
        }

        function makeCarousel(count, changes, extra) {
            const carousel = createTemporaryObject(carouselComponent, root, { "extraContent": extra ?? null })
            for (let i = 0; i < count; ++i)
                carousel.slideContent.append(slide(i, changes))
            dontShowSpy.target = carousel
            dontShowSpy.clear()
            closeSpy.target = carousel
            closeSpy.clear()
            return carousel
        }

        // The page of a pager at an index: the delegate or the child of the
        // given type inside it.
        function pageOf(carousel, pager, type, index) {
            const view = findChild(carousel, pager)
            view.forceLayout()
            const item = view.itemAtIndex(index)
            if (!item || item.toString().indexOf(type) === 0)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].toString().indexOf(type) === 0)
                    return item.children[i]
            }
            return null
        }

        function cleanupTestCase() {
            BrisaStyle.darkMode = true
        }

        function init() {
            BrisaStyle.darkMode = true
            urlRecorder.clear() // qmllint disable unqualified
        }

        function test_slides_data() {
            return [
                { tag: "none", count: 0, current: -1, last: true, navigator: false },
                { tag: "one", count: 1, current: 0, last: true, navigator: false },
                { tag: "two", count: 2, current: 0, last: false, navigator: true }
            ]
        }

        function test_slides(data) {
            const carousel = makeCarousel(data.count)
            compare(carousel.slideCount, data.count)
            compare(carousel.currentIndex, data.current)
            compare(carousel.isLastIndex, data.last)
            compare(findChild(carousel, "navigator").visible, data.navigator)
        }

        // One slide: no navigator, 38 px lower, and the extra content 10 px
        // above the bottom bar.
        function test_heights() {
            const one = makeCarousel(1, {}, extraComponent)
            const two = makeCarousel(2, {}, extraComponent)
            compare(two.implicitHeight - one.implicitHeight, 38)
            compare(two.implicitHeight, 140 + 140 + 10 + 31 + 10 + 38 + 30)
            one.height = one.implicitHeight
            const extra = findChild(one, "extraContent")
            compare(extra.y + extra.height, one.height - 30 - 10)
        }

        function test_paging() {
            const carousel = makeCarousel(3)
            const back = findChild(carousel, "backArrow")
            const forward = findChild(carousel, "forwardArrow")
            compare([back.enabled, forward.enabled], [false, true])
            carousel.goBackward()
            compare(carousel.currentIndex, 0)
            mouseClick(forward)
            compare(carousel.currentIndex, 1)
            compare(findChild(carousel, "textPager").currentIndex, 1)
            compare([back.enabled, forward.enabled], [true, true])
            carousel.goForward()
            compare([back.enabled, forward.enabled, carousel.isLastIndex], [true, false, true])
            carousel.goForward()
            compare(carousel.currentIndex, 2)
            mouseClick(back)
            compare(carousel.currentIndex, 1)
            compare(findChild(carousel, "textPager").currentIndex, 1)
        }

        function test_dontShowAgain() {
            const carousel = makeCarousel(1)
            const box = findChild(carousel, "dontShowAgain")
            mouseClick(box)
            mouseClick(box)
            compare(dontShowSpy.count, 2)
            compare(dontShowSpy.signalArguments[0][0], true)
            compare(dontShowSpy.signalArguments[1][0], false)
            mouseClick(findChild(carousel, "closeButton"))
            compare(closeSpy.count, 1)
            verify(carousel.visible, "the card does not hide itself")
        }

        function test_themeSwapsPictures() {
            const carousel = makeCarousel(2)
            const first = pageOf(carousel, "picturePager", "TutorialCarouselSlide", 0)
            verify(first)
            compare(first.shownSource, "qrc:/images/super-refocus-tutorial.png")
            BrisaStyle.darkMode = false
            compare(first.shownSource, "qrc:/images/selection-image-light-mode.png")
            compare(pageOf(carousel, "picturePager", "TutorialCarouselSlide", 1).shownSource,
                    "qrc:/images/selection-image-light-mode.png")
        }

        // Slides may come from a remote payload: only web addresses open and
        // only web or resource pictures load; the rest is logged and dropped.
        function test_remoteLinks_data() {
            return [
                { tag: "https", url: "https://example.org/v", opened: ["https://example.org/v"], linkLine: true },
                { tag: "http", url: "http://example.org/v", opened: ["http://example.org/v"], linkLine: true },
                { tag: "file", url: "file:///etc/passwd", opened: [], linkLine: false, warn: true },
                { tag: "javascript", url: "javascript:alert(1)", opened: [], linkLine: false, warn: true },
                { tag: "unknown scheme", url: "vorne-x:run", opened: [], linkLine: false, warn: true }
            ]
        }

        function test_remoteLinks(data) {
            if (data.warn)
                ignoreWarning(new RegExp("Tutorial link dropped.*" + data.url.replace(/[()/.:]/g, "."))) // qmllint disable
            const carousel = makeCarousel(1, { "videoLink": data.url, "hyperLink": data.url, "hyperLinkText": "More" })
            const text = pageOf(carousel, "textPager", "TutorialCarouselText", 0)
            verify(text)
            const line = findChild(text, "linkLine")
            compare(line.visible, data.linkLine)
            if (data.linkLine)
                line.linkActivated(text.shownLink)
            // A click on the picture opens the video.
            mouseClick(carousel, 134, 70)
            compare(urlRecorder.urls, data.linkLine ? [data.url, data.url] : []) // qmllint disable unqualified
        }

        function test_remotePictures_data() {
            return [
                { tag: "qrc", url: "qrc:/images/super-refocus-tutorial.png", shown: "qrc:/images/super-refocus-tutorial.png" },
                { tag: "https", url: "https://example.org/a.png", shown: "https://example.org/a.png" },
                { tag: "file", url: "file:///etc/passwd", shown: "" },
                { tag: "unknown scheme", url: "vorne-x:a.png", shown: "" }
            ]
        }

        function test_remotePictures(data) {
            if (data.shown === "")
                ignoreWarning(new RegExp("Tutorial picture dropped")) // qmllint disable
            const carousel = makeCarousel(1, { "imgSource": data.url })
            const page = pageOf(carousel, "picturePager", "TutorialCarouselSlide", 0)
            compare(page.shownSource, data.shown)
            compare(String(findChild(page, "picture").source), data.shown)
        }

        // The link line's text and address are escaped before they become
        // rich text.
        function test_linkLineEscapes() {
            const carousel = makeCarousel(1, { "hyperLinkText": "<b>a</b>", "hyperLink": "https://e.org/?a=\"x\"" })
            const line = findChild(pageOf(carousel, "textPager", "TutorialCarouselText", 0), "linkLine")
            verify(line.text.indexOf("&lt;b&gt;a&lt;/b&gt;") >= 0, line.text)
            verify(line.text.indexOf("href=\"https://e.org/?a=&quot;x&quot;\"") >= 0, line.text)
        }
    }
}
