import QtQuick
import QtTest
import pictora

// Where the progress arc draws its track, its progress and its inner disc;
// needs a real GL context.
Item {
    id: stage
    width: 120
    height: 80

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    TestCase {
        name: "ProgressArcPixels"
        when: windowShown

        Component {
            id: barComponent
            TProgressBar {
                x: 20
                y: 20
                size: 40
                value: 0
                trackColor: "#ff0000"
                fillColor: "#00ff00"
                backgroundColor: "#0000ff"
            }
        }

        function near(pixel, expected, tolerance) {
            const c = Qt.color(expected)
            return Math.abs(pixel.r - c.r) <= tolerance && Math.abs(pixel.g - c.g) <= tolerance
                    && Math.abs(pixel.b - c.b) <= tolerance
        }

        // The pixel in the middle of the 8 px ring (radius 16), `degrees`
        // clockwise from twelve o'clock.
        function ringPixel(image, degrees) {
            const a = degrees * Math.PI / 180
            return image.pixel(Math.round(40 + 16 * Math.sin(a)), Math.round(40 - 16 * Math.cos(a)))
        }

        // Progress from twelve o'clock clockwise, the track elsewhere.
        function test_arc_data() {
            const fill = "#00ff00", track = "#ff0000"
            return [
                { tag: "quarter", value: 25, min: 0, max: 100,
                  expected: { 20: fill, 70: fill, 135: track, 225: track, 315: track } },
                { tag: "half of a shifted range", value: 25, min: 50, max: 100,
                  expected: { 45: fill, 135: fill, 160: fill, 225: track, 315: track } },
                { tag: "three quarters", value: 75, min: 0, max: 100,
                  expected: { 45: fill, 135: fill, 225: fill, 315: track } },
                { tag: "none", value: 0, min: 0, max: 100,
                  expected: { 45: track, 135: track, 225: track, 315: track } },
            ]
        }

        function test_arc(data) {
            const bar = createTemporaryObject(barComponent, stage, { value: data.value, minValue: data.min, maxValue: data.max })
            waitForRendering(bar)
            const image = grabImage(stage)
            for (const degrees in data.expected) {
                const p = ringPixel(image, Number(degrees))
                verify(near(p, data.expected[degrees], 0.1), `${degrees} degrees: ${p} is not ${data.expected[degrees]}`)
            }
            verify(near(image.pixel(40, 40), "#0000ff", 0.02), "the inner disc")
            verify(near(image.pixel(40, 29), "#0000ff", 0.1), "the disc reaches the ring")
            verify(near(image.pixel(40, 19), "#000000", 0.1), "nothing outside the ring")
        }
    }
}
