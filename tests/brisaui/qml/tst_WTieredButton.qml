import QtQuick
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "WTieredButton"
        when: windowShown

        Component {
            id: buttonComponent
            WTieredButton {}
        }

        Component {
            id: slotComponent
            Rectangle { objectName: "slot"; implicitWidth: 20; implicitHeight: 10; color: "red" }
        }

        SignalSpy {
            id: clickSpy
            signalName: "clicked"
        }

        function cleanup() {
            mouseMove(stage, stage.width - 1, stage.height - 1)
        }

        function labelWithText(button, text) {
            let found = null
            const visit = (item) => {
                if (found)
                    return
                if (item.text === text && item.font !== undefined && item !== button && item.visible)
                    found = item
                for (let i = 0; i < item.children.length; ++i)
                    visit(item.children[i])
            }
            visit(button.contentItem)
            return found
        }

        function test_spaceBarDoesNothingClickDoes() {
            const button = createTemporaryObject(buttonComponent, stage, { text: "Render" })
            clickSpy.target = button
            clickSpy.clear()
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(Qt.Key_Space)
            compare(clickSpy.count, 0)
            compare(button.pressed, false)
            mouseClick(button)
            compare(clickSpy.count, 1)
        }

        function test_geometry_data() {
            return [
                { tag: "default", size: WButton.Size.Default, h: 48, side: 16, radius: 0 },
                { tag: "compact", size: WButton.Compact, h: 28, side: 8, radius: 4 },
            ]
        }

        function test_geometry(data) {
            const button = createTemporaryObject(buttonComponent, stage, { size: data.size })
            compare(button.implicitHeight, data.h)
            compare(button.leftPadding, data.side)
            compare(button.rightPadding, data.side)
            compare(button.background.radius, data.radius)
        }

        function test_selectedTouchesOnlyBackgroundAndSecondaryText() {
            const button = createTemporaryObject(buttonComponent, stage, {
                text: "Cloud", secondaryText: "2 MIN", singleRow: true, selected: true,
                iconSource: BrisaStyle.icon.cloud, style: WButtonStyles.secondary })
            const style = WButtonStyles.secondary
            compare(button.background.color, style.backgroundColorSelected)
            compare(labelWithText(button, "2 MIN").color, style.labelColorSelected)
            compare(labelWithText(button, "Cloud").color, style.labelColor)
            compare(button.iconColor, style.iconColor)
            button.enabled = false
            compare(button.background.color, style.backgroundColorDisabled)
            compare(labelWithText(button, "Cloud").color, style.labelColorDisabled)
            compare(button.iconColor, style.iconColorDisabled)
        }

        function test_mainTextKeepsSizeAndWeightWhenDisabled() {
            const button = createTemporaryObject(buttonComponent, stage, { text: "Local", singleRow: true })
            const main = labelWithText(button, "Local")
            compare(main.font.pixelSize, 12)
            compare(main.font.weight, 600)
            button.enabled = false
            compare(main.font.pixelSize, 12)
            compare(main.font.weight, 600)
            compare(main.lineHeight, 15)
        }

        function test_secondaryTextStyle() {
            const button = createTemporaryObject(buttonComponent, stage, { secondaryText: "EST", singleRow: true })
            const secondary = labelWithText(button, "EST")
            compare(secondary.font.pixelSize, 10)
            compare(secondary.font.letterSpacing, 1)
            compare(secondary.opacity, 0.8)
        }

        function test_rightToLeftRowStartsAtLeftPadding() {
            const button = createTemporaryObject(buttonComponent, stage, {
                text: "Go", secondaryText: "1 MIN", singleRow: true, layoutDirection: Qt.RightToLeft,
                iconSource: BrisaStyle.icon.cloud, secondaryComponent: slotComponent, width: 300 })
            waitForRendering(button)
            const main = labelWithText(button, "Go")
            const secondary = labelWithText(button, "1 MIN")
            const slot = findChild(button, "slot")
            verify(slot)
            // From the left: icon, main text, secondary text, slot; free space on the right.
            verify(main.mapToItem(button, 0, 0).x > button.leftPadding)
            verify(main.mapToItem(button, 0, 0).x < secondary.mapToItem(button, 0, 0).x)
            verify(secondary.mapToItem(button, 0, 0).x < slot.mapToItem(button, 0, 0).x)
            verify(slot.mapToItem(button, slot.width, 0).x < 200)
            // With fillWidth the slot moves to the far end.
            button.fillWidth = true
            waitForRendering(button)
            fuzzyCompare(slot.mapToItem(button, slot.width, 0).x, 300 - button.rightPadding, 1)
        }

        function test_stackedSlotSitsAboveTheBottom() {
            const button = createTemporaryObject(buttonComponent, stage, {
                text: "Main", secondaryText: "SEC", secondaryComponent: slotComponent, height: 60 })
            waitForRendering(button)
            const slot = findChild(button, "slot")
            const secondary = labelWithText(button, "SEC")
            const main = labelWithText(button, "Main")
            verify(secondary.mapToItem(button, 0, 0).y < main.mapToItem(button, 0, 0).y)
            fuzzyCompare(slot.mapToItem(button, 0, slot.height).y, button.height - button.bottomPadding - 10, 1)
            button.secondaryText = ""
            waitForRendering(button)
            fuzzyCompare(slot.mapToItem(button, 0, slot.height / 2).y,
                         button.topPadding + button.availableHeight / 2, 1)
        }
    }
}
