import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 800
    height: 700

    readonly property string gif: String(Qt.resolvedUrl("data/frames-4.gif"))

    function rows(n) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push({ headerText: "Slide " + i, bodyText: "Body " + i, icon: "", iconColor: "",
                        type: WCarouselImageSlide.CarouselType.Gif, source: stage.gif })
        return list
    }

    Component {
        id: dialogComponent
        WCarouselDialog {
            headerText: "What you can do"
            carouselContentModel: stage.rows(3)
        }
    }

    TestCase {
        id: testCase
        name: "WCarouselDialog"
        when: windowShown

        SignalSpy { id: closedSpy; signalName: "popupClosed" }

        // Positioners and layouts place their items at the next polish.
        function polishing(item) {
            if (isPolishScheduled(item))
                return true
            for (let i = 0; i < item.children.length; ++i) {
                if (polishing(item.children[i]))
                    return true
            }
            return false
        }

        function settle(item) {
            tryVerify(() => !polishing(item), 2000)
        }

        function cleanup() {
            BrisaStyle.darkMode = true
        }

        function makeDialog(props) {
            const dialog = createTemporaryObject(dialogComponent, stage, props)
            verify(dialog)
            closedSpy.clear()
            closedSpy.target = dialog
            settle(dialog)
            return dialog
        }

        function pagesOf(view) {
            const pages = []
            for (let i = 0; i < view.count; ++i)
                pages.push(view.itemAt(i))
            return pages
        }

        function key(dialog, code) {
            dialog.handleKey({ key: code, accepted: false })
        }

        function checkPosition(dialog, index) {
            const carousel = dialog.carousel
            compare(carousel.currentIndex, index)
            compare(carousel.pictureView.currentIndex, index)
            compare(carousel.textView.currentIndex, index)
            compare(findChild(carousel, "pageDots").currentIndex, index)
        }

        function test_layout() {
            const dialog = makeDialog({})
            compare(dialog.width, 724)
            compare(dialog.height, 604)
            const carousel = dialog.carousel
            compare(carousel.y, 48)
            compare(carousel.width, 724)
            compare(carousel.height, 556)
            compare(carousel.pictureView.width, 724)
            compare(carousel.pictureView.height, 393)
            compare(carousel.pictureView.itemAt(0).width, 724)
            const band = findChild(carousel, "navigationBand")
            compare(band.y, 393)
            compare(band.height, 163)
            const close = findChild(dialog, "closeButton")
            compare(close.width, 48)
            compare(close.height, 48)
            compare(close.x, 724 - 48)
            compare(findChild(carousel, "pageDots").count, 3)
        }

        function test_paging_data() {
            const R = Qt.Key_Right, L = Qt.Key_Left
            return [
                { tag: "left on the first", keys: [L], expected: [0] },
                { tag: "to the end and past it", keys: [R, R, R], expected: [1, 2, 2] },
                { tag: "there and back", keys: [R, L, L], expected: [1, 0, 0] },
                { tag: "other keys", keys: [Qt.Key_Up, Qt.Key_Space, R, Qt.Key_Down], expected: [0, 0, 1, 1] },
            ]
        }

        function test_paging(data) {
            const dialog = makeDialog({})
            checkPosition(dialog, 0)
            for (let i = 0; i < data.keys.length; ++i) {
                key(dialog, data.keys[i])
                checkPosition(dialog, data.expected[i])
            }
        }

        function test_arrowsAndUseApp_data() {
            return [
                { tag: "first of three", rows: 3, moves: 0, useApp: true, back: true, backUsable: false, fwd: true, fwdUsable: true, useAppShown: false },
                { tag: "middle of three", rows: 3, moves: 1, useApp: true, back: true, backUsable: true, fwd: true, fwdUsable: true, useAppShown: false },
                { tag: "last of three", rows: 3, moves: 2, useApp: true, back: true, backUsable: true, fwd: false, fwdUsable: false, useAppShown: true },
                { tag: "last of three, no button", rows: 3, moves: 2, useApp: false, back: true, backUsable: true, fwd: true, fwdUsable: false, useAppShown: false },
                { tag: "one row", rows: 1, moves: 0, useApp: true, back: true, backUsable: false, fwd: false, fwdUsable: false, useAppShown: true },
                { tag: "one row, no button", rows: 1, moves: 0, useApp: false, back: true, backUsable: false, fwd: true, fwdUsable: false, useAppShown: false },
                { tag: "no rows", rows: 0, moves: 0, useApp: true, back: true, backUsable: true, fwd: false, fwdUsable: false, useAppShown: true },
                { tag: "no rows, no button", rows: 0, moves: 0, useApp: false, back: true, backUsable: true, fwd: true, fwdUsable: false, useAppShown: false },
            ]
        }

        function test_arrowsAndUseApp(data) {
            const dialog = makeDialog({ carouselContentModel: stage.rows(data.rows), showUseAppButton: data.useApp })
            const carousel = dialog.carousel
            for (let i = 0; i < data.moves; ++i)
                carousel.goForward()
            compare(carousel.slideCount, data.rows)
            compare(carousel.currentIndex, data.rows === 0 ? -1 : data.moves)
            compare(carousel.isLastIndex, data.moves === data.rows - 1 || data.rows === 0)
            const back = findChild(carousel, "backArrow")
            const forward = findChild(carousel, "forwardArrow")
            const useApp = findChild(carousel, "useAppButton")
            compare(back.visible, data.back)
            compare(back.usable, data.backUsable)
            compare(back.color, data.backUsable ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray)
            compare(forward.visible, data.fwd)
            compare(forward.usable, data.fwdUsable)
            compare(forward.color, data.fwdUsable ? BrisaStyle.color.lightestGray : BrisaStyle.color.gray)
            compare(forward.opacity, 0.8)
            compare(useApp.visible, data.useAppShown)
            compare(findChild(carousel, "pageDots").count, data.rows)

            // Clicks on a disabled arrow move nothing; the back arrow of an
            // empty carousel is enabled but has nowhere to go.
            const before = carousel.currentIndex
            mouseClick(back)
            compare(carousel.currentIndex, data.backUsable && before > 0 ? before - 1 : before)
            if (forward.visible) {
                const now = carousel.currentIndex
                const usable = forward.usable
                mouseClick(forward)
                compare(carousel.currentIndex, usable ? now + 1 : now)
            }
            if (useApp.visible) {
                compare(useApp.width, 94)
                compare(useApp.height, 32)
                mouseClick(useApp)
                compare(closedSpy.count, 1)
            }
        }

        function test_arrowHoverOpacity() {
            const dialog = makeDialog({})
            const forward = findChild(dialog.carousel, "forwardArrow")
            mouseMove(forward, forward.width / 2, forward.height / 2)
            tryCompare(forward, "opacity", 1)
            mouseMove(stage, stage.width - 1, stage.height - 1)
            tryCompare(forward, "opacity", 0.8)
        }

        function test_closeButton() {
            let dialog = makeDialog({})
            const close = findChild(dialog, "closeButton")
            verify(close.visible)
            mouseClick(close)
            compare(closedSpy.count, 1)
            dialog = makeDialog({ showCloseButton: false })
            verify(!findChild(dialog, "closeButton").visible)
        }

        function test_rowsAreCopiedOnce() {
            const dialog = makeDialog({})
            dialog.carouselContentModel = stage.rows(5)
            compare(dialog.carousel.slideCount, 3)
        }

        function test_fadesAndPlayback() {
            const dialog = makeDialog({})
            const carousel = dialog.carousel
            const pictures = pagesOf(carousel.pictureView)
            const texts = pagesOf(carousel.textView)
            tryCompare(pictures[0].image, "status", AnimatedImage.Ready)
            tryCompare(pictures[1].image, "status", AnimatedImage.Ready)
            compare(pictures[0].contentItem.opacity, 1)
            compare(pictures[1].contentItem.opacity, 0)
            compare(texts[0].opacity, 1)
            compare(texts[1].opacity, 0)
            verify(pictures[0].image.playing)
            verify(!pictures[1].image.playing)
            verify(!pictures[2].image.playing)

            carousel.goForward()
            for (const fade of [pictures[0].fade, texts[0].fade]) {
                compare(fade.from, 1)
                compare(fade.to, 0)
                compare(fade.duration, 200)
            }
            for (const fade of [pictures[1].fade, texts[1].fade]) {
                compare(fade.from, 0)
                compare(fade.to, 1)
                compare(fade.duration, 200)
            }
            verify(!pictures[2].fade.running)
            verify(!pictures[0].image.playing)
            verify(pictures[1].image.playing)
            tryCompare(pictures[0].contentItem, "opacity", 0)
            tryCompare(pictures[1].contentItem, "opacity", 1)
            tryCompare(texts[0], "opacity", 0)
            tryCompare(texts[1], "opacity", 1)
            // The background stays.
            compare(pictures[0].opacity, 1)
            compare(pictures[0].color, BrisaStyle.color.darkestGray)

            // Back on a page, its picture starts again from the first frame.
            tryVerify(() => pictures[1].image.currentFrame > 0)
            carousel.goBackward()
            carousel.goForward()
            compare(pictures[1].image.currentFrame, 0)
            verify(pictures[1].image.playing)
        }

        function test_slideKinds() {
            const list = [
                { headerText: "No type", bodyText: "", icon: "", iconColor: "", source: stage.gif },
                { headerText: "No source", bodyText: "", icon: "", iconColor: "", type: WCarouselImageSlide.CarouselType.Gif },
                { headerText: "Custom", bodyText: "", icon: "", iconColor: "",
                  type: WCarouselImageSlide.CarouselType.Custom, source: String(Qt.resolvedUrl("data/CustomSlide.qml")) },
                { headerText: "Odd type", bodyText: "", icon: "", iconColor: "", type: 7, source: stage.gif },
            ]
            const dialog = makeDialog({ carouselContentModel: list })
            const pictures = pagesOf(dialog.carousel.pictureView)
            compare(pictures.length, 4)
            verify(!pictures[0].isCustom)
            tryCompare(pictures[0].image, "status", AnimatedImage.Ready)
            verify(!pictures[1].isCustom)
            compare(pictures[1].image.status, AnimatedImage.Null)
            verify(pictures[2].isCustom)
            const custom = findChild(pictures[2], "slideCustom")
            tryCompare(custom, "status", Loader.Ready)
            compare(custom.item.index, 2)
            compare(custom.item.currentIndex, 0)
            compare(custom.item.width, pictures[2].width)
            compare(custom.item.height, pictures[2].height)
            verify(!pictures[3].isCustom)
            tryCompare(pictures[3].image, "status", AnimatedImage.Ready)
        }

        function test_textSlideIcon_data() {
            return [
                { tag: "default colour, dark", dark: true, icon: BrisaStyle.icon.stars, color: "", expected: "#a6ff00" },
                { tag: "default colour, light", dark: false, icon: BrisaStyle.icon.stars, color: "", expected: "#a6ff00" },
                { tag: "own colour", dark: true, icon: BrisaStyle.icon.stars, color: "#ff0000", expected: "#ff0000" },
                { tag: "no icon", dark: true, icon: "", color: "", expected: "" },
            ]
        }

        function test_textSlideIcon(data) {
            BrisaStyle.darkMode = data.dark
            const list = [{ headerText: "Sharper faces in small portraits", bodyText: "Body", icon: data.icon, iconColor: data.color, source: "" }]
            const dialog = makeDialog({ carouselContentModel: list })
            const slide = dialog.carousel.textView.itemAt(0)
            const icon = findChild(slide, "slideIcon")
            const title = findChild(slide, "slideTitle")
            compare(title.text, "Sharper faces in small portraits")
            compare(title.textFormat, Text.RichText)
            compare(icon.visible, data.icon !== "")
            // One line of title, the icon centred on it, the body 8 px below.
            const body = findChild(slide, "slideBody")
            compare(title.height, title.contentHeight)
            compare(body.y, title.height + 8)
            if (data.icon !== "") {
                compare(icon.color, data.expected)
                compare(title.x, icon.x + icon.width + 8)
                fuzzyCompare(icon.y + icon.height / 2, title.y + title.height / 2, 1)
            } else {
                compare(title.x, 0)
            }
        }

        function test_bodyLinks() {
            const list = [{ headerText: "Title", icon: "", iconColor: "", source: "",
                            bodyText: "See <a href=\"file:///etc/passwd\">this</a>" }]
            const dialog = makeDialog({ carouselContentModel: list })
            const body = findChild(dialog.carousel.textView.itemAt(0), "slideBody")
            compare(body.textFormat, Text.StyledText)
            ignoreWarning("Ignored a link that is not a web address: file:///etc/passwd")
            body.linkActivated("file:///etc/passwd")
            compare(closedSpy.count, 0)
            verify(dialog.visible)
        }
    }
}
