import QtQuick
import QtQuick.Shapes
import QtTest
import pictora

Item {
    id: root
    width: 100
    height: 100

    Component {
        id: barComponent
        TProgressBar {
            value: 0
        }
    }

    TestCase {
        name: "TProgressBar"
        when: windowShown

        // The disc, the track and the progress arc, in drawing order.
        function paths(bar) {
            let found = []
            for (let i = 0; i < bar.data.length; ++i) {
                if (bar.data[i].pathElements !== undefined)
                    found.push(bar.data[i])
            }
            compare(found.length, 3)
            return found
        }

        // The value counts from zero; a full circle is the length of the range.
        function test_sweep_data() {
            return [
                { tag: "quarter", value: 25, min: 0, max: 100, sweep: 90 },
                { tag: "half of a shifted range", value: 25, min: 50, max: 100, sweep: 180 },
                { tag: "full", value: 100, min: 0, max: 100, sweep: 360 },
                { tag: "none", value: 0, min: 0, max: 100, sweep: 0 },
                { tag: "empty range", value: 5, min: 3, max: 3, sweep: 0 },
            ]
        }

        function test_sweep(data) {
            compare(ProgressArc.sweepAngle(data.value, data.min, data.max), data.sweep)
            const bar = createTemporaryObject(barComponent, root, { value: data.value, minValue: data.min, maxValue: data.max })
            const arc = paths(bar)[2].pathElements[0]
            compare(arc.startAngle, -90)
            compare(arc.sweepAngle, data.sweep)
        }

        // The track width is a fifth of the size, truncated; the ring lies
        // between the outer edge and one track width inside it.
        function test_geometry_data() {
            return [
                { tag: "default", size: 14, track: 2 },
                { tag: "24", size: 24, track: 4 },
                { tag: "9", size: 9, track: 1 },
            ]
        }

        function test_geometry(data) {
            const bar = createTemporaryObject(barComponent, root, { size: data.size })
            compare(bar.trackWidth, data.track)
            compare(bar.width, data.size)
            compare(bar.height, data.size)
            const disc = paths(bar)[0].pathElements[0]
            const track = paths(bar)[1]
            compare(disc.radiusX, data.size / 2 - data.track)
            compare(track.strokeWidth, data.track)
            compare(track.pathElements[0].radiusX, data.size / 2 - data.track / 2)
            compare(track.pathElements[0].sweepAngle, 360)
        }

        function test_colours() {
            const bar = createTemporaryObject(barComponent, root)
            compare(paths(bar)[0].fillColor, Qt.color("transparent"))
            compare(paths(bar)[1].strokeColor, baseTheme.color.base35)
            compare(paths(bar)[2].strokeColor, baseTheme.color.base10)
        }
    }
}
