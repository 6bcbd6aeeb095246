import QtQuick
import QtTest
import TControls
import pictora

// The strip over the real session controller (the harness's `controlState`):
// rows, selection, hand-off, closing, badges, the Vureruviz dot, the hover
// card and the thumbnails of generated photographs.
Item {
    id: stage
    width: 1600
    height: 320

    // The harness's session controller.
    readonly property TControls sessionControls: controlState

    // The window's context menu as the strip sees it.
    QtObject {
        id: menu
        property bool visible: false
    }

    // A controller that counts the strip's and the tiles' questions and
    // answers the controls and filter order it is given.
    Component {
        id: recordingControls
        TControls {
            property int calculatedQueries: 0
            property var controlsAnswer: null
            property var orderAnswer: null

            function isAutopilotCalculated(path: string): bool {
                calculatedQueries += 1
                return false
            }
            function getControls(index: int): var {
                return controlsAnswer !== null ? controlsAnswer : ({})
            }
            function getFilterOrder(index: int): var {
                return orderAnswer !== null ? orderAnswer : []
            }
        }
    }

    Component {
        id: stripComponent
        Item {
            property alias strip: _strip
            property alias tooltip: _tooltip
            property alias controller: _strip.controlState
            width: stage.width
            height: stage.height

            OpenFileTooltip {
                id: _tooltip
                y: 20
            }

            OpenFilesView {
                id: _strip
                y: 180
                width: parent.width
                height: 131
                controlState: stage.sessionControls
                tooltip: _tooltip
                contextMenu: menu
            }
        }
    }

    TestCase {
        id: testCase
        name: "OpenFilesView"
        when: windowShown

        property var photos: []
        property Item host: null
        readonly property var controller: host ? host.controller : null

        function initTestCase() {
            const list = []
            for (let i = 0; i < 3; ++i) {
                const path = testFiles.writePhoto("strip" + i + ".jpg", 160, 120, i + 1)
                verify(path !== "", "photograph written")
                list.push(path)
            }
            photos = list
        }

        function init() {
            controlState.reset()
            mainSettings.autopilotRecommendFilters = false
            menu.visible = false
            host = createTemporaryObject(stripComponent, stage)
            wait(0)
        }

        property var written: ({})

        // Paths of small generated photographs "image<i>.jpg".
        function cleanup() {
            spy.target = null
            spy.signalName = ""
        }

        function names(count, start) {
            const list = []
            for (let i = (start || 0); i < (start || 0) + count; ++i) {
                const name = "image" + i + ".jpg"
                if (!written[name])
                    written[name] = testFiles.writePhoto(name, 48, 32, i + 1)
                list.push(written[name])
            }
            return list
        }

        function open(count) {
            controller.loadImages(names(count))
            wait(0)
        }

        function list() {
            return findChild(host.strip, "tileList")
        }

        function tile(index) {
            return list().itemAtIndex(index)
        }

        function selection() {
            return Array.from(host.strip.imageModel.selectedItems).sort((a, b) => a - b)
        }

        // Makes `current` the controller's image and the strip's selection
        // `members`, as the window restores a session.
        function arrange(current, members) {
            controller.currentIndex = current
            host.strip.imageModel.selectedItems = new Set(members)
            wait(0)
            compare(list().currentIndex, current)
        }

        function handed() {
            wait(0)
            return Array.from(controller.selectedImages)
        }

        function test_opening() {
            open(1)
            controller.loadImages(names(3, 10))
            compare(host.strip.imageModel.count, 4)
            compare(host.strip.imageModel.get(1).filepath, names(1, 10)[0])
            compare(controller.currentIndex, 1)
            compare(selection(), [1])
            compare(handed(), [1])
            verify(tile(1).isCurrentItem)
            verify(tile(1).selected)
            verify(!tile(0).selected)
        }

        // Several edits in one turn reach the controller as one list.
        function test_handOffOncePerTurn() {
            open(5)
            spyOn(controller, "selectedImagesChanged")
            host.strip.selectAllFiles()
            host.strip.deselectAllFiles()
            host.strip.selectAllFiles()
            compare(handed(), [0, 1, 2, 3, 4])
            compare(spy.count, 1)
        }

        SignalSpy {
            id: spy
        }

        function spyOn(target, signalName) {
            spy.target = null
            spy.signalName = signalName
            spy.target = target
            spy.clear()
            return spy
        }

        function test_closing_data() {
            return [
                { tag: "left of the current image", count: 12, current: 10, selection: [9, 10], close: 1,
                  handed: [8, 9], now: 9 },
                { tag: "current: nearest on the right", count: 6, current: 2, selection: [0, 2, 4, 5], close: 2,
                  handed: [0, 3, 4], now: 3 },
                { tag: "current: else nearest on the left", count: 6, current: 4, selection: [0, 1, 4], close: 4,
                  handed: [0, 1], now: 1 },
                { tag: "current: else image 0", count: 4, current: 2, selection: [2], close: 2, handed: [0], now: 0 },
                { tag: "the last image", count: 1, current: 0, selection: [0], close: 0, handed: [], now: -1 },
                { tag: "several", count: 5, current: 3, selection: [1, 3], close: "selected", handed: [0], now: 0 },
                { tag: "all but current", count: 5, current: 3, selection: [3], close: "others", handed: [0], now: 0 },
            ]
        }

        function test_closing(data) {
            open(data.count)
            arrange(data.current, data.selection)
            const before = host.strip.imageModel.count
            if (data.close === "selected") {
                controller.selectedImages = data.selection
                controller.closeSelectedImages()
            } else if (data.close === "others") {
                controller.closeAllImagesExceptCurrent()
            } else {
                controller.closeImage(data.close)
            }
            compare(host.strip.imageModel.count, controller.loadedImages.length)
            verify(host.strip.imageModel.count < before)
            compare(handed(), data.handed)
            compare(controller.currentIndex, data.now)
            compare(list().currentIndex, data.now)
            for (let i = 0; i < host.strip.imageModel.count; ++i)
                compare(host.strip.imageModel.get(i).filepath, controller.loadedImages[i])
        }

        function test_clicks_data() {
            return [
                { tag: "shift on to the right", selection: [3], current: 3, click: 12, shift: true,
                  result: [3, 4, 5, 6, 7, 8, 9, 10, 11, 12], now: 3 },
                { tag: "shift inside the span", selection: [2, 10], current: 10, click: 5, shift: true,
                  result: [10], now: 10 },
                { tag: "ctrl removes a member", selection: [1, 3], current: 1, click: 3, ctrl: true, result: [1], now: 1 },
                { tag: "ctrl adds a non-member", selection: [1], current: 1, click: 4, ctrl: true, result: [1, 4], now: 1 },
                { tag: "ctrl never the sole member", selection: [3], current: 1, click: 3, ctrl: true, result: [3],
                  now: 1 },
                { tag: "ctrl on the current tile", selection: [1, 3], current: 1, click: 1, ctrl: true, result: [1, 3],
                  now: 1 },
                { tag: "shift wins over ctrl", selection: [2], current: 2, click: 4, shift: true, ctrl: true,
                  result: [2, 3, 4], now: 2 },
                { tag: "plain on a member switches", selection: [1, 3], current: 1, click: 3, result: [1, 3], now: 3 },
                { tag: "plain on a non-member", selection: [1, 3], current: 1, click: 2, result: [2], now: 2 },
            ]
        }

        function test_clicks(data) {
            open(13)
            arrange(data.current, data.selection)
            host.strip.shiftPressed = data.shift === true
            host.strip.ctrlPressed = data.ctrl === true
            mouseClick(tile(data.click), 50, 40)
            compare(selection(), data.result)
            compare(handed(), data.result)
            compare(controller.currentIndex, data.now)
            compare(list().currentIndex, data.now)
        }

        function test_clicksOutsideTheTiles_data() {
            return [
                { tag: "gap between tiles", x: 16 + 100 + 8, y: 16 + 50, result: [1] },
                { tag: "top margin", x: 300, y: 6, result: [1] },
                { tag: "beyond the last tile", x: 16 + 4 * 116 + 60, y: 16 + 50, result: [0, 1, 2] },
            ]
        }

        function test_clicksOutsideTheTiles(data) {
            open(4)
            arrange(1, [0, 1, 2])
            mouseClick(host.strip, data.x, data.y)
            compare(selection(), data.result)
            compare(controller.currentIndex, 1)
        }

        function test_invert() {
            open(4)
            arrange(0, [0, 1])
            host.strip.invertSelection()
            compare(selection(), [2, 3])
            compare(handed(), [2, 3])
            compare(controller.currentIndex, 2)
            host.strip.selectAllFiles()
            host.strip.invertSelection()
            compare(selection(), [2])
            host.strip.deselectAllFiles()
            compare(selection(), [2])
        }

        function test_badges_data() {
            return [
                { tag: "second denoise", controls: { "Denoise2": { "category": "Denoise", "enabled": true } },
                  badges: ["enhancementEnabled"] },
                { tag: "enhance at scale 1", controls: { "Enhance": { "category": "Enhance", "enabled": true,
                                                                      "params": { "scale": 1 } } }, badges: [] },
                { tag: "enhance at scale 2", controls: { "Enhance": { "category": "Enhance", "enabled": true,
                                                                      "params": { "scale": 2 } } },
                  badges: ["upscaleEnabled"] },
                { tag: "cloud dust", controls: { "Dust Removal": { "category": "Cloud", "model": "DustScratch",
                                                                   "enabled": true } }, badges: ["dustEnabled"] },
                { tag: "disabled remove", controls: { "Inpaint": { "category": "Inpaint", "enabled": false } },
                  badges: ["removeObjectEnabled"] },
            ]
        }

        function test_badges(data) {
            open(2)
            const path = controller.loadedImages[1]
            controller.setControls(1, data.controls)
            controller.setFilterOrder(Object.keys(data.controls), path)
            host.strip.appliedToIndex(1)
            const roles = ["enhancementEnabled", "upscaleEnabled", "removeObjectEnabled", "refocusEnabled",
                           "dustEnabled", "brisaEnabled", "healEnabled", "cropEnabled"]
            for (const role of roles) {
                const on = data.badges.indexOf(role) >= 0
                compare(host.strip.imageModel.get(1)[role], on, role)
                compare(findChild(tile(1), "badge_" + role).visible, on, role + " icon")
            }
            compare(findChild(tile(1), "badgeStrip").visible, data.badges.length > 0)
        }

        function test_cropBadge() {
            open(1)
            controller.setCrop(Qt.rect(0.1, 0.1, 0.5, 0.5), 0)
            verify(host.strip.imageModel.get(0).cropEnabled)
            verify(findChild(tile(0), "badge_cropEnabled").visible)
            verify(findChild(tile(0), "badgeStrip").visible)
            verify(!findChild(tile(0), "autoDot").visible)
        }

        // Opening reads the controls map's keys, a refresh the filter order.
        function test_badgeNamesRead() {
            const recorder = createTemporaryObject(recordingControls, testCase)
            recorder.controlsAnswer = { "Denoise": { "category": "Denoise", "enabled": true } }
            recorder.orderAnswer = []
            host.strip.controlState = recorder
            recorder.loadImages(names(1))
            verify(host.strip.imageModel.get(0).enhancementEnabled, "opening")
            host.strip.appliedToIndex(0)
            verify(!host.strip.imageModel.get(0).enhancementEnabled, "refresh")
            host.strip.appliedToIndex(5)
            compare(host.strip.imageModel.count, 1)
        }

        function test_autoDot() {
            open(2)
            const dot = () => findChild(tile(0), "autoDot").visible
            const badgeStrip = () => findChild(tile(0), "badgeStrip").visible
            verify(!dot(), "not recommending")
            verify(!badgeStrip(), "no badge, no dot: no strip")
            mainSettings.autopilotRecommendFilters = true
            verify(dot(), "recommending")
            verify(badgeStrip())
            controller.currentIndex = 0
            controller.setAutopilotSettings({ "Denoise": { "category": "Denoise", "enabled": true, "model": "Severe Noise",
                                                           "params": {} } })
            verify(!dot(), "analysed, other filters")

            mainSettings.autopilotRecommendFilters = false
            const second = () => findChild(tile(1), "autoDot").visible
            verify(!second())
            controller.applyAutopilotToImage(controller.loadedImages[1])
            host.strip.appliedToAll()
            verify(host.strip.imageModel.get(1).applyAutopilotOnceCalculated)
            verify(second(), "applied once calculated")
        }

        function test_calculatedQueries() {
            const recorder = createTemporaryObject(recordingControls, testCase)
            host.strip.controlState = recorder
            recorder.loadImages(names(2))
            wait(0)
            const before = recorder.calculatedQueries
            recorder.autoPilotCalculated(names(1, 2)[0])
            compare(recorder.calculatedQueries, before, "another image")
            recorder.autoPilotCalculated(names(1, 1)[0])
            compare(recorder.calculatedQueries, before + 1, "its own image")
        }

        function test_hoverCard() {
            open(6)
            const tip = host.tooltip
            mouseMove(tile(5), 50, 40)
            tryCompare(tip, "visible", true)
            compare(tip.filePath, "image5.jpg")
            compare(tip.currentFile, names(1, 5)[0])
            compare(tip.visibleIndexes, { "5": true })
            compare(tip.x, 5 * 116)
            mouseMove(tile(0), 50, 40)
            compare(tip.visibleIndexes, { "0": true })
            compare(tip.x, 8)
            menu.visible = true
            verify(!tip.visible, "the menu hides the card")
            mouseMove(tile(1), 50, 40)
            verify(!tip.visible, "no card while the menu is open")
            menu.visible = false
            mouseMove(tile(2), 50, 40)
            tryCompare(tip, "visible", true)
            controller.closeImage(4)
            verify(!tip.visible, "closing hides the card")
            mouseMove(host.strip, 1500, 5)
            verify(!tip.visible)
        }

        // The card keeps 8 px inside the strip's right end.
        function test_hoverCardRightEnd() {
            host.strip.width = 400
            open(4)
            list().positionViewAtEnd()
            wait(0)
            mouseMove(tile(3), 50, 40)
            tryCompare(host.tooltip, "visible", true)
            const tileX = 3 * 116 - (list().contentX - list().originX)
            verify(tileX + host.tooltip.implicitWidth > 400 - 8, "the card would leave the strip")
            compare(host.tooltip.x, Math.max(8, 400 - host.tooltip.implicitWidth - 8))
        }

        // A card shown over a tile follows a refresh of its row.
        function test_hoverCardRefreshes() {
            open(2)
            mouseMove(tile(1), 50, 40)
            tryCompare(host.tooltip, "visible", true)
            compare(host.tooltip.filterOrder, [])
            controller.setControls(1, { "Denoise": { "category": "Denoise", "enabled": true } })
            controller.setFilterOrder(["Denoise"], controller.loadedImages[1])
            host.strip.appliedToIndex(1)
            compare(host.tooltip.filterOrder, ["Denoise"])
        }

        // A file name that looks like markup is shown as written.
        function test_plainTextNames() {
            const name = "a<b>c&amp;d.jpg"
            controller.loadImages([testFiles.writePhoto(name, 48, 32, 7)])
            wait(0)
            const label = findChild(tile(0), "nameLabel")
            compare(label.text, name)
            metrics.font = label.font
            metrics.text = name
            fuzzyCompare(label.implicitWidth, metrics.advanceWidth, 2)
            mouseMove(tile(0), 50, 40)
            tryCompare(host.tooltip, "visible", true)
            const title = findChild(host.tooltip, "title")
            compare(title.text, name)
            metrics.font = title.font
            fuzzyCompare(title.implicitWidth, metrics.advanceWidth, 2)
        }

        TextMetrics {
            id: metrics
        }

        function test_thumbnails() {
            controller.loadImages(photos.concat([testFiles.folder + "/not-decoded.heic"]))
            wait(0)
            for (let i = 0; i < photos.length; ++i) {
                tryCompare(findChild(tile(i), "thumbnail"), "status", Image.Ready)
                verify(!findChild(tile(i), "folderIcon").visible)
            }
            const raw = tile(3)
            verify(findChild(raw, "folderIcon").visible, "no picture yet")
            compare(findChild(raw, "thumbnail").sourceSize, Qt.size(1024, 1024))
            controller.setThumbnail(3, photos[0])
            compare(host.strip.imageModel.get(3).thumbnail, photos[0])
            tryCompare(findChild(raw, "thumbnail"), "status", Image.Ready)
            verify(!findChild(raw, "folderIcon").visible)
        }

        function test_menuRequests() {
            open(4)
            arrange(1, [0, 1])
            spyOn(host.strip, "menuRequestedForItem")
            mouseClick(tile(2), 30, 20, Qt.RightButton)
            compare(spy.count, 1)
            compare(spy.signalArguments[0][2], names(1, 2)[0])
            compare(spy.signalArguments[0][1], tile(2))
            compare([spy.signalArguments[0][0].x, spy.signalArguments[0][0].y], [30, 20])
            const button = findChild(tile(3), "menuButton")
            mouseClick(button, 6, 6)
            compare(spy.count, 2)
            compare(spy.signalArguments[1][2], names(1, 3)[0])
            const point = button.mapToItem(tile(3), 6, 6)
            compare([spy.signalArguments[1][0].x, spy.signalArguments[1][0].y], [point.x, point.y])
            compare(selection(), [0, 1])
            compare(controller.currentIndex, 1)
        }

        function test_hideSamples() {
            open(3)
            const button = findChild(host.strip, "hideSamplesButton")
            verify(!button.visible)
            host.strip.samplesOpen = true
            verify(button.visible)
            compare(button.x, 16 + 3 * 116)
            spyOn(host.strip, "closeSamples")
            mouseClick(button)
            compare(spy.count, 1)
        }

        function test_thumbnailWindow() {
            compare(host.strip.leftmostVisibleIndex, -2)
            open(30)
            compare(host.strip.leftmostVisibleIndex, -2)
            compare(host.strip.rightmostVisibleIndex, 2 + Math.ceil((1600 - 32) / 116))
            list().positionViewAtIndex(10, ListView.Beginning)
            wait(0)
            compare(host.strip.leftmostVisibleIndex, 8)
            compare(host.strip.rightmostVisibleIndex, 12 + Math.ceil((1600 - 32) / 116))
        }

        function test_currentFollowsController() {
            host.strip.width = 500
            open(30)
            controller.currentIndex = 25
            wait(0)
            compare(list().currentIndex, 25)
            const view = list()
            verify(view.contentX + view.width >= 25 * 116 + 100, "the tile is shown")
            verify(view.contentX <= 25 * 116)
        }

        function test_wheel() {
            host.strip.width = 500
            open(30)
            const view = list()
            mouseWheel(tile(1), 50, 40, 0, -120)
            verify(view.contentX > 0, "down moves on")
            const moved = view.contentX
            mouseWheel(tile(1), 50, 40, 0, 120)
            verify(view.contentX < moved, "up moves back")
        }
    }
}
