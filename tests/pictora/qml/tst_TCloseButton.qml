import QtQuick
import QtTest
import pictora

Item {
    id: stage
    width: 300
    height: 200

    TestCase {
        id: testCase
        name: "TCloseButton"
        when: windowShown

        Component {
            id: panelComponent
            Rectangle {
                property alias button: _button
                property alias closes: _closes
                width: 300
                height: 200
                color: "black"
                TCloseButton {
                    id: _button
                }
                SignalSpy {
                    id: _closes
                    target: _button
                    signalName: "close"
                }
            }
        }

        function test_placement() {
            const panel = createTemporaryObject(panelComponent, stage)
            const button = panel.button
            compare(button.width, 36)
            compare(button.height, 36)
            compare(button.x, 300 - 36)
            compare(button.y, 0)
            verify(Qt.colorEqual(button.iconColor, baseTheme.color.base30)) // qmllint disable unqualified
            verify(Qt.colorEqual(button.iconHoveredColor, baseTheme.color.base35)) // qmllint disable unqualified
            const row = button.children[0]
            compare(row.width, 16)
            compare(row.height, 16)
            const rowInPanel = row.mapToItem(panel, 0, 0)
            compare(rowInPanel.x + row.width, 290)
            compare(rowInPanel.y, 10)
            const image = findChild(button, "closeIcon")
            compare(image.width, 10)
            compare(image.height, 10)
            compare(image.source.toString(), "qrc:/icons/close-10.png")
            const imageInPanel = image.mapToItem(panel, 0, 0)
            compare(imageInPanel.x + image.width, 287)
            compare(imageInPanel.y, 13)
            tryCompare(image, "status", Image.Ready)
        }

        // Points in the button's own coordinates: the 16 x 16 area is 10..26.
        function test_clickArea_data() {
            return [
                { tag: "centre", x: 18, y: 18, closes: 1 },
                { tag: "inner corner", x: 10, y: 10, closes: 1 },
                { tag: "far corner", x: 25, y: 25, closes: 1 },
                { tag: "left margin", x: 5, y: 18, closes: 0 },
                { tag: "top margin", x: 18, y: 4, closes: 0 },
                { tag: "right margin", x: 30, y: 18, closes: 0 },
                { tag: "bottom margin", x: 18, y: 32, closes: 0 },
            ]
        }

        function test_clickArea(data) {
            const panel = createTemporaryObject(panelComponent, stage)
            mouseClick(panel.button, data.x, data.y)
            compare(panel.closes.count, data.closes)
        }

        function test_hoverTint() {
            const panel = createTemporaryObject(panelComponent, stage)
            const image = findChild(panel.button, "closeIcon")
            const area = findChild(panel.button, "closeArea")
            compare(area.cursorShape, Qt.PointingHandCursor)
            mouseMove(panel.button, 2, 2)
            verify(Qt.colorEqual(image.color, baseTheme.color.base30)) // qmllint disable unqualified
            mouseMove(panel.button, 18, 18)
            tryVerify(() => Qt.colorEqual(image.color, baseTheme.color.base35)) // qmllint disable unqualified
            panel.button.iconHoveredColor = "#FF0000"
            verify(Qt.colorEqual(image.color, "#FF0000"))
            mouseMove(panel.button, 32, 32)
            tryVerify(() => Qt.colorEqual(image.color, baseTheme.color.base30)) // qmllint disable unqualified
        }
    }
}
