import QtQuick
import QtTest
import pictora

// The start screen's dot grid, drawn from tiles, against the background
// shader it stands for, pixel for pixel, on canvases of odd and even sizes
// placed away from the window's corner.
Item {
    id: stage
    width: 240
    height: 150

    Rectangle {
        anchors.fill: parent
        color: "#1e1e1e"
    }

    Component {
        id: tilesComponent
        DotGrid {}
    }

    Component {
        id: shaderComponent
        ShaderEffect {
            property size canvasSize: Qt.size(width, height)
            property real dotSize: 2.1
            property real dotColorR: 1
            property real dotColorG: 1
            property real dotColorB: 1
            property real dotColorA: 0x24 / 255
            property real spacing: 50
            fragmentShader: "qrc:/shaders/image-bg.frag.qsb"
        }
    }

    TestCase {
        name: "DotGridPixels"
        when: windowShown

        function draw(component: Component, data: var): var {
            const item = createTemporaryObject(component, stage,
                                               { x: data.x, y: data.y, width: data.width, height: data.height })
            verify(item)
            waitForRendering(item)
            const image = grabImage(stage)
            item.destroy()
            wait(0)
            return image
        }

        function test_sameAsShader_data() {
            return [
                { tag: "odd x odd", x: 3, y: 5, width: 201, height: 131 },
                { tag: "odd x even", x: 3, y: 5, width: 201, height: 130 },
                { tag: "even x odd", x: 2, y: 4, width: 200, height: 131 },
                { tag: "even x even", x: 2, y: 4, width: 200, height: 130 },
                { tag: "a centre on a cell's corner", x: 7, y: 1, width: 100, height: 100 },
                { tag: "smaller than a cell", x: 11, y: 9, width: 37, height: 28 },
            ]
        }

        function test_sameAsShader(data) {
            const reference = draw(shaderComponent, data)
            const tiles = draw(tilesComponent, data)
            let dots = 0
            const wrong = []
            for (let y = 0; y < stage.height; ++y) {
                for (let x = 0; x < stage.width; ++x) {
                    const expected = reference.pixel(x, y)
                    if (!Qt.colorEqual(expected, "#1e1e1e"))
                        ++dots
                    if (!Qt.colorEqual(tiles.pixel(x, y), expected) && wrong.length < 8)
                        wrong.push(x + "," + y + ": " + tiles.pixel(x, y) + " for " + expected)
                }
            }
            verify(dots > 0, "the shader drew no dot")
            verify(wrong.length === 0, wrong.join("; "))
        }
    }
}
