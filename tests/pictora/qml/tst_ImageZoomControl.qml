import QtQuick
import QtTest
import pictora

// The zoom list: its rows, the current row, the clamping of every zoom and
// the zoom change that follows an upscale.
Item {
    id: stage
    width: 200
    height: 100

    Component {
        id: zoomComponent
        ImageZoomControl {
            currentScale: 1
            fitScale: 0.3
        }
    }

    TestCase {
        name: "ImageZoomControl"
        when: windowShown

        property var zoom: null

        function init() {
            mainSettings.updateZoomAfterUpscale = false // qmllint disable unqualified
            zoom = createTemporaryObject(zoomComponent, stage)
        }

        function cleanup() {
            mainSettings.updateZoomAfterUpscale = false // qmllint disable unqualified
        }

        function texts() {
            return zoom.rows.map(r => r.text.replace(/<[^>]*>/g, ""))
        }

        function currentText() {
            return texts()[zoom.currentIndex]
        }

        function test_rows_data() {
            return [
                { tag: "fit 0.3", fit: 0.3, texts: ["Fit 30%", "33%", "50%", "67%", "100%", "200%", "400%", "800%"] },
                { tag: "fit 1.5", fit: 1.5, texts: ["100%", "Fit 150%", "200%", "400%", "800%"] },
                { tag: "fit 0", fit: 0,
                  texts: ["6%", "12%", "25%", "33%", "50%", "67%", "Fit 0%", "100%", "200%", "400%", "800%"] }
            ]
        }

        function test_rows(data) {
            zoom.fitScale = data.fit
            compare(texts(), data.texts)
        }

        function test_fitOfAStep() {
            zoom.fitScale = 0.5
            compare(texts().slice(0, 2), ["Fit 50%", "50%"])
            zoom.setZoomLevel(0.5)
            compare(currentText(), "Fit 50%")
            compare(zoom.displayText, "50%")
        }

        function test_fitAboveTheLargestZoom() {
            zoom.fitScale = 10
            zoom.setToFit()
            compare(zoom.currentZoom, 8)
            compare(currentText(), "800%")
        }

        function test_fitOfNothing() {
            zoom.fitScale = -1
            compare(zoom.rows.length, 11)
            compare(zoom.rows.find(r => r.text.indexOf("Fit") === 0).value, 1)
            zoom.setZoomLevel(0.01)
            compare(zoom.currentZoom, 0.06)
        }

        function test_clampedAndStepped_data() {
            return [
                { tag: "above 8", fit: 0.3, set: 20, expected: 8 },
                { tag: "below the first row", fit: 0.3, set: 0.1, expected: 0.3 },
                { tag: "fit above 1 keeps 100%", fit: 1.5, set: 0.5, expected: 1 },
                { tag: "between rows kept", fit: 0.3, set: 1.234, expected: 1.234 }
            ]
        }

        function test_clampedAndStepped(data) {
            zoom.fitScale = data.fit
            zoom.setZoomLevel(data.set)
            compare(zoom.currentZoom, data.expected)
        }

        function test_incrementAndDecrement() {
            zoom.fitScale = 0.5
            zoom.setZoomLevel(0.67)
            zoom.incrementZoom()
            compare(zoom.currentZoom, 1)
            zoom.setZoomLevel(8)
            zoom.incrementZoom()
            compare(zoom.currentZoom, 8)
            zoom.setToFit()
            zoom.decrementZoom()
            compare(zoom.currentZoom, 0.5)
        }

        function test_upscaleZoomsOut_data() {
            return [
                { tag: "setting on", on: true, fit: 0.3, expected: 0.5 },
                { tag: "setting on, fit above", on: true, fit: 0.8, expected: 0.8 },
                { tag: "setting off", on: false, fit: 0.3, expected: 1 }
            ]
        }

        function test_upscaleZoomsOut(data) {
            mainSettings.updateZoomAfterUpscale = data.on // qmllint disable unqualified
            zoom.fitScale = data.fit
            zoom.setZoomLevel(1)
            zoom.currentScale = 2
            compare(zoom.currentZoom, data.expected)
        }

        function test_rebuildKeepsTheZoom() {
            zoom.setZoomLevel(2)
            zoom.fitScale = 0.2
            compare(zoom.currentZoom, 2)
            compare(currentText(), "200%")
        }
    }
}
