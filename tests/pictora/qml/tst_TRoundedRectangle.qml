import QtQuick
import QtTest
import pictora

Item {
    id: stage
    width: 300
    height: 200

    TestCase {
        id: testCase
        name: "TRoundedRectangle"
        when: windowShown

        Component {
            id: rectComponent
            TRoundedRectangle {
                width: 100
                height: 60
                radius: 8
                color: "#336699"
                Item { objectName: "content" }
            }
        }

        function plainOf(rect) { return rect.children[0] }
        function shapeOf(rect) { return rect.children[1] }

        function test_defaults() {
            const rect = createTemporaryObject(rectComponent, stage)
            verify(rect.topLeftRounded && rect.topRightRounded && rect.bottomLeftRounded && rect.bottomRightRounded)
            // All corners rounded: an ordinary rounded rectangle.
            verify(plainOf(rect).visible)
            verify(!shapeOf(rect).visible)
            compare(plainOf(rect).radius, 8)
            verify(Qt.colorEqual(plainOf(rect).color, "#336699"))
            // Content comes after the drawing, so it is drawn above it.
            compare(rect.children[2].objectName, "content")
        }

        // Radii per corner in the order top-left, top-right, bottom-right, bottom-left.
        function test_corners_data() {
            return [
                { tag: "all square", flags: [false, false, false, false], radii: [0, 0, 0, 0] },
                { tag: "tab: top corners only", flags: [true, true, false, false], radii: [8, 8, 0, 0] },
                { tag: "bottom corners only", flags: [false, false, true, true], radii: [0, 0, 8, 8] },
                { tag: "top-left only", flags: [true, false, false, false], radii: [8, 0, 0, 0] },
                { tag: "bottom-right only", flags: [false, false, false, true], radii: [0, 0, 8, 0] },
                { tag: "left side", flags: [true, false, true, false], radii: [8, 0, 0, 8] },
            ]
        }

        // flags: top-left, top-right, bottom-left, bottom-right.
        function test_corners(data) {
            const rect = createTemporaryObject(rectComponent, stage)
            rect.topLeftRounded = data.flags[0]
            rect.topRightRounded = data.flags[1]
            rect.bottomLeftRounded = data.flags[2]
            rect.bottomRightRounded = data.flags[3]
            verify(!plainOf(rect).visible)
            verify(shapeOf(rect).visible)
            const radii = shapeOf(rect).radii
            compare([radii.x, radii.y, radii.z, radii.w], data.radii)
        }

        function test_flagsFollowAtOnce() {
            const rect = createTemporaryObject(rectComponent, stage)
            rect.bottomLeftRounded = false
            verify(shapeOf(rect).visible)
            rect.radius = 4
            compare(shapeOf(rect).radii.x, 4)
            compare(shapeOf(rect).radii.w, 0)
            rect.bottomLeftRounded = true
            verify(plainOf(rect).visible)
            verify(!shapeOf(rect).visible)
        }

        function test_colourAndBorder() {
            const rect = createTemporaryObject(rectComponent, stage)
            rect.topRightRounded = false
            rect.color = Qt.rgba(1, 0, 0, 0.5)
            rect.border.width = 2
            rect.border.color = "#00FF00"
            const shape = shapeOf(rect)
            // Premultiplied, as blending expects.
            fuzzyCompare(shape.fillColor.x, 0.5, 0.01)
            fuzzyCompare(shape.fillColor.w, 0.5, 0.01)
            compare(shape.borderColor, Qt.vector4d(0, 1, 0, 1))
            compare(shape.borderWidth, 2)
            compare(plainOf(rect).border.width, 2)
            compare(shape.fragmentShader.toString(), "qrc:/shaders/rounded-rect.frag.qsb")
        }

        // Borders as a Rectangle draws them: none until a value is given,
        // then 1 px black unless told otherwise.
        Component { id: noBorder; TRoundedRectangle { width: 40; height: 30; topLeftRounded: false } }
        Component { id: widthOnly; TRoundedRectangle { width: 40; height: 30; topLeftRounded: false; border.width: 2 } }
        Component { id: colourOnly; TRoundedRectangle { width: 40; height: 30; topLeftRounded: false; border.color: "red" } }
        Component { id: transparentBorder; TRoundedRectangle { width: 40; height: 30; topLeftRounded: false; border.width: 3; border.color: "transparent" } }

        function test_borderDefaults_data() {
            return [
                { tag: "none given", component: noBorder, width: 0, colour: Qt.vector4d(0, 0, 0, 1), plainWidth: 0 },
                { tag: "width only: black", component: widthOnly, width: 2, colour: Qt.vector4d(0, 0, 0, 1), plainWidth: 2 },
                { tag: "colour only: 1 px", component: colourOnly, width: 1, colour: Qt.vector4d(1, 0, 0, 1), plainWidth: 1 },
                { tag: "transparent: none", component: transparentBorder, width: 0, colour: Qt.vector4d(0, 0, 0, 0), plainWidth: 3 },
            ]
        }

        function test_borderDefaults(data) {
            const rect = createTemporaryObject(data.component, stage)
            compare(shapeOf(rect).borderWidth, data.width)
            compare(shapeOf(rect).borderColor, data.colour)
            // The all-rounded drawing gets the same border (a transparent
            // one draws nothing there either).
            rect.topLeftRounded = true
            compare(plainOf(rect).border.width, data.plainWidth)
        }
    }
}
