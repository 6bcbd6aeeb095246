import QtQuick
import QtTest
import pictora

// What the per-corner rounded rectangle draws; needs a real GL context.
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
        name: "RoundedRectanglePixels"
        when: windowShown

        Component {
            id: rectComponent
            TRoundedRectangle {
                x: 10
                y: 10
                width: 80
                height: 60
                radius: 12
                color: "#ff0000"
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

        // The outermost pixel of each corner, in stage coordinates.
        readonly property var corners: [[10, 10], [89, 10], [10, 69], [89, 69]]

        // flags: top-left, top-right, bottom-left, bottom-right.
        function test_corners_data() {
            return [
                { tag: "all rounded", flags: [true, true, true, true] },
                { tag: "all square", flags: [false, false, false, false] },
                { tag: "tab", flags: [true, true, false, false] },
                { tag: "one corner", flags: [false, true, false, false] },
            ]
        }

        function test_corners(data) {
            const rect = createTemporaryObject(rectComponent, stage, {
                topLeftRounded: data.flags[0], topRightRounded: data.flags[1],
                bottomLeftRounded: data.flags[2], bottomRightRounded: data.flags[3] })
            waitForRendering(rect)
            const image = grabImage(stage)
            for (let i = 0; i < 4; ++i)
                check(image, corners[i][0], corners[i][1], data.flags[i] ? "#0000ff" : "#ff0000", "corner " + i)
            check(image, 50, 40, "#ff0000", "middle")
            check(image, 10, 40, "#ff0000", "left edge")
            check(image, 9, 40, "#0000ff", "outside")
            check(image, 90, 40, "#0000ff", "outside")
        }

        // A translucent colour is even over the whole shape: no quarter is
        // drawn twice.
        function test_translucentIsEven() {
            const rect = createTemporaryObject(rectComponent, stage, {
                color: Qt.rgba(1, 0, 0, 0.5), bottomLeftRounded: false, bottomRightRounded: false })
            waitForRendering(rect)
            const image = grabImage(stage)
            const expected = Qt.rgba(0.5, 0, 0.5, 1)
            for (const point of [[20, 20], [80, 20], [20, 60], [80, 60], [10, 69], [50, 40]])
                check(image, point[0], point[1], expected, "fill")
            check(image, 10, 10, "#0000ff", "rounded corner")
        }

        // A border follows the square corners and is drawn inside the edge.
        function test_borderFollowsCorners() {
            const rect = createTemporaryObject(rectComponent, stage, { topRightRounded: false })
            rect.border.width = 3
            rect.border.color = "#00ff00"
            waitForRendering(rect)
            const image = grabImage(stage)
            check(image, 89, 10, "#00ff00", "square corner")
            check(image, 87, 12, "#00ff00", "square corner, inner border pixel")
            check(image, 86, 13, "#ff0000", "inside the border")
            check(image, 10, 10, "#0000ff", "rounded corner")
            check(image, 50, 10, "#00ff00", "top edge")
            check(image, 50, 69, "#00ff00", "bottom edge")
            check(image, 50, 40, "#ff0000", "middle")
        }

        // A border given by its colour alone is 1 px wide, as on a Rectangle.
        Component {
            id: colourBorderComponent
            TRoundedRectangle {
                x: 10
                y: 10
                width: 80
                height: 60
                radius: 12
                color: "#ff0000"
                topLeftRounded: false
                border.color: "#00ff00"
            }
        }

        function test_borderByColourAlone() {
            const rect = createTemporaryObject(colourBorderComponent, stage)
            waitForRendering(rect)
            const image = grabImage(stage)
            check(image, 10, 10, "#00ff00", "square corner")
            check(image, 11, 11, "#ff0000", "inside the border")
            check(image, 50, 69, "#00ff00", "bottom edge")
            check(image, 50, 68, "#ff0000", "above the bottom edge")
        }

        // With a transparent colour nothing is drawn, whatever the corners.
        function test_transparentDrawsNothing() {
            const rect = createTemporaryObject(rectComponent, stage, {
                color: "transparent", topLeftRounded: false })
            waitForRendering(rect)
            const image = grabImage(stage)
            check(image, 10, 10, "#0000ff", "square corner")
            check(image, 50, 40, "#0000ff", "middle")
        }

        // Opacity fades the drawing like any item's.
        function test_opacity() {
            const rect = createTemporaryObject(rectComponent, stage, { opacity: 0.5, topLeftRounded: false })
            waitForRendering(rect)
            const image = grabImage(stage)
            check(image, 50, 40, Qt.rgba(0.5, 0, 0.5, 1), "middle")
            check(image, 10, 10, Qt.rgba(0.5, 0, 0.5, 1), "square corner")
        }
    }
}
