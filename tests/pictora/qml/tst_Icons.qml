import QtQuick
import QtTest

// The module's own icons are in the resources at the theme's addresses, at
// their nominal size, drawn in white for tinting.
Item {
    id: stage
    width: 100
    height: 100

    TestCase {
        name: "Icons"
        when: windowShown

        Component {
            id: imageComponent
            Image {}
        }

        function test_icons_data() {
            return [
                { tag: "close", source: baseTheme.icon.close10, size: 10 }, // qmllint disable unqualified
                { tag: "check circle", source: baseTheme.icon.checkCircle, size: 12 }, // qmllint disable unqualified
            ]
        }

        function test_icons(data) {
            const image = createTemporaryObject(imageComponent, stage, { source: data.source })
            tryCompare(image, "status", Image.Ready)
            compare(image.sourceSize.width, data.size)
            compare(image.sourceSize.height, data.size)
        }
    }
}
