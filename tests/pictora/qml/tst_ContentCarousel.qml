import QtQuick
import QtTest
import pictora

Item {
    id: root
    width: 800
    height: 500

    Component {
        id: rowsComponent
        ListModel {}
    }

    Component {
        id: carouselComponent
        ContentCarousel {
            imageWidth: 160
            imageHeight: 90
            imageSpacing: 16
        }
    }

    TestCase {
        id: testCase
        name: "ContentCarousel"
        when: windowShown

        // A carousel over `count` rows, each with a video address unless told otherwise.
        function makeCarousel(count, rowOf) {
            const rows = createTemporaryObject(rowsComponent, root)
            for (let i = 0; i < count; ++i)
                rows.append(rowOf ? rowOf(i) : { source: "", videoUrl: "https://example.org/video/" + i })
            return createTemporaryObject(carouselComponent, root, { carouselSlideContent: rows })
        }

        function slideAt(carousel, index) {
            const strip = findChild(carousel, "strip")
            for (let i = 0; i < strip.children.length; ++i) {
                const child = strip.children[i]
                if (child.index === index && child.imageWidth !== undefined)
                    return child
            }
            return null
        }

        function init() {
            welcomeModal.videoClicked = 0
            urlRecorder.clear()
        }

        function test_countText_data() {
            return [
                { tag: "none", count: 0, expected: "0 videos" },
                { tag: "one", count: 1, expected: "1 videos" },
                { tag: "many", count: 12, expected: "12 videos" },
            ]
        }

        function test_countText(data) {
            compare(Carousels.videoCountText(data.count), data.expected)
            const carousel = makeCarousel(data.count)
            compare(findChild(carousel, "countText").text, data.expected)
            compare(carousel.slideCount, data.count)
        }

        // Each step lands where the strip wraps around; isLastIndex follows.
        function test_paging_data() {
            return [
                { tag: "forward three times comes back to 0", count: 3, steps: [1, 1, 1], indexes: [1, 2, 0] },
                { tag: "backward from 0 goes to the last", count: 3, steps: [-1, -1], indexes: [2, 1] },
                { tag: "one slide stays", count: 1, steps: [1, -1], indexes: [0, 0] },
                { tag: "two slides alternate", count: 2, steps: [1, 1, -1], indexes: [1, 0, 1] },
            ]
        }

        function test_paging(data) {
            const carousel = makeCarousel(data.count)
            compare(carousel.currentIndex, 0)
            for (let i = 0; i < data.steps.length; ++i) {
                if (data.steps[i] > 0)
                    carousel.goForward()
                else
                    carousel.goBackward()
                compare(carousel.currentIndex, data.indexes[i], "step " + i)
                compare(carousel.isLastIndex, data.indexes[i] === data.count - 1, "step " + i)
            }
        }

        function test_lastIndexFlagWrapsWithTheStrip() {
            const carousel = makeCarousel(3)
            carousel.goForward()
            carousel.goForward()
            verify(carousel.isLastIndex)
            carousel.goForward()
            compare(carousel.currentIndex, 0)
            verify(!carousel.isLastIndex)
        }

        function test_arrowsAndKeysPage_data() {
            return [
                { tag: "forward arrow", arrow: "forwardArrow", expected: 1 },
                { tag: "back arrow", arrow: "backArrow", expected: 2 },
                { tag: "Right key", key: Qt.Key_Right, expected: 1 },
                { tag: "Left key", key: Qt.Key_Left, expected: 2 },
            ]
        }

        function test_arrowsAndKeysPage(data) {
            const carousel = makeCarousel(3)
            if (data.arrow) {
                mouseClick(findChild(carousel, data.arrow))
            } else {
                findChild(carousel, "strip").forceActiveFocus()
                keyClick(data.key)
            }
            compare(carousel.currentIndex, data.expected)
        }

        function test_dotsOnlyForMoreThanOneSlide_data() {
            return [
                { tag: "none", count: 0, dots: false },
                { tag: "one", count: 1, dots: false },
                { tag: "two", count: 2, dots: true },
            ]
        }

        function test_dotsOnlyForMoreThanOneSlide(data) {
            const carousel = makeCarousel(data.count)
            const dots = findChild(carousel, "pageDots")
            compare(dots.visible, data.dots)
            compare(dots.count, data.count)
        }

        // The current slide's left edge is the carousel's; the next one lies
        // one slide and one gap to its right, also after a move.
        function test_currentSlideSitsAtTheLeftEdge() {
            const carousel = makeCarousel(3)
            carousel.goForward()
            tryVerify(() => Math.abs(slideAt(carousel, 1).mapToItem(carousel, 0, 0).x) < 0.5, 2000)
            compare(Math.round(slideAt(carousel, 2).mapToItem(carousel, 0, 0).x), 160 + 16)
            compare(carousel.totalWidth, 3 * (160 + 16))
        }

        function test_rowsAddedLaterExtendTheStrip() {
            const carousel = makeCarousel(2)
            carousel.goForward()
            carousel.carouselSlideContent.append({ source: "", videoUrl: "https://example.org/late" })
            compare(carousel.slideCount, 3)
            compare(carousel.totalWidth, 3 * (160 + 16))
            compare(carousel.currentIndex, 1)
        }

        // Only web pages are opened and counted; a slide without an address
        // shows no play mark and ignores clicks.
        function test_videoClick_data() {
            return [
                { tag: "https", url: "https://example.org/tutorial", play: true, opened: ["https://example.org/tutorial"], counted: 1 },
                { tag: "http", url: "http://example.org/t", play: true, opened: ["http://example.org/t"], counted: 1 },
                { tag: "no address", url: "", play: false, opened: [], counted: 0 },
                { tag: "file", url: "file:///etc/passwd", play: true, opened: [], counted: 0,
                  warning: "Ignored a link that is not a web address: file:///etc/passwd" },
                { tag: "custom scheme", url: "vnc://host/video", play: true, opened: [], counted: 0,
                  warning: "Ignored a link that is not a web address: vnc://host/video" },
            ]
        }

        function test_videoClick(data) {
            const carousel = makeCarousel(1, () => ({ source: "", videoUrl: data.url }))
            const slide = slideAt(carousel, 0)
            verify(slide)
            compare(findChild(slide, "playIcon").visible, data.play)
            if (data.warning)
                ignoreWarning(data.warning)
            mouseClick(slide)
            compare(urlRecorder.urls, data.opened)
            compare(welcomeModal.videoClicked, data.counted)
        }

        function test_eachClickCounts() {
            const carousel = makeCarousel(1)
            const slide = slideAt(carousel, 0)
            mouseClick(slide)
            mouseClick(slide)
            compare(welcomeModal.videoClicked, 2)
            compare(urlRecorder.urls.length, 2)
        }

        function test_sizes() {
            const carousel = makeCarousel(0)
            compare(carousel.height, 90 + 48)
            const plain = createTemporaryObject(carouselComponent, root, {
                carouselSlideContent: createTemporaryObject(rowsComponent, root), imageHeight: 299 })
            compare(plain.width, 690)
            compare(plain.height, 299 + 48)
        }
    }
}
