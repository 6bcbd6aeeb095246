import QtQuick
import QtTest
import pictora

// What the shader items draw on known inputs; needs a real GL context.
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
        name: "ShaderItemPixels"
        when: windowShown

        // A white picture under a darkening layer.
        Component {
            id: darkenComponent
            Rectangle {
                property alias shader: _darken
                width: 200
                height: 120
                color: "#ffffff"
                TDarkenShader {
                    id: _darken
                    amount: 0.5
                    exclude: Qt.rect(0.25, 0.25, 0.5, 0.5)
                }
            }
        }

        // A red picture, hidden, shown left of the divider over the blue ground.
        Component {
            id: splitComponent
            Item {
                property alias shader: _split
                width: 200
                height: 120
                Rectangle {
                    id: _red
                    anchors.fill: parent
                    color: "#ff0000"
                }
                TSplitViewShader {
                    id: _split
                    source: ShaderEffectSource { sourceItem: _red; hideSource: true }
                }
            }
        }

        // A picture of two halves (red left, green right), 40 x 20 at the
        // top-left, drawn again 100 px to the right and 60 px down.
        Component {
            id: cloneComponent
            Item {
                property alias shader: _clone
                width: 200
                height: 120
                Row {
                    id: _halves
                    Rectangle { width: 20; height: 20; color: "#ff0000" }
                    Rectangle { width: 20; height: 20; color: "#00ff00" }
                }
                TCloneShader {
                    id: _clone
                    x: 100
                    y: 60
                    width: 40
                    height: 20
                    source: ShaderEffectSource { sourceItem: _halves }
                }
            }
        }

        // A red picture cut by a mask drawn offscreen.
        Component {
            id: maskComponent
            Item {
                property alias shader: _masked
                property alias shape: _shape
                width: 200
                height: 120
                Rectangle {
                    id: _picture
                    width: 80
                    height: 60
                    color: "#ff0000"
                }
                TRoundedRectangle {
                    id: _shape
                    width: 80
                    height: 60
                    radius: 20
                    bottomLeftRounded: false
                    bottomRightRounded: false
                    color: "black"
                }
                TMaskShader {
                    id: _masked
                    x: 10
                    y: 10
                    width: 80
                    height: 60
                    source: ShaderEffectSource { sourceItem: _picture; hideSource: true }
                    mask: ShaderEffectSource { sourceItem: _shape; hideSource: true }
                }
            }
        }

        Component {
            id: circleComponent
            Item {
                property alias shader: _circle
                width: 200
                height: 100
                Rectangle {
                    id: _disc
                    anchors.fill: parent
                    color: "#ff0000"
                }
                TCircularShader {
                    id: _circle
                    anchors.fill: parent
                    source: ShaderEffectSource { sourceItem: _disc; hideSource: true }
                    imageWidth: 200
                    imageHeight: 100
                }
            }
        }

        function near(pixel, expected, tolerance) {
            const c = typeof expected === "string" ? Qt.color(expected) : expected
            return Math.abs(pixel.r - c.r) <= tolerance && Math.abs(pixel.g - c.g) <= tolerance
                    && Math.abs(pixel.b - c.b) <= tolerance
        }

        function check(image, x, y, expected, what) {
            const p = image.pixel(x, y)
            verify(near(p, expected, 0.02), `${what} at ${x},${y}: ${p} is not ${expected}`)
        }

        function grey(v) {
            return Qt.rgba(v, v, v, 1)
        }

        function test_darken_data() {
            return [
                { tag: "half", amount: 0.5, exclude: Qt.rect(0.25, 0.25, 0.5, 0.5), outside: grey(0.5), inside: grey(1) },
                { tag: "none", amount: 0, exclude: Qt.rect(0.25, 0.25, 0.5, 0.5), outside: grey(1), inside: grey(1) },
                { tag: "opaque", amount: 1, exclude: Qt.rect(0.25, 0.25, 0.5, 0.5), outside: grey(0), inside: grey(1) },
                { tag: "a quarter", amount: 0.25, exclude: Qt.rect(0.25, 0.25, 0.5, 0.5), outside: grey(0.75), inside: grey(1) },
                { tag: "exclude everything", amount: 0.5, exclude: Qt.rect(0, 0, 1, 1), outside: grey(1), inside: grey(1) },
                { tag: "empty exclude", amount: 0.5, exclude: Qt.rect(0, 0, 0, 0), outside: grey(0.5), inside: grey(0.5) },
            ]
        }

        function test_darken(data) {
            const holder = createTemporaryObject(darkenComponent, stage)
            holder.shader.amount = data.amount
            holder.shader.exclude = data.exclude
            waitForRendering(holder)
            const image = grabImage(stage)
            // The exclude rectangle of the first rows is 50..150 x 30..90.
            for (const point of [[10, 10], [190, 110], [45, 60], [155, 60], [100, 25], [100, 95]])
                check(image, point[0], point[1], data.outside, "outside")
            for (const point of [[100, 60], [52, 32], [148, 88]])
                check(image, point[0], point[1], data.inside, "inside")
        }

        function test_darkenIgnoresOpacity() {
            const holder = createTemporaryObject(darkenComponent, stage)
            holder.shader.opacity = 0.5
            waitForRendering(holder)
            check(grabImage(stage), 10, 10, grey(0.5), "outside")
        }

        // The divider in px of the 200 px wide item; values beyond the ends
        // act like the ends.
        function test_split_data() {
            return [
                { tag: "middle", divider: 0.5, redUpTo: 100 },
                { tag: "a quarter", divider: 0.25, redUpTo: 50 },
                { tag: "nothing", divider: 0, redUpTo: 0 },
                { tag: "everything", divider: 1, redUpTo: 200 },
                { tag: "below 0", divider: -0.5, redUpTo: 0 },
                { tag: "above 1", divider: 1.5, redUpTo: 200 },
            ]
        }

        function test_split(data) {
            const holder = createTemporaryObject(splitComponent, stage)
            compare(holder.shader.dividerValueX, 0.5)
            holder.shader.dividerValueX = data.divider
            waitForRendering(holder)
            const image = grabImage(stage)
            for (const x of [0, 49, 50, 99, 100, 150, 199])
                check(image, x, 60, x < data.redUpTo ? "#ff0000" : "#0000ff", "column")
        }

        function test_splitIgnoresOpacity() {
            const holder = createTemporaryObject(splitComponent, stage)
            holder.shader.opacity = 0.5
            waitForRendering(holder)
            const image = grabImage(stage)
            check(image, 20, 60, "#ff0000", "left")
            check(image, 180, 60, "#0000ff", "right")
        }

        function test_clone() {
            const holder = createTemporaryObject(cloneComponent, stage)
            waitForRendering(holder)
            let image = grabImage(stage)
            check(image, 10, 10, "#ff0000", "original left half")
            check(image, 30, 10, "#00ff00", "original right half")
            check(image, 105, 65, "#ff0000", "copy's left half")
            check(image, 119, 79, "#ff0000", "copy's left half, last pixel")
            check(image, 120, 60, "#00ff00", "copy's right half, first pixel")
            check(image, 139, 79, "#00ff00", "copy's right half")
            check(image, 99, 65, "#0000ff", "left of the copy")
            check(image, 140, 65, "#0000ff", "right of the copy")
            check(image, 110, 80, "#0000ff", "below the copy")
            holder.shader.opacity = 0.5
            waitForRendering(holder)
            image = grabImage(stage)
            check(image, 105, 65, "#ff0000", "copy unfaded at half opacity")
        }

        function test_mask() {
            const holder = createTemporaryObject(maskComponent, stage)
            waitForRendering(holder)
            const image = grabImage(stage)
            // The picture sits at 10..89 x 10..69; only its top corners are round.
            check(image, 50, 40, "#ff0000", "middle")
            check(image, 10, 69, "#ff0000", "square bottom-left corner")
            check(image, 89, 69, "#ff0000", "square bottom-right corner")
            check(image, 10, 10, "#0000ff", "rounded top-left corner")
            check(image, 89, 10, "#0000ff", "rounded top-right corner")
            check(image, 30, 10, "#ff0000", "top edge past the arc")
            // The arc's edge keeps the mask's anti-aliasing: between the two.
            let partial = 0
            for (let y = 10; y < 30; ++y) {
                for (let x = 10; x < 30; ++x) {
                    const p = image.pixel(x, y)
                    if (p.r > 0.1 && p.r < 0.9)
                        ++partial
                }
            }
            verify(partial >= 10, "anti-aliased pixels along the arc: " + partial)
        }

        function test_maskFadesByAlpha() {
            const holder = createTemporaryObject(maskComponent, stage)
            holder.shape.color = Qt.rgba(0, 0, 0, 0.5)
            waitForRendering(holder)
            check(grabImage(stage), 50, 40, Qt.rgba(0.5, 0, 0.5, 1), "half-faded middle")
        }

        function test_circle() {
            const holder = createTemporaryObject(circleComponent, stage)
            waitForRendering(holder)
            let image = grabImage(stage)
            // Radius 50 around (100, 50).
            check(image, 100, 50, "#ff0000", "centre")
            check(image, 52, 50, "#ff0000", "inside the left edge")
            check(image, 147, 50, "#ff0000", "inside the right edge")
            check(image, 100, 2, "#ff0000", "inside the top edge")
            check(image, 47, 50, "#0000ff", "left of the circle")
            check(image, 153, 50, "#0000ff", "right of the circle")
            check(image, 60, 12, "#0000ff", "corner of the circle's square")
            check(image, 10, 50, "#0000ff", "side strip")
            // Measured in a square image's units, the circle fills the
            // item's width and shows as an ellipse.
            holder.shader.imageWidth = 100
            waitForRendering(holder)
            image = grabImage(stage)
            check(image, 10, 50, "#ff0000", "ellipse reaches the side")
            check(image, 100, 2, "#ff0000", "ellipse top")
            check(image, 8, 8, "#0000ff", "ellipse corner")
        }
    }
}
