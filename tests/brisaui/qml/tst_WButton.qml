import QtQuick
import QtQuick.Layouts
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "WButton"
        when: windowShown

        Component {
            id: buttonComponent
            WButton {}
        }

        Component {
            id: ownStyle
            WButtonStyle {
                backgroundColor: "#010101"; backgroundColorHovered: "#020202"
                backgroundColorSelected: "#030303"; backgroundColorDisabled: "#040404"
                iconColor: "#050505"; iconColorHovered: "#060606"
                iconColorSelected: "#070707"; iconColorDisabled: "#080808"
                labelColor: "#090909"; labelColorHovered: "#0a0a0a"
                labelColorSelected: "#0b0b0b"; labelColorDisabled: "#0c0c0c"
            }
        }

        function cleanup() {
            BrisaStyle.darkMode = true
            mouseMove(stage, stage.width - 1, stage.height - 1)
        }

        function makeButton(props) {
            const button = createTemporaryObject(buttonComponent, stage, props)
            verify(button)
            return button
        }

        function hover(button, on) {
            if (on)
                mouseMove(button, button.width / 2, button.height / 2)
            else
                mouseMove(stage, stage.width - 1, stage.height - 1)
            tryCompare(button, "hovered", on)
        }

        function test_geometry_data() {
            return [
                { tag: "default, icon only", size: WButton.Size.Default, icon: true, text: "", w: 48, h: 48, radius: 0 },
                { tag: "compact, icon only", size: WButton.Size.Compact, icon: true, text: "", w: 32, h: 28, radius: 4 },
                { tag: "unscoped compact", size: WButton.Compact, icon: true, text: "", w: 32, h: 28, radius: 4 },
                { tag: "default, empty", size: WButton.Size.Default, icon: false, text: "", w: 32, h: 48, radius: 0 },
                { tag: "compact, empty", size: WButton.Size.Compact, icon: false, text: "", w: 16, h: 28, radius: 4 },
            ]
        }

        function test_geometry(data) {
            const button = makeButton({ size: data.size, text: data.text,
                                        iconSource: data.icon ? BrisaStyle.icon.close : "" })
            compare(button.implicitWidth, data.w)
            compare(button.implicitHeight, data.h)
            compare(button.backgroundRect.radius, data.radius)
            compare(button.topPadding, 0)
            compare(button.bottomPadding, 0)
            compare(button.compact, data.size === WButton.Size.Compact)
        }

        function test_textWidthAddsToPaddings() {
            const button = makeButton({ text: "Export", iconSource: BrisaStyle.icon.download })
            verify(button.label.visible)
            fuzzyCompare(button.implicitWidth, 16 + 16 + 8 + button.label.implicitWidth + 16, 1)
            compare(button.label.type, WLabel.Type.Title)
        }

        function test_showTextFollowsTextUnlessBound() {
            const button = makeButton({})
            compare(button.showText, false)
            button.text = "Open"
            compare(button.showText, true)
            verify(button.label.visible)
            const hidden = makeButton({ text: "Open", showText: false })
            verify(!hidden.label.visible)
        }

        // Expected colour names per type: [normal, hovered, selected, disabled]
        // for background, icon and label.
        function test_stateColors_data() {
            const rows = [
                ["Primary", WButton.Type.Primary,
                 ["primeBlue", "darkBlue", "gray", "blueDisabled"],
                 ["textAlwaysLight", "textAlwaysLight", "textLight", "textSecondary"],
                 ["textAlwaysLight", "textAlwaysLight", "textLight", "textSecondary"]],
                ["Secondary", WButton.Type.Secondary,
                 ["darkGray", "almostBlack", "gray", "darkestGray"],
                 ["textLight", "textHoverLight", "textLight", "textDisabled"],
                 ["textLight", "textHoverLight", "textLight", "textDisabled"]],
                ["Tertiary", WButton.Type.Tertiary,
                 ["transparent", "black", "darkGray", "transparent"],
                 ["textLight", "textHoverLight", "textLight", "textDisabled"],
                 ["textLight", "textHoverLight", "textLight", "textDisabled"]],
                ["Duotone", WButton.Type.Duotone,
                 ["darkGray", "almostBlack", "gray", "darkestGray"],
                 ["primeBlue", "primeBlue", "primeBlue", "blueDisabled"],
                 ["textLight", "textHoverLight", "textLight", "textDisabled"]],
                ["Warning", WButton.Type.Warning,
                 ["warningYellow", "darkYellow", "gray", "darkestGray"],
                 ["textAlwaysDark", "textAlwaysDark", "textLight", "textDisabled"],
                 ["textAlwaysDark", "textAlwaysDark", "textLight", "textDisabled"]],
                ["Destructive", WButton.Type.Destructive,
                 ["primeRed", "darkRed", "primeRed", "darkestGray"],
                 ["textAlwaysLight", "textAlwaysLight", "textAlwaysLight", "textDisabled"],
                 ["textAlwaysLight", "textAlwaysLight", "textAlwaysLight", "textDisabled"]],
                ["unknown type 99", 99,
                 ["primeBlue", "darkBlue", "gray", "blueDisabled"],
                 ["textAlwaysLight", "textAlwaysLight", "textLight", "textSecondary"],
                 ["textAlwaysLight", "textAlwaysLight", "textLight", "textSecondary"]],
            ]
            let data = []
            for (const dark of [true, false])
                for (const r of rows)
                    data.push({ tag: r[0] + (dark ? ", dark" : ", light"), dark: dark, type: r[1],
                                background: r[2], icon: r[3], label: r[4] })
            return data
        }

        function named(name) {
            return name === "transparent" ? Qt.rgba(0, 0, 0, 0) : BrisaStyle.color[name]
        }

        function checkColors(button, data, index, state) {
            verify(Qt.colorEqual(button.backgroundRect.color, named(data.background[index])),
                   state + " background " + button.backgroundRect.color)
            verify(Qt.colorEqual(button.iconImage.color, named(data.icon[index])), state + " icon " + button.iconImage.color)
            verify(Qt.colorEqual(button.label.color, named(data.label[index])), state + " label " + button.label.color)
        }

        function test_stateColors(data) {
            BrisaStyle.darkMode = data.dark
            const button = makeButton({ type: data.type, text: "Go", iconSource: BrisaStyle.icon.check,
                                        width: 120 })
            checkColors(button, data, 0, "normal")
            button.selected = true
            checkColors(button, data, 2, "selected")
            hover(button, true)
            checkColors(button, data, 1, "hovered and selected")
            button.enabled = false
            checkColors(button, data, 3, "disabled, hovered and selected")
            button.enabled = true
            hover(button, true)
            button.hoverEnabled = false
            checkColors(button, data, 2, "hover off, selected")
        }

        function test_ownStyleWinsOverType() {
            const button = makeButton({ type: WButton.Type.Destructive, text: "x" })
            button.style = ownStyle.createObject(button)
            compare(String(button.backgroundRect.color), "#010101")
            button.type = WButton.Type.Secondary
            compare(String(button.backgroundRect.color), "#010101")
        }

        function test_styleMissingAColorFailsToCreate() {
            let failed = false
            try {
                Qt.createQmlObject("import BrisaUI; WButtonStyle { backgroundColor: 'red' }", stage)
            } catch (e) {
                failed = true
            }
            verify(failed)
        }

        function test_layoutDirectionPutsTextFirst() {
            const button = makeButton({ text: "Next", iconSource: BrisaStyle.icon.arrowRight })
            waitForRendering(button)
            verify(button.iconImage.x < button.label.x)
            button.layoutDirection = Qt.RightToLeft
            waitForRendering(button)
            verify(button.label.x < button.iconImage.x)
        }

        function test_emptyIconHidden() {
            const button = makeButton({ text: "Only text" })
            verify(!button.iconImage.visible)
            fuzzyCompare(button.implicitWidth, button.label.implicitWidth + 32, 1)
        }

        SignalSpy { id: clickSpy; signalName: "clicked" }

        function test_clickNotEmittedWhileDisabled() {
            const button = makeButton({ text: "Go" })
            clickSpy.target = button
            clickSpy.clear()
            mouseClick(button)
            compare(clickSpy.count, 1)
            button.enabled = false
            mouseClick(button)
            compare(clickSpy.count, 1)
        }

        function test_themeSwitchRecoloursIconTint() {
            const button = makeButton({ type: WButton.Type.Secondary, iconSource: BrisaStyle.icon.check })
            compare(String(button.iconImage.color), "#f2f2f2")
            BrisaStyle.darkMode = false
            compare(String(button.iconImage.color), "#2b2b2b")
            compare(String(button.backgroundRect.color), "#d0d0d0")
        }
    }
}
