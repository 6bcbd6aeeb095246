import QtQuick
import QtTest
import pictora

Item {
    id: stage
    width: 300
    height: 300

    TestCase {
        id: testCase
        name: "TBlockingOverlay"
        when: windowShown

        Component {
            id: sceneComponent
            Item {
                property alias overlay: _overlay
                property alias beneath: _beneath
                property alias flick: _flick
                property alias clicks: _clicks
                width: 300
                height: 300

                Flickable {
                    id: _flick
                    anchors.fill: parent
                    contentHeight: 3000
                    MouseArea {
                        id: _beneath
                        width: 300
                        height: 300
                        hoverEnabled: true
                        acceptedButtons: Qt.AllButtons
                    }
                }
                TBlockingOverlay {
                    id: _overlay
                }
                SignalSpy {
                    id: _clicks
                    target: _overlay
                    signalName: "clicked"
                }
            }
        }

        function test_look() {
            const scene = createTemporaryObject(sceneComponent, stage)
            compare(scene.overlay.width, 300)
            compare(scene.overlay.height, 300)
            verify(Qt.colorEqual(scene.overlay.color, "black"))
            compare(scene.overlay.opacity, 0.5)
        }

        function test_clicks_data() {
            return [
                { tag: "left", button: Qt.LeftButton },
                { tag: "right", button: Qt.RightButton },
            ]
        }

        function test_clicks(data) {
            const scene = createTemporaryObject(sceneComponent, stage)
            mouseClick(scene.overlay, 120, 80, data.button, Qt.ShiftModifier)
            compare(scene.clicks.count, 1)
            const mouse = scene.clicks.signalArguments[0][0]
            compare(mouse.button, data.button)
            compare(mouse.x, 120)
            compare(mouse.y, 80)
            compare(mouse.modifiers & Qt.ShiftModifier, Qt.ShiftModifier)
            verify(!scene.beneath.pressed)
        }

        function test_middleButtonGoesThrough() {
            const scene = createTemporaryObject(sceneComponent, stage)
            mousePress(scene.overlay, 50, 50, Qt.MiddleButton)
            verify(scene.beneath.pressed)
            compare(scene.beneath.pressedButtons, Qt.MiddleButton)
            mouseRelease(scene.overlay, 50, 50, Qt.MiddleButton)
            compare(scene.clicks.count, 0)
        }

        function test_hoverStopsAtOverlay() {
            const scene = createTemporaryObject(sceneComponent, stage)
            mouseMove(scene.overlay, 100, 100)
            mouseMove(scene.overlay, 110, 120)
            verify(!scene.beneath.containsMouse)
        }

        function test_wheelScrollsNothing() {
            const scene = createTemporaryObject(sceneComponent, stage)
            mouseWheel(scene.overlay, 100, 100, 0, -360)
            wait(50)
            compare(scene.flick.contentY, 0)
            // Without the overlay the same wheel scrolls.
            scene.overlay.visible = false
            mouseWheel(scene.flick, 100, 100, 0, -360)
            tryVerify(() => scene.flick.contentY > 0)
        }
    }
}
