import QtQuick
import QtTest
import pictora

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: rowsComponent
        ListModel {}
    }

    Component {
        id: carouselComponent
        TCarousel {
            carouselWidth: 600
            navigatorWidth: 600
            height: 495
        }
    }

    Component {
        id: textComponent
        TCarouselText {
            index: 0
            currentIndex: 0
            headerText: "Title"
            bodyText: "Body"
        }
    }

    TestCase {
        id: testCase
        name: "TCarousel"
        when: windowShown

        function makeCarousel(count, gif) {
            const rows = createTemporaryObject(rowsComponent, root)
            for (let i = 0; i < count; ++i)
                rows.append({ headerText: "Slide " + i, bodyText: "Body " + i, iconSource: "", gifSource: gif ?? "" })
            return createTemporaryObject(carouselComponent, root, { carouselSlideContent: rows })
        }

        // The fade animators of a page, by name.
        function fadeOf(page, name) {
            for (let i = 0; i < page.resources.length; ++i) {
                if (page.resources[i].objectName === name)
                    return page.resources[i]
            }
            return null
        }

        function test_clampedStep_data() {
            return [
                { tag: "forward", index: 0, count: 3, step: 1, expected: 1 },
                { tag: "forward stops at the last", index: 2, count: 3, step: 1, expected: 2 },
                { tag: "backward", index: 2, count: 3, step: -1, expected: 1 },
                { tag: "backward stops at the first", index: 0, count: 3, step: -1, expected: 0 },
                { tag: "one page", index: 0, count: 1, step: 1, expected: 0 },
                { tag: "no pages", index: -1, count: 0, step: 1, expected: -1 },
            ]
        }

        function test_clampedStep(data) {
            compare(Carousels.clampedStep(data.index, data.count, data.step), data.expected)
        }

        // With no or one row only "Use app" shows: no arrows, no dots.
        function test_withoutPagingOnlyUseAppShows_data() {
            return [
                { tag: "no rows", count: 0, index: -1 },
                { tag: "one row", count: 1, index: 0 },
            ]
        }

        function test_withoutPagingOnlyUseAppShows(data) {
            const carousel = makeCarousel(data.count)
            compare(carousel.slideCount, data.count)
            compare(carousel.currentIndex, data.index)
            verify(carousel.isLastIndex)
            verify(!findChild(carousel, "backButton").visible)
            verify(!findChild(carousel, "forwardButton").visible)
            verify(!findChild(carousel, "pageDots").visible)
            verify(findChild(carousel, "useAppButton").visible)
            carousel.goForward()
            carousel.goBackward()
            compare(carousel.currentIndex, data.index)
        }

        // The buttons on the first, a middle and the last of three slides.
        function test_buttonsFollowThePage_data() {
            return [
                { tag: "first", moves: 0, backEnabled: false, forward: true, useApp: false },
                { tag: "middle", moves: 1, backEnabled: true, forward: true, useApp: false },
                { tag: "last", moves: 2, backEnabled: true, forward: false, useApp: true },
                { tag: "past the last", moves: 4, backEnabled: true, forward: false, useApp: true },
            ]
        }

        function test_buttonsFollowThePage(data) {
            const carousel = makeCarousel(3)
            for (let i = 0; i < data.moves; ++i)
                carousel.goForward()
            const index = Math.min(data.moves, 2)
            compare(carousel.currentIndex, index)
            compare(carousel.isLastIndex, index === 2)
            const back = findChild(carousel, "backButton")
            const forward = findChild(carousel, "forwardButton")
            verify(back.visible)
            compare(back.enabled, data.backEnabled)
            compare(forward.visible, data.forward)
            compare(forward.enabled, data.forward)
            compare(findChild(carousel, "useAppButton").visible, data.useApp)
            verify(findChild(carousel, "pageDots").visible)
            compare(findChild(carousel, "pageDots").currentIndex, index)
            compare(findChild(carousel, "textView").currentIndex, index)
        }

        // Both views move together, by the buttons as by the functions, and
        // stop at both ends.
        function test_viewsMoveTogether() {
            const carousel = makeCarousel(3)
            const texts = findChild(carousel, "textView")
            const pictures = findChild(carousel, "pictureView")
            const steps = [
                { button: "forwardButton", index: 1 },
                { button: "forwardButton", index: 2 },
                { call: "goForward", index: 2 },
                { button: "backButton", index: 1 },
                { call: "goBackward", index: 0 },
                { call: "goBackward", index: 0 },
            ]
            for (const step of steps) {
                if (step.button)
                    mouseClick(findChild(carousel, step.button))
                else
                    carousel[step.call]()
                compare(carousel.currentIndex, step.index)
                compare(pictures.currentIndex, step.index)
                compare(texts.currentIndex, step.index)
            }
        }

        function test_useAppAsksToClose() {
            const carousel = makeCarousel(2)
            const spy = createTemporaryObject(signalSpyComponent, testCase, { target: carousel, signalName: "closeCarousel" })
            carousel.goForward()
            mouseClick(findChild(carousel, "useAppButton"))
            compare(spy.count, 1)
            verify(carousel.visible)
        }

        Component {
            id: signalSpyComponent
            SignalSpy {}
        }

        function test_rowsArrivingLaterStartAtTheFirst() {
            const carousel = makeCarousel(0)
            compare(carousel.currentIndex, -1)
            carousel.carouselSlideContent.append({ headerText: "a", bodyText: "b", iconSource: "", gifSource: "" })
            carousel.carouselSlideContent.append({ headerText: "c", bodyText: "d", iconSource: "", gifSource: "" })
            compare(carousel.slideCount, 2)
            compare(carousel.currentIndex, 0)
            verify(!carousel.isLastIndex)
            verify(findChild(carousel, "forwardButton").visible)
        }

        // Page 0 fades out and page 1 in, picture and text alike, over 200 ms.
        function test_pagesFade() {
            const carousel = makeCarousel(2)
            const pictures = findChild(carousel, "pictureView")
            const texts = findChild(carousel, "textView")
            const pages = [pictures.itemAt(0), pictures.itemAt(1), texts.itemAt(0), texts.itemAt(1)]
            const faded = (page) => page.hasOwnProperty("gifSource") ? findChild(page, "picture") : page
            compare(faded(pages[0]).opacity, 1)
            compare(faded(pages[1]).opacity, 0)
            compare(faded(pages[2]).opacity, 1)
            compare(faded(pages[3]).opacity, 0)
            carousel.goForward()
            for (let i = 0; i < pages.length; ++i) {
                const leaving = i % 2 === 0
                const fade = fadeOf(pages[i], leaving ? "fadeOut" : "fadeIn")
                verify(fade.running, "page " + i)
                compare(fade.duration, 200)
                compare(fade.from, leaving ? 1 : 0)
                compare(fade.to, leaving ? 0 : 1)
                verify(!fadeOf(pages[i], leaving ? "fadeIn" : "fadeOut").running)
            }
            for (let i = 0; i < pages.length; ++i)
                tryCompare(faded(pages[i]), "opacity", i % 2 === 0 ? 0 : 1)
            // The picture plays only on the current page; the page keeps its background.
            verify(!findChild(pages[0], "picture").playing)
            verify(findChild(pages[1], "picture").playing)
            compare(pages[0].opacity, 1)
        }

        // Only the current page's picture plays; a page shown again starts
        // its picture from the first frame.
        function test_onlyTheCurrentPicturePlays() {
            const carousel = makeCarousel(2, Qt.resolvedUrl("data/frames.gif"))
            const pictures = findChild(carousel, "pictureView")
            const first = findChild(pictures.itemAt(0), "picture")
            const second = findChild(pictures.itemAt(1), "picture")
            tryCompare(second, "status", Image.Ready)
            compare(first.frameCount, 3)
            verify(first.playing)
            verify(!second.playing)
            carousel.goForward()
            verify(!first.playing)
            verify(second.playing)
            tryVerify(() => second.currentFrame > 0)
            carousel.goBackward()
            verify(!second.playing)
            carousel.goForward()
            compare(second.currentFrame, 0)
            verify(second.playing)
        }

        function test_titleIcon_data() {
            return [
                { tag: "no icon", icon: "", shown: false },
                { tag: "icon", icon: "qrc:/BrisaUI/BrisaUI/icons/stars.svg", shown: true },
            ]
        }

        // Without an icon the title starts at the title line's left edge.
        function test_titleIcon(data) {
            const page = createTemporaryObject(textComponent, root, { iconSource: data.icon, width: 500 })
            const icon = findChild(page, "titleIcon")
            const title = findChild(page, "title")
            compare(icon.visible, data.shown)
            if (data.shown)
                verify(title.x >= icon.width)
            else
                compare(title.x, 0)
            compare(findChild(page, "titleLine").width, 400)
        }

        function test_sizes() {
            const carousel = createTemporaryObject(carouselComponent, root, {
                carouselSlideContent: createTemporaryObject(rowsComponent, root), carouselWidth: 500, navigatorWidth: 640 })
            compare(carousel.width, 640)
            compare(findChild(carousel, "pictureView").width, 500)
            compare(findChild(carousel, "pictureView").height, 357)
            compare(findChild(carousel, "navigationBand").width, 640)
            compare(findChild(carousel, "navigationBand").height, 495 - 357)
        }

        // Every picture page fills the view, also those made with the carousel.
        function test_picturePagesFillTheView() {
            const carousel = makeCarousel(2)
            carousel.carouselSlideContent.append({ headerText: "a", bodyText: "b", iconSource: "", gifSource: "" })
            const pictures = findChild(carousel, "pictureView")
            for (let i = 0; i < 3; ++i) {
                compare(pictures.itemAt(i).width, 600, "page " + i)
                compare(pictures.itemAt(i).height, 357, "page " + i)
            }
        }
    }
}
