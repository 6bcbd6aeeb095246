import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "WProgressCountButton"
        when: windowShown

        Component {
            id: buttonComponent
            WProgressCountButton {
                progress: 0
                count: 0
                text: "Export"
                iconSource: BrisaStyle.icon.download
            }
        }

        SignalSpy { id: completedSpy; signalName: "queueCompleted" }
        SignalSpy { id: clickSpy; signalName: "clicked" }

        function bar(button) {
            // The progress bar is the only 3 px high child strip.
            for (let i = 0; i < button.children.length; ++i) {
                const child = button.children[i]
                if (child.height === 3 && child.item !== undefined)
                    return child.item
            }
            return null
        }

        function test_idleButtonShowsNoBadgeNorBar() {
            const button = createTemporaryObject(buttonComponent, stage, { progress: 30 })
            compare(button.height, 48)
            compare(bar(button), null)
            compare(button.color, Qt.rgba(0, 0, 0, 0))
            const idleWidth = button.width
            button.count = 2
            verify(bar(button) !== null)
            tryCompare(button, "width", idleWidth + 16 + 8)
        }

        function test_completionSequence() {
            const button = createTemporaryObject(buttonComponent, stage, { count: 3, progress: 40 })
            completedSpy.target = button
            completedSpy.clear()
            const started = Date.now()
            button.progress = 100
            // Blue at once while the check fades in, and still blue during the hold.
            tryVerify(() => Qt.colorEqual(button.color, BrisaStyle.color.primeBlue), 1000)
            wait(1200)
            verify(Qt.colorEqual(button.color, BrisaStyle.color.primeBlue))
            compare(completedSpy.count, 0)
            completedSpy.wait(3000)
            const elapsed = Date.now() - started
            verify(elapsed >= 1950 && elapsed < 2800, "completed after " + elapsed + " ms")
            compare(completedSpy.count, 1)
            // Then it fades back and drops the badge area and the bar.
            tryVerify(() => button.color.a === 0, 1000)
            compare(bar(button), null)
            wait(300)
            compare(completedSpy.count, 1)
        }

        function test_barFillGrowsAnimatedShrinksAtOnce() {
            const button = createTemporaryObject(buttonComponent, stage, { count: 1, progress: 50 })
            const strip = bar(button)
            verify(strip)
            const fill = strip.children[1]
            tryCompare(fill, "width", strip.width * 0.5)
            button.progress = 20
            compare(fill.width, strip.width * 0.2)
            button.progress = 80
            verify(fill.width < strip.width * 0.8)
            tryCompare(fill, "width", strip.width * 0.8, 500)
        }

        function test_changeColorFlashes() {
            const button = createTemporaryObject(buttonComponent, stage)
            button.changeColor()
            tryVerify(() => Qt.colorEqual(button.color, BrisaStyle.color.primeBlue), 500)
            wait(1000)
            verify(Qt.colorEqual(button.color, BrisaStyle.color.primeBlue))
            tryVerify(() => button.color.a === 0, 2000)
        }

        // A flash asked for while the button is already blue changes no colour,
        // so no colour animation ends; the flash must still end on its own.
        function test_flashWhileBlueEnds() {
            const button = createTemporaryObject(buttonComponent, stage, { count: 1, progress: 40 })
            completedSpy.target = button
            completedSpy.clear()
            button.progress = 100
            wait(400)
            verify(Qt.colorEqual(button.color, BrisaStyle.color.primeBlue))
            button.changeColor()
            completedSpy.wait(3000)
            tryVerify(() => button.color.a === 0, 2000)
        }

        function test_clickAnywhere() {
            const button = createTemporaryObject(buttonComponent, stage, { count: 1, progress: 10 })
            clickSpy.target = button
            clickSpy.clear()
            mouseClick(button, 2, 1)
            mouseClick(button, button.width - 10, button.height / 2)
            compare(clickSpy.count, 2)
        }
    }
}
