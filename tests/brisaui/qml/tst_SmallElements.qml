import QtQuick
import QtQuick.Controls
import QtTest
import BrisaUI

Item {
    id: stage
    width: 400
    height: 300

    TestCase {
        id: testCase
        name: "SmallElements"
        when: windowShown

        Component { id: dotComponent; WAutoPilotDot {} }
        Component { id: spinnerComponent; WBusySpinner {} }
        Component { id: tipBoxComponent; WInfoTipBox { text: "Short tip" } }
        Component { id: userIconComponent; WUserIcon { iconSource: BrisaStyle.icon.avatarDark } }
        Component { id: tracerComponent; Tracer {} }

        Component {
            id: flickComponent
            Flickable {
                width: 100
                height: 100
                property alias bar: scrollBar
                ScrollBar.vertical: WScrollBar { id: scrollBar }
            }
        }

        SignalSpy { id: clickSpy; signalName: "clicked" }

        function cleanup() {
            BrisaStyle.darkMode = true
            mouseMove(stage, stage.width - 1, stage.height - 1)
        }

        function test_autoPilotDot_data() {
            return [
                { tag: "default", props: {}, size: 4, fill: "alwaysPrimeGreen", opacity: 1 },
                { tag: "modified", props: { modified: true }, size: 4, fill: "transparent", opacity: 0.7 },
                { tag: "disabled", props: { enabled: false }, size: 4, fill: "alwaysPrimeGreen", opacity: 0.5 },
                { tag: "modified, disabled", props: { modified: true, enabled: false }, size: 4, fill: "transparent", opacity: 0.5 },
                { tag: "regular", props: { size: WAutoPilotDot.Size.Regular }, size: 6, fill: "alwaysPrimeGreen", opacity: 1 },
                { tag: "plain 6", props: { size: 6 }, size: 6, fill: "alwaysPrimeGreen", opacity: 1 },
            ]
        }

        function test_autoPilotDot(data) {
            const dot = createTemporaryObject(dotComponent, stage, data.props)
            compare(dot.width, data.size)
            compare(dot.height, data.size)
            compare(dot.radius, data.size / 2)
            tryCompare(dot, "opacity", data.opacity)
            const fill = data.fill === "transparent" ? Qt.rgba(0, 0, 0, 0) : BrisaStyle.color[data.fill]
            tryVerify(() => Qt.colorEqual(dot.color, fill))
            compare(dot.border.width, 1)
            compare(dot.border.color, BrisaStyle.color.alwaysPrimeGreen)
        }

        // A hidden dot takes a change at once; a shown one fades.
        function test_autoPilotDotFadesOnlyWhenShown_data() {
            return [
                { tag: "shown", visible: true, fades: true },
                { tag: "hidden", visible: false, fades: false },
            ]
        }

        function test_autoPilotDotFadesOnlyWhenShown(data) {
            const dot = createTemporaryObject(dotComponent, stage, { "visible": data.visible })
            dot.modified = true
            compare(dot.opacity === 0.7, !data.fades, "opacity right after the change: " + dot.opacity)
            tryCompare(dot, "opacity", 0.7)
        }

        function test_autoPilotDotBorderInLightMode() {
            BrisaStyle.darkMode = false
            const dot = createTemporaryObject(dotComponent, stage)
            compare(dot.border.color, BrisaStyle.color.alwaysDark)
            dot.modified = true
            compare(dot.border.color, BrisaStyle.color.alwaysPrimeGreen)
        }

        function test_scrollBar() {
            const flick = createTemporaryObject(flickComponent, stage, { contentHeight: 100 })
            const bar = flick.bar
            compare(bar.width, 12)
            compare(bar.height, 100)
            compare(bar.x, 88)
            compare(bar.policy, ScrollBar.AlwaysOff)
            flick.contentHeight = 400
            compare(bar.policy, ScrollBar.AlwaysOn)
            tryCompare(bar.contentItem, "opacity", 0.75)
            compare(bar.contentItem.color, BrisaStyle.color.gray)
            compare(bar.contentItem.radius, 6)
        }

        function test_busySpinner() {
            const spinner = createTemporaryObject(spinnerComponent, stage)
            compare(spinner.width, 10)
            verify(!spinner.visible)
            spinner.running = true
            spinner.size = 16
            verify(spinner.visible)
            compare(spinner.width, 16)
            compare(spinner.height, 16)
            compare(spinner.source, ":/BrisaUI/BrisaUI/icons/loader.svg")
            compare(spinner.color, "#f2f2f2")
            BrisaStyle.darkMode = false
            compare(spinner.color, "#2b2b2b")
        }

        function test_animatedSvgNeedsBothProperties_data() {
            return [
                { tag: "both", qml: "WAnimatedSVG { source: 'a'; color: 'red' }", ok: true },
                { tag: "no colour", qml: "WAnimatedSVG { source: 'a' }", ok: false },
                { tag: "no source", qml: "WAnimatedSVG { color: 'red' }", ok: false },
            ]
        }

        function test_animatedSvgNeedsBothProperties(data) {
            let object = null
            let error = ""
            try {
                object = Qt.createQmlObject("import BrisaUI; " + data.qml, stage)
            } catch (e) {
                error = String(e.qmlErrors ? e.qmlErrors[0].message : e)
            }
            compare(object !== null, data.ok, error)
            if (!data.ok)
                verify(error.indexOf("Required property") >= 0, error)
            if (object)
                object.destroy()
        }

        function test_infoTipBoxSize() {
            const box = createTemporaryObject(tipBoxComponent, stage)
            compare(box.implicitWidth, box.label.implicitWidth + 38)
            compare(box.implicitHeight, box.label.implicitHeight + 24)
            compare(box.radius, 4)
            compare(box.icon.source, BrisaStyle.icon.info)
            compare(box.icon.width, 14)
        }

        function test_userIconHoverAndClick() {
            const icon = createTemporaryObject(userIconComponent, stage)
            compare(icon.height, 32)
            compare(icon.width, 56)
            compare(icon.imageSize, 24)
            clickSpy.target = icon
            clickSpy.clear()
            compare(icon.color, Qt.rgba(0, 0, 0, 0))
            mouseMove(icon, 10, 10)
            tryVerify(() => Qt.colorEqual(icon.color, BrisaStyle.color.darkGray))
            mouseMove(stage, stage.width - 1, stage.height - 1)
            tryVerify(() => icon.color.a === 0)
            mouseClick(icon)
            compare(clickSpy.count, 1)
        }

        function test_tracer() {
            const outer = createTemporaryObject(tracerComponent, stage)
            compare(outer.objectName, "tracer")
            compare(outer.width, stage.width)
            compare(outer.z, 500000000)
            compare(outer.border.color, "#ffffff")
            const tint = outer.children[0].color
            fuzzyCompare(tint.a, 0.25, 0.01)
            compare(Math.max(tint.r, tint.g, tint.b), 1)
        }
    }
}
