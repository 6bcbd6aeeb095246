import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "WGridOption"
        when: windowShown

        Component {
            id: tileComponent
            WGridOption {}
        }

        Component {
            id: verticalComponent
            WGridOptionVertical {}
        }

        SignalSpy {
            id: clickSpy
            signalName: "clicked"
        }

        function cleanup() {
            BrisaStyle.darkMode = true
            mouseMove(stage, stage.width - 1, stage.height - 1)
        }

        function part(tile, name) {
            const item = findChild(tile, name)
            verify(item, name)
            return item
        }

        function hover(tile) {
            mouseMove(tile, tile.width / 2, tile.height / 2)
            tryCompare(tile, "hovered", true)
        }

        function test_defaultTileIsADisabledClassicTile() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "Auto" })
            const background = part(tile, "background")
            compare(tile.enabled, false)
            compare(tile.implicitHeight, 28)
            compare(background.radius, 2)
            compare(background.color, BrisaStyle.color.almostBlack)
            compare(part(tile, "text").color, BrisaStyle.color.darkGray)
            compare(background.border.width, 0)
            fuzzyCompare(tile.implicitWidth, part(tile, "text").implicitWidth + 16, 1)
        }

        function test_flagOffStillHoversAndClicks() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "Locked", width: 100 })
            clickSpy.target = tile
            clickSpy.clear()
            hover(tile)
            // Still the disabled colours while hovered.
            compare(part(tile, "background").color, BrisaStyle.color.almostBlack)
            mouseClick(tile)
            compare(clickSpy.count, 1)
        }

        // type, [normal, hovered, selected, disabled] background and text
        function test_stateColors_data() {
            const rows = [
                ["Classic", WGridOption.Type.Classic, ["darkGray", "darkestGray", "selectedItemBkg", "almostBlack"],
                 ["gray", "almostWhite", "almostWhite", "darkGray"], null],
                ["Dark", WGridOption.Type.Dark, ["selectBkg", "darkestGray", "selectedItemBkg", "almostBlack"],
                 ["gray", "almostWhite", "almostWhite", "darkGray"], null],
                ["Primary", WGridOption.Type.Primary, ["primeBlue", "primeBlueShade6", "darkGray", "darkestGray"],
                 ["_gray0", "_gray0", "white", "gray"], null],
                ["Secondary", WGridOption.Type.Secondary, ["darkerGray", "almostBlack", "darkGray", "darkestGray"],
                 ["lightestGray", "almostWhite", "white", "gray"], null],
                ["Tertiary", WGridOption.Type.Tertiary, ["transparent", "almostBlack", "darkGray", "transparent"],
                 ["lightestGray", "almostWhite", "white", "gray"], null],
                ["Duotone", WGridOption.Type.Duotone, ["darkerGray", "almostBlack", "darkGray", "darkestGray"],
                 ["lightestGray", "almostWhite", "white", "gray"], ["primeBlue", "primeBlue", "primeBlue", "gray"]],
                ["Warning", WGridOption.Type.Warning, ["warningYellow", "darkYellow", "darkGray", "darkestGray"],
                 ["almostBlack", "almostBlack", "white", "gray"], null],
                ["Destructive", WGridOption.Type.Destructive, ["primeRed", "darkRed", "primeRed", "darkestGray"],
                 ["alwaysLight", "alwaysLight", "white", "gray"], null],
                ["unknown type 99 is primary", 99, ["primeBlue", "primeBlueShade6", "darkGray", "darkestGray"],
                 ["_gray0", "_gray0", "white", "gray"], null],
            ]
            let data = []
            for (const dark of [true, false])
                for (const r of rows)
                    data.push({ tag: r[0] + (dark ? ", dark" : ", light"), dark: dark, type: r[1],
                                background: r[2], text: r[3], icon: r[4] || r[3] })
            return data
        }

        function named(name) {
            return name === "transparent" ? Qt.rgba(0, 0, 0, 0) : BrisaStyle.color[name]
        }

        function check(tile, data, index, state) {
            verify(Qt.colorEqual(part(tile, "background").color, named(data.background[index])), state + " background")
            verify(Qt.colorEqual(part(tile, "text").color, named(data.text[index])), state + " text")
            verify(Qt.colorEqual(part(tile, "icon").color, named(data.icon[index])), state + " icon")
        }

        function test_stateColors(data) {
            BrisaStyle.darkMode = data.dark
            const tile = createTemporaryObject(tileComponent, stage, { type: data.type, text: "Tile", enabled: true,
                                                                     iconSource: BrisaStyle.icon.face })
            check(tile, data, 0, "normal")
            tile.selected = true
            check(tile, data, 2, "selected")
            hover(tile)
            check(tile, data, 1, "hovered and selected")
            tile.enabled = false
            check(tile, data, 3, "flag off, hovered and selected")
        }

        function test_onlyDarkTilesShowABorder_data() {
            return [
                { tag: "dark", type: WGridOption.Type.Dark, border: true },
                { tag: "classic", type: WGridOption.Type.Classic, border: false },
                { tag: "primary", type: WGridOption.Type.Primary, border: false },
                { tag: "tertiary", type: WGridOption.Type.Tertiary, border: false },
            ]
        }

        function test_onlyDarkTilesShowABorder(data) {
            const tile = createTemporaryObject(tileComponent, stage, { type: data.type, text: "B" })
            const background = part(tile, "background")
            compare(background.border.width, 0)
            tile.selected = true
            compare(background.border.width, data.border ? 1 : 0)
            if (data.border)
                compare(background.border.color, BrisaStyle.color.selectedItemBorder)
            tile.selected = false
            hover(tile)
            // Also while the flag is off.
            compare(background.border.width, data.border ? 1 : 0)
        }

        function test_checkMarkOnlyForMultipleSelection() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "Face", enabled: true, selected: true })
            const mark = part(tile, "checkMark")
            verify(!mark.visible)
            tile.multiSelect = true
            verify(mark.visible)
            tryCompare(mark, "width", 12)
            compare(mark.color, BrisaStyle.color.primeBlue)
            tile.selected = false
            verify(!mark.visible)
        }

        function test_autoPilotDot_data() {
            return [
                { tag: "dark, unselected", dark: true, selected: false, size: 4, modified: true },
                { tag: "dark, selected", dark: true, selected: true, size: 4, modified: false },
                { tag: "light, unselected", dark: false, selected: false, size: 6, modified: false },
                { tag: "light, selected", dark: false, selected: true, size: 6, modified: false },
            ]
        }

        function test_autoPilotDot(data) {
            BrisaStyle.darkMode = data.dark
            const tile = createTemporaryObject(tileComponent, stage, { text: "x", enabled: true, showAuto: true,
                                                                     selected: data.selected })
            const dot = part(tile, "autoPilotDot")
            verify(dot.visible)
            compare(dot.width, data.size)
            compare(dot.modified, data.modified)
        }

        function test_badgesAndValue() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "4x", showZidi: true, showNew: true,
                                                                     showValue: true, value: 8000 })
            compare(part(tile, "zidiBadge").color, BrisaStyle.color.primeGreen)
            compare(part(tile, "newBadge").color, WGridOptionStyles.classic.labelColorDisabled)
            compare(part(tile, "value").text, "8000")
            // An idle value is as dim as a disabled one.
            compare(part(tile, "value").color, BrisaStyle.color.textDisabled)
            tile.enabled = true
            compare(part(tile, "newBadge").color, BrisaStyle.color.primeGreen)
            compare(part(tile, "value").color, BrisaStyle.color.textDisabled)
            tile.selected = true
            compare(part(tile, "value").color, BrisaStyle.color.textSecondary)
            tile.value = null
            compare(part(tile, "value").text, "")
        }

        // The value and the badges are made only once a tile shows them,
        // and take no room before.
        function test_markersMadeWhenShown_data() {
            return [
                { tag: "value", flag: "showValue", name: "value", text: "12" },
                { tag: "ZIDI", flag: "showZidi", name: "zidiBadge", text: "ZIDI" },
                { tag: "NEW!", flag: "showNew", name: "newBadge", text: "NEW!" },
            ]
        }
        function test_markersMadeWhenShown(data) {
            const tile = createTemporaryObject(tileComponent, stage, { text: "Tile", value: "12", enabled: true })
            compare(findChild(tile, data.name), null, "no " + data.name + " before it is shown")
            const narrow = tile.implicitWidth
            tile[data.flag] = true
            const marker = part(tile, data.name)
            verify(marker.visible)
            compare(marker.text, data.text)
            tryVerify(() => tile.implicitWidth > narrow, 2000, "the shown marker takes room: " + tile.implicitWidth)
            tile[data.flag] = false
            tryCompare(tile, "implicitWidth", narrow)
        }

        function test_alignLeftPushesMarkersToTheFarEnd() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "Left", alignLeft: true, showValue: true,
                                                                     value: "12", width: 200, enabled: true })
            waitForRendering(tile)
            const text = part(tile, "text")
            const value = part(tile, "value")
            compare(text.mapToItem(tile, 0, 0).x, 8)
            fuzzyCompare(value.mapToItem(tile, value.width, 0).x, 192, 1)
        }

        function test_verticalTile() {
            const tile = createTemporaryObject(verticalComponent, stage, { text: "Portrait", enabled: true,
                                                                         iconSource: BrisaStyle.icon.face })
            compare(tile.implicitHeight, 56)
            compare(tile.contentSpacing, 0)
            waitForRendering(tile)
            const icon = part(tile, "icon")
            const text = part(tile, "text")
            compare(icon.mapToItem(tile, 0, icon.height).y, text.mapToItem(tile, 0, 0).y)
            fuzzyCompare(icon.mapToItem(tile, icon.width / 2, 0).x, text.mapToItem(tile, text.width / 2, 0).x, 1)
        }

        // The icon, the check mark and the Vureruviz dot are made only on a
        // tile that shows them; the drawing fills its slot and follows what
        // the slot gives it as hover, selection and theme change.
        function test_drawnMarksFollowTheirSlots_data() {
            return [
                { tag: "icon", slot: "icon", props: { iconSource: BrisaStyle.icon.face }, follows: ["color"] },
                { tag: "check mark", slot: "checkMark", props: { multiSelect: true, selected: true }, follows: ["color"] },
                { tag: "dot", slot: "autoPilotDot", props: { showAuto: true }, follows: ["modified", "size"] },
            ]
        }

        function test_drawnMarksFollowTheirSlots(data) {
            const plain = createTemporaryObject(tileComponent, stage, { text: "Plain", enabled: true })
            compare(part(plain, data.slot).item, null)
            const tile = createTemporaryObject(tileComponent, stage,
                                               Object.assign({ text: "Tile", enabled: true, type: WGridOption.Type.Dark },
                                                             data.props))
            waitForRendering(tile)
            const slot = part(tile, data.slot)
            const drawing = slot.item
            verify(drawing)
            compare(drawing.width, slot.width)
            compare(drawing.height, slot.height)
            const same = function(state) {
                for (const name of data.follows)
                    verify(String(drawing[name]) === String(slot[name]), state + " " + name)
            }
            same("normal")
            hover(tile)
            same("hovered")
            tile.selected = !tile.selected
            same("selection changed")
            BrisaStyle.darkMode = false
            same("light")
        }

        function test_themeSwitchRecolours() {
            const tile = createTemporaryObject(tileComponent, stage, { text: "x", enabled: true })
            compare(String(part(tile, "background").color), "#353535")
            BrisaStyle.darkMode = false
            compare(String(part(tile, "background").color), "#d0d0d0")
        }

        // The hover tips below a tile, found by their mouse area.
        function tipsIn(tile) {
            let count = 0
            const walk = item => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.mouseArea !== undefined && child.widthOfText !== undefined)
                        ++count
                    walk(child)
                }
            }
            walk(tile)
            return count
        }

        // A tile's tip is made when the pointer first reaches the tile and
        // is kept after it leaves; a tile without a tip text never makes one,
        // and a tile that takes no hover has its tip from the start.
        function test_tipIsMadeOnFirstHover_data() {
            return [
                { tag: "vertical", component: verticalComponent, tip: "About", hoverEnabled: true, before: 0, after: 1 },
                { tag: "horizontal", component: tileComponent, tip: "About", hoverEnabled: true, before: 0, after: 1 },
                { tag: "no tip text", component: tileComponent, tip: "", hoverEnabled: true, before: 0, after: 0 },
                { tag: "no hover", component: tileComponent, tip: "About", hoverEnabled: false, before: 1, after: 1 },
            ]
        }
        function test_tipIsMadeOnFirstHover(data) {
            const tile = createTemporaryObject(data.component, stage, {
                text: "Tile", tooltipText: data.tip, hoverEnabled: data.hoverEnabled, width: 120, height: 40
            })
            compare(tipsIn(tile), data.before, "tips before the pointer came")
            mouseMove(tile, tile.width / 2, tile.height / 2)
            if (data.hoverEnabled)
                tryCompare(tile, "hovered", true)
            tryVerify(() => tipsIn(tile) === data.after, 2000, "tips once pointed at: " + tipsIn(tile))
            mouseMove(stage, stage.width - 1, stage.height - 1)
            compare(tipsIn(tile), data.after, "tips after the pointer left")
        }
    }
}
