import QtQuick
import QtTest
import pictora

Item {
    id: root
    width: 600
    height: 400

    Component {
        id: pageComponent
        TLightModeCarouselSlide {
            width: 500
            height: 300
            index: 0
            currentIndex: 0
        }
    }

    TestCase {
        name: "TLightModeCarouselSlide"
        when: windowShown

        function cleanup() {
            mainSettings.colorScheme = "auto"
        }

        function tile(page, index) {
            const grid = findChild(findChild(page, "schemeGrid"), "tileGrid")
            let tiles = []
            for (let i = 0; i < grid.children.length; ++i) {
                if (grid.children[i].hasOwnProperty("selected"))
                    tiles.push(grid.children[i])
            }
            return tiles[index]
        }

        function test_schemeRules_data() {
            return [
                { tag: "light", index: 0, value: "light", back: 0 },
                { tag: "system", index: 1, value: "auto", back: 1 },
                { tag: "dark", index: 2, value: "dark", back: 2 },
                { tag: "none stores dark", index: -1, value: "dark", back: 2 },
                { tag: "beyond stores dark", index: 7, value: "dark", back: 2 },
            ]
        }

        function test_schemeRules(data) {
            compare(Carousels.schemeValue(data.index), data.value)
            compare(Carousels.schemeIndex(data.value), data.back)
        }

        // Creating the page selects the stored scheme's tile and writes nothing.
        function test_creationLeavesTheSetting_data() {
            return [
                { tag: "light", stored: "light", selected: 0 },
                { tag: "auto", stored: "auto", selected: 1 },
                { tag: "dark", stored: "dark", selected: 2 },
                { tag: "unknown value", stored: "sepia", selected: -1 },
            ]
        }

        function test_creationLeavesTheSetting(data) {
            mainSettings.colorScheme = data.stored
            const page = createTemporaryObject(pageComponent, root)
            compare(page.selected, data.selected)
            compare(mainSettings.colorScheme, data.stored)
            compare(tile(page, 1).selected, data.selected === 1)
        }

        // A click on a tile stores its scheme at once.
        function test_clickStores_data() {
            return [
                { tag: "Dark", index: 2, stored: "dark" },
                { tag: "Light", index: 0, stored: "light" },
                { tag: "System", index: 1, stored: "auto" },
            ]
        }

        function test_clickStores(data) {
            mainSettings.colorScheme = data.index === 1 ? "dark" : "auto"
            const page = createTemporaryObject(pageComponent, root)
            mouseClick(tile(page, data.index))
            compare(page.selected, data.index)
            compare(mainSettings.colorScheme, data.stored)
        }

        // The tiles follow the setting when another view changes it, and go
        // on storing afterwards.
        function test_followsTheSetting() {
            const page = createTemporaryObject(pageComponent, root)
            mouseClick(tile(page, 2))
            compare(mainSettings.colorScheme, "dark")
            mainSettings.colorScheme = "light"
            compare(page.selected, 0)
            compare(mainSettings.colorScheme, "light")
            page.selected = 1
            compare(mainSettings.colorScheme, "auto")
        }

        function test_texts() {
            const page = createTemporaryObject(pageComponent, root)
            compare(tile(page, 0).text, "Light")
            compare(tile(page, 1).text, "System")
            compare(tile(page, 2).text, "Dark")
            compare(findChild(page, "tryMe").text, "Try me")
            compare(findChild(page, "schemeGrid").width, 313)
        }
    }
}
