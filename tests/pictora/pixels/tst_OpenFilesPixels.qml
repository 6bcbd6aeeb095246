import QtQuick
import QtTest
import BrisaUI
import TControls
import pictora

// What the strip draws in both themes: current, selected, hovered and plain
// tiles, thumbnails, badges, the hover card and the sample images' button.
// The screenshots are kept in the screenshot folder for a look.
Item {
    id: test
    width: 1000
    height: 420

    property var controls: Qt.createQmlObject("import TControls; TControls {}", test)

    Component {
        id: sceneComponent
        Rectangle {
            property alias strip: _strip
            property alias tooltip: _tooltip
            width: test.width
            height: test.height
            color: BrisaStyle.color.almostBlack

            OpenFileTooltip {
                id: _tooltip
                anchors.bottom: _strip.top
                anchors.bottomMargin: 48
            }

            OpenFilesView {
                id: _strip
                y: parent.height - 131
                width: parent.width
                height: 131
                controlState: test.controls
                tooltip: _tooltip
                samplesOpen: true
            }
        }
    }

    TestCase {
        name: "OpenFilesPixels"
        when: windowShown

        function near(pixel, expected, tolerance) {
            const c = typeof expected === "string" ? Qt.color(expected) : expected
            return Math.abs(pixel.r - c.r) <= tolerance && Math.abs(pixel.g - c.g) <= tolerance
                    && Math.abs(pixel.b - c.b) <= tolerance
        }

        function check(image, x, y, expected, what) {
            const p = image.pixel(x, y)
            verify(near(p, expected, 0.03), `${what} at ${x},${y}: ${p} is not ${expected}`)
        }

        function test_strip_data() {
            return [{ tag: "dark", dark: true }, { tag: "light", dark: false }]
        }

        function test_strip(data) {
            BrisaStyle.darkMode = data.dark
            controls.reset()
            const paths = []
            for (let i = 0; i < 4; ++i)
                paths.push(testFiles.writePhoto("tile" + i + ".jpg", 300, 200, i + 3)) // qmllint disable unqualified
            paths.push(testFiles.folder + "/not-decoded.heic") // qmllint disable unqualified
            const scene = createTemporaryObject(sceneComponent, test)
            const strip = scene.strip
            controls.loadImages(paths)
            controls.setControls(0, { "Denoise": { "category": "Denoise", "model": "Severe Noise Zidi", "enabled": true,
                                                   "params": { "param1_strongv2": 0.4, "param2_strongv2": 0.2 } },
                                      "Enhance": { "category": "Enhance", "model": "Standard V2", "enabled": true,
                                                   "params": { "mode": "scale", "scale": 2, "param1": 0.3 } } })
            controls.setFilterOrder(["Denoise", "Enhance"], paths[0])
            controls.currentIndex = 0
            controls.setCrop(Qt.rect(0.1, 0.1, 0.8, 0.8), 0)
            strip.appliedToAll()
            controls.currentIndex = 1
            strip.imageModel.selectedItems = new Set([1, 3])
            wait(0)
            const view = findChild(strip, "tileList")
            for (let i = 0; i < 4; ++i)
                tryCompare(findChild(view.itemAtIndex(i), "thumbnail"), "status", Image.Ready)

            // Tile i's left edge in the scene; tiles start 16 px in.
            const left = i => 16 + i * 116
            const top = strip.y + 16
            mouseMove(view.itemAtIndex(2), 50, 40)
            tryCompare(scene.tooltip, "visible", true)
            waitForRendering(scene)
            const image = grabImage(scene)
            image.save(testFiles.screenshotFolder + "/strip-" + (data.dark ? "dark" : "light") + ".png") // qmllint disable unqualified

            // The current tile's ring: 2 px outside to 1 px inside its edge.
            check(image, left(1) - 1, top + 50, BrisaStyle.color.primeBlue, "current ring")
            check(image, left(1), top + 50, BrisaStyle.color.primeBlue, "current ring inside")
            check(image, left(1) - 3, top + 50, BrisaStyle.color.almostBlack, "outside the ring")
            // Selected and plain tiles: the name row's ground.
            check(image, left(3) + 3, top + 90, BrisaStyle.color.white, "selected ground")
            check(image, left(4) + 3, top + 90, BrisaStyle.color.darkerGray, "plain ground")
            // The hovered plain tile: its ground under white at alpha 0x20.
            const ground = BrisaStyle.color.darkerGray
            const a = 0x20 / 255
            check(image, left(2) + 3, top + 90,
                  Qt.rgba(ground.r + (1 - ground.r) * a, ground.g + (1 - ground.g) * a, ground.b + (1 - ground.b) * a, 1),
                  "hover fill")
            // The undecoded tile keeps its folder icon; a photograph fills the
            // others, square at the bottom of the picture.
            verify(findChild(view.itemAtIndex(4), "folderIcon").visible)
            verify(!near(image.pixel(left(2) + 98, top + 77), BrisaStyle.color.darkerGray, 0.03), "picture corner")
            // Tile 0 carries the badge strip; tile 4 none.
            verify(findChild(view.itemAtIndex(0), "badgeStrip").visible)
            verify(!findChild(view.itemAtIndex(4), "badgeStrip").visible)
            // The card's ground is the same grey in both themes.
            const card = scene.tooltip
            check(image, card.x + 4, card.y + card.height / 2, BrisaStyle.color._gray9, "card ground")
            compare(card.y + card.height, strip.y - 48)
        }

        function cleanupTestCase() {
            BrisaStyle.darkMode = true
        }
    }
}
