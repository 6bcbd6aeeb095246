import QtQuick
import QtTest
import BrisaUI

// What shader effects draw; needs a real GL context (xcb under Xvfb).
Item {
    id: stage
    width: 200
    height: 120

    Rectangle {
        anchors.fill: parent
        color: "#0000ff"
    }

    TestCase {
        id: testCase
        name: "Pixels"
        when: windowShown

        Component {
            id: iconComponent
            WIconImage {
                width: 32
                height: 32
                sourceSize: Qt.size(32, 32)
                source: BrisaStyle.icon.checkboxPartial
                fillMode: Image.Stretch
            }
        }

        // An icon whose colour follows the pointer, as buttons tint theirs.
        Component {
            id: hoverIconComponent
            MouseArea {
                property alias icon: _hoverIcon
                width: 32
                height: 32
                hoverEnabled: true
                WIconImage {
                    id: _hoverIcon
                    anchors.fill: parent
                    sourceSize: Qt.size(32, 32)
                    source: BrisaStyle.icon.checkboxPartial
                    fillMode: Image.Stretch
                    color: parent.containsMouse ? "#00ff00" : "#ff0000"
                }
            }
        }

        Component {
            id: cropComponent
            Item {
                property alias shader: crop
                width: 40
                height: 20
                Rectangle {
                    id: red
                    width: 40
                    height: 20
                    color: "#ff0000"
                }
                WCircularCropShader {
                    id: crop
                    anchors.fill: parent
                    source: ShaderEffectSource { sourceItem: red; hideSource: true }
                    imageWidth: 40
                    imageHeight: 20
                }
            }
        }

        // Red through a mask that is opaque on its left half and half
        // transparent on its right half.
        Component {
            id: maskComponent
            Item {
                width: 40
                height: 20
                Rectangle {
                    id: _red
                    anchors.fill: parent
                    color: "#ff0000"
                }
                Row {
                    id: _shape
                    Rectangle { width: 20; height: 20; color: "#ffffff" }
                    Rectangle { width: 20; height: 20; color: "#80ffffff" }
                }
                WMaskShader {
                    anchors.fill: parent
                    source: ShaderEffectSource { sourceItem: _red; hideSource: true }
                    mask: ShaderEffectSource { sourceItem: _shape; hideSource: true }
                }
            }
        }

        Component {
            id: spinnerComponent
            WBusySpinner {
                size: 32
                running: true
            }
        }

        Component {
            id: userIconComponent
            WUserIcon { iconSource: BrisaStyle.icon.avatarDark }
        }

        function near(pixel, expected, tolerance) {
            const c = Qt.color(expected)
            return Math.abs(pixel.r - c.r) <= tolerance && Math.abs(pixel.g - c.g) <= tolerance
                    && Math.abs(pixel.b - c.b) <= tolerance
        }

        function pixelOf(image, x, y) {
            return image.pixel(x, y)
        }

        function test_iconIsTinted() {
            const icon = createTemporaryObject(iconComponent, stage, { color: "#ff2156" })
            tryCompare(icon, "status", Image.Ready)
            waitForRendering(icon)
            let image = grabImage(icon)
            // The bar fills the drawing: its middle takes the tint, alpha kept.
            verify(near(image.pixel(16, 16), "#ff2156", 0.02), String(image.pixel(16, 16)))
            icon.color = "#a6ff00"
            waitForRendering(icon)
            image = grabImage(icon)
            verify(near(image.pixel(16, 16), "#a6ff00", 0.02), String(image.pixel(16, 16)))
            icon.color = "#4198ff"
            waitForRendering(icon)
            image = grabImage(icon)
            verify(near(image.pixel(16, 16), "#4198ff", 0.02), String(image.pixel(16, 16)))
        }

        // The drawing is white: a colour's alpha mixes it with the drawing's
        // own colour, and "transparent" leaves the drawing as it is.
        function test_iconColourMix_data() {
            return [
                { tag: "opaque", color: "#2040c0", expected: "#2040c0" },
                { tag: "half", color: "#80ff0000", expected: "#ff7f7f" },
                { tag: "transparent", color: "transparent", expected: "#ffffff" },
            ]
        }

        function test_iconColourMix(data) {
            const icon = createTemporaryObject(iconComponent, stage, { color: data.color })
            tryCompare(icon, "status", Image.Ready)
            waitForRendering(icon)
            const image = grabImage(icon)
            verify(near(image.pixel(16, 16), data.expected, 0.02), String(image.pixel(16, 16)))
        }

        // The tint keeps the drawing's alpha: over the blue ground, the red
        // of a red icon's rounded edge is its coverage, as a white icon's is.
        function test_iconEdgeKeepsItsAlpha() {
            const white = createTemporaryObject(iconComponent, stage, { color: "transparent" })
            const red = createTemporaryObject(iconComponent, stage, { x: 40, color: "#ff0000" })
            tryCompare(white, "status", Image.Ready)
            tryCompare(red, "status", Image.Ready)
            waitForRendering(red)
            const a = grabImage(white)
            const b = grabImage(red)
            let partial = 0
            for (const [x, y] of [[0, 0], [1, 1], [2, 2], [0, 3], [31, 31], [30, 30]]) {
                const coverage = a.pixel(x, y).r
                if (coverage > 0.05 && coverage < 0.95)
                    ++partial
                verify(Math.abs(b.pixel(x, y).r - coverage) <= 0.02, `(${x}, ${y}): ${b.pixel(x, y)} vs ${a.pixel(x, y)}`)
                verify(b.pixel(x, y).g <= 0.02, `no green at (${x}, ${y})`)
            }
            verify(partial > 0, "the corners have partly covered pixels")
        }

        function test_hoverRetintsIcon() {
            const holder = createTemporaryObject(hoverIconComponent, stage, { x: 100, y: 60 })
            tryCompare(holder.icon, "status", Image.Ready)
            waitForRendering(holder)
            verify(near(grabImage(holder).pixel(16, 16), "#ff0000", 0.02))
            mouseMove(holder, 16, 16)
            tryVerify(() => holder.containsMouse)
            waitForRendering(holder)
            verify(near(grabImage(holder).pixel(16, 16), "#00ff00", 0.02), String(grabImage(holder).pixel(16, 16)))
            mouseMove(stage, 5, 5)
            tryVerify(() => !holder.containsMouse)
            waitForRendering(holder)
            verify(near(grabImage(holder).pixel(16, 16), "#ff0000", 0.02))
        }

        function test_themeSwitchRetintsIcons() {
            const icon = createTemporaryObject(iconComponent, stage)
            tryCompare(icon, "status", Image.Ready)
            waitForRendering(icon)
            verify(near(grabImage(icon).pixel(16, 16), "#979797", 0.02))
            BrisaStyle.darkMode = false
            waitForRendering(icon)
            verify(near(grabImage(icon).pixel(16, 16), "#353535", 0.02))
            BrisaStyle.darkMode = true
        }

        function test_circularCrop() {
            const holder = createTemporaryObject(cropComponent, stage, { x: 20, y: 20 })
            waitForRendering(holder)
            const image = grabImage(stage)
            // Centre disc of diameter 20 inside the 40 x 20 source.
            verify(near(image.pixel(40, 30), "#ff0000", 0.01), "centre")
            verify(near(image.pixel(31, 30), "#ff0000", 0.01), "inside the left edge of the disc")
            // The 10 px strips at both ends are not drawn: the ground shows.
            verify(near(image.pixel(25, 30), "#0000ff", 0.01), "left strip")
            verify(near(image.pixel(55, 30), "#0000ff", 0.01), "right strip")
            // Corners of the disc's square are cut away.
            verify(near(image.pixel(31, 21), "#0000ff", 0.01), "corner")
        }

        function test_maskFadesBySourceAlpha() {
            const holder = createTemporaryObject(maskComponent, stage, { x: 20, y: 60 })
            waitForRendering(holder)
            const image = grabImage(stage)
            verify(near(image.pixel(30, 70), "#ff0000", 0.01), "opaque half")
            // Half of the red over the blue ground.
            verify(near(image.pixel(50, 70), "#7f007f", 0.02), "half-transparent half")
        }

        function test_spinnerDrawsInItsColour() {
            const spinner = createTemporaryObject(spinnerComponent, stage)
            waitForRendering(spinner)
            const image = grabImage(spinner)
            let coloured = 0
            for (let y = 0; y < 32; ++y)
                for (let x = 0; x < 32; ++x)
                    if (near(image.pixel(x, y), "#f2f2f2", 0.05))
                        ++coloured
            verify(coloured > 20, "arc pixels: " + coloured)
        }

        function test_userIconIsRound() {
            const icon = createTemporaryObject(userIconComponent, stage, { x: 100, y: 40 })
            waitForRendering(icon)
            const image = grabImage(icon)
            // The avatar's own ground shows in the middle, the circle's grey at
            // the avatar's corners, the transparent root (blue ground) outside.
            verify(near(image.pixel(28, 16), "#b0b0b0", 0.06) || near(image.pixel(28, 16), "#353535", 0.06),
                   "avatar centre " + image.pixel(28, 16))
            verify(near(image.pixel(17, 9), "#2b2b2b", 0.02), "circle outside the disc " + image.pixel(17, 9))
            verify(near(image.pixel(2, 2), "#0000ff", 0.01), "outside the circle")
        }

        // A pre-cropped avatar is drawn as is; it must give the very pixels
        // the crop effect gives its square original, hover ground included.
        function test_preCroppedAvatarMatchesTheCrop_data() {
            return [
                { tag: "dark", original: BrisaStyle.icon.avatarDark, round: BrisaStyle.icon.avatarDarkRound },
                { tag: "light", original: BrisaStyle.icon.avatarLight, round: BrisaStyle.icon.avatarLightRound }
            ]
        }

        function test_preCroppedAvatarMatchesTheCrop(data) {
            const cropped = createTemporaryObject(userIconComponent, stage,
                                                  { x: 10, y: 10, iconSource: data.original })
            const drawn = createTemporaryObject(userIconComponent, stage,
                                                { x: 100, y: 60, iconSource: data.round, preCropped: true })
            verify(findChild(drawn, "preCroppedAvatar").visible)
            tryCompare(findChild(drawn, "preCroppedAvatar"), "status", Image.Ready)
            waitForRendering(stage)
            const a = grabImage(cropped)
            const b = grabImage(drawn)
            let differing = 0
            for (let y = 0; y < a.height; ++y)
                for (let x = 0; x < a.width; ++x)
                    if (!Qt.colorEqual(a.pixel(x, y), b.pixel(x, y)))
                        ++differing
            compare(differing, 0)
        }
    }
}
