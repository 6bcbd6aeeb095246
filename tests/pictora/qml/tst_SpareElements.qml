import QtQuick
import QtTest
import BrisaUI
import TControls
import TImageSettings
import TImageProcessor
import pictora

// The panel's spare elements as a view would place them, on the real session
// controller; the engine and the status pill are doubles.
TestCase {
    id: test
    name: "SpareElements"
    visible: true
    when: windowShown
    width: 400
    height: 400

    property var controls: null

    TEngineController {
        id: modelSource
    }

    Component {
        id: controlsComponent
        TControls {}
    }

    Component {
        id: suggestionComponent
        AutopilotSuggestion {
            width: 300
            controlState: test.controls
            problemText: "Noise in the background"
            filterName: "Denoise"
            maskModel: "Background"
            actionText: "Denoise"
        }
    }

    Component {
        id: indicatorComponent
        ProgressIndicator {
            filterHeight: 40
            enabled: true
            imageProcessor: QtObject { property real progress: 0 }
            statusBar: QtObject { property int progressState: ProgressState.Processing }
        }
    }

    Component {
        id: attributeComponent
        ImageAttribute {
            width: 120
            height: 32
            controlState: test.controls
            text: "Faces"
            icon: BrisaStyle.icon.close
        }
    }

    Component {
        id: toolbarComponent
        ToolbarIcon {
            iconSource: BrisaStyle.icon.close
            tooltipText: "Close"
        }
    }

    Component {
        id: cardComponent
        FocusedControlCard {}
    }

    Component {
        id: contentComponent
        Item {
            implicitHeight: 120
        }
    }

    Component {
        id: buttonComponent
        EnhancementButton {
            width: 200
            height: 40
            icon: BrisaStyle.icon.close
            title: "Denoise"
        }
    }

    Component {
        id: noticeComponent
        Item {
            width: 300
            height: 200
            property alias notice: _notice
            UpscaleProcessingNotice {
                id: _notice
            }
        }
    }

    SignalSpy {
        id: spy
    }

    function init() {
        controls = createTemporaryObject(controlsComponent, test)
        controls.setModelParamInfo(modelSource.modelParamInfo)
        controls.loadImages(["a.jpg"])
        controls.setCurrentIndex(0)
    }

    // A further Denoise filter of the current image working on `model`.
    function addMasked(name, model) {
        controls.initializeFilter(name, "Denoise")
        controls.setParam(name, "enabled", true)
        controls.setParam(name, "mask", true)
        controls.setSubjectSettings(name, { "model": model, "strokes": [] })
        controls.setFilterOrder(controls.filterOrder.concat([name]))
    }

    function test_suggestionResolution() {
        controls.initializeFilter("Denoise", "Denoise")
        controls.setParam("Denoise", "mask", true)
        controls.setSubjectSettings("Denoise", { "model": "Background", "strokes": [] })
        const row = createTemporaryObject(suggestionComponent, test)
        const label = findChild(row, "actionLabel")
        compare(label.text, "Denoise", "a masked filter of the suggested name itself resolves nothing")
        addMasked("Denoise2", "Background")
        compare(label.text, "Resolved")
        compare(findChild(row, "action").color, Qt.rgba(0, 0, 0, 0))
        controls.setParam("Denoise2", "enabled", false)
        compare(label.text, "Denoise", "a disabled filter brings the action back")
    }

    function test_suggestionClick() {
        const row = createTemporaryObject(suggestionComponent, test)
        spy.target = row
        spy.signalName = "addFilter"
        spy.clear()
        const label = findChild(row, "actionLabel")
        tryCompare(row, "opacity", 1)
        mouseClick(findChild(row, "actionArea"))
        compare(spy.count, 1)
        compare([spy.signalArguments[0][0], spy.signalArguments[0][1]], ["Denoise", "Background"])
        compare(label.text, "Resolved", "at once")
        mouseClick(findChild(row, "actionArea"))
        compare(spy.count, 1, "a resolved row takes no click")
        // The next change of the controls holds no such filter.
        controls.initializeFilter("Sharpen", "Sharpen")
        controls.setParam("Sharpen", "enabled", true)
        compare(label.text, "Denoise")
    }

    function test_suggestionWithoutAction() {
        const row = createTemporaryObject(suggestionComponent, test, { "actionText": "none" })
        verify(!findChild(row, "action").visible)
        verify(findChild(row, "problem").visible)
    }

    function test_indicatorFrames() {
        const indicator = createTemporaryObject(indicatorComponent, test)
        const timer = findChild(indicator, "frameTimer")
        compare(timer.interval, 300)
        verify(timer.running && timer.repeat)
        const seen = [indicator.spinnerState]
        for (let i = 0; i < 4; ++i) {
            timer.triggered()
            seen.push(indicator.spinnerState)
        }
        compare(seen, [1, 2, 3, 4, 1])
        timer.triggered()
        // Completed below 100 turns again from frame 1.
        indicator.imageProcessor.progress = 0.995
        compare(indicator.spinnerState, 2, "the engine's progress alone changes no frame")
        indicator.statusBar.progressState = ProgressState.Completed
        compare(indicator.spinnerState, 1)
        verify(timer.running)
        // A completion at 100 shows the check until the next state change.
        indicator.statusBar.progressState = ProgressState.Processing
        indicator.imageProcessor.progress = 1
        indicator.statusBar.progressState = ProgressState.Completed
        compare(indicator.spinnerState, 5)
        verify(!timer.running)
        tryCompare(findChild(indicator, "frame5"), "opacity", 1)
        compare(findChild(indicator, "frame1").opacity, 0)
        indicator.statusBar.progressState = ProgressState.Processing
        compare(indicator.spinnerState, 1)
        verify(timer.running)
    }

    function test_indicatorPictures() {
        const indicator = createTemporaryObject(indicatorComponent, test)
        for (let frame = 1; frame <= 5; ++frame) {
            const picture = findChild(indicator, "frame" + frame)
            tryCompare(picture, "status", Image.Ready)
            compare([picture.x, picture.y, picture.width, picture.height], [0, 16, 16, 16])
        }
        compare([indicator.width, indicator.height], [14, 40])
        indicator.enabled = false
        verify(!indicator.visible)
    }

    function test_attributeInertUnlessOn_data() {
        return [
            { tag: "not started", status: TImageSettings.Off, clicks: 0 },
            { tag: "running", status: TImageSettings.Processing, clicks: 0 },
            { tag: "on", status: TImageSettings.On, clicks: 1 }
        ]
    }

    function test_attributeInertUnlessOn(data) {
        controls.setAutoPilotStatus(data.status)
        const attribute = createTemporaryObject(attributeComponent, test)
        spy.target = attribute
        spy.signalName = "click"
        spy.clear()
        mouseMove(attribute)
        mouseClick(attribute)
        compare(spy.count, data.clicks)
        compare(attribute.hovered, data.clicks > 0)
        // Its own flag off makes it inert even with Vureruviz on.
        attribute.enabled = false
        mouseClick(attribute)
        compare(spy.count, data.clicks)
    }

    function test_attributeOpenedCorners() {
        const attribute = createTemporaryObject(attributeComponent, test, { "x": 40, "opened": true })
        verify(findChild(attribute, "rightCorner").visible && findChild(attribute, "leftCorner").visible)
        compare(findChild(attribute, "rightCorner").x, attribute.width)
        compare(findChild(attribute, "leftCorner").x, -10)
        tryCompare(findChild(attribute, "rightCorner"), "status", Image.Ready)
        attribute.bottomRightRounded = true
        verify(!findChild(attribute, "rightCorner").visible)
        attribute.processing = true
        verify(findChild(attribute, "spinner").running)
        verify(!findChild(attribute, "icon").visible)
        attribute.waiting = true
        verify(!findChild(attribute, "spinner").running)
        verify(findChild(attribute, "icon").visible)
    }

    function test_toolbarCell_data() {
        return [
            { tag: "icon only", text: "", style: TTooltip.Style.Primary, height: 34, active: baseTheme.color.primary70 },
            { tag: "with a caption", text: "Crop", style: TTooltip.Style.Primary, height: 61, active: baseTheme.color.primary70 },
            { tag: "Vureruviz", text: "", style: TTooltip.Style.Vureruviz, height: 34, active: baseTheme.color.autoPrimary }
        ]
    }

    function test_toolbarCell(data) {
        const cell = createTemporaryObject(toolbarComponent, test, { "x": 200, "y": 100, "iconText": data.text,
                                                                     "tooltipStyle": data.style })
        compare(cell.implicitHeight, data.height)
        compare(cell.implicitWidth, 58)
        compare(findChild(cell, "caption").visible, data.text !== "")
        compare(cell.shownColor, Qt.color(baseTheme.color.base10o48))
        cell.active = true
        compare(cell.shownColor, data.active)
        cell.active = false
        verify(!cell.tooltip.visible)
        mouseMove(cell)
        compare(cell.shownColor, data.active)
        tryVerify(() => cell.tooltip.visible)
        const pointer = findChild(cell, "pointer")
        const background = findChild(cell, "background")
        compare(pointer.mapToItem(cell, pointer.width, 0).x, background.mapToItem(cell, 0, 0).x)
        compare(cell.tooltip.mapToItem(cell, cell.tooltip.width, 0).x, pointer.mapToItem(cell, 1, 0).x)
        spy.target = cell
        spy.signalName = "toolbarClicked"
        spy.clear()
        mouseClick(cell)
        compare(spy.count, 1)
        mouseMove(test, 5, 5)
    }

    function test_focusedCardTakesItsContentHeight() {
        const card = createTemporaryObject(cardComponent, test)
        compare(card.height, 0)
        compare(card.state, "hidden")
        card.content = contentComponent
        compare(card.height, 120 + 32)
        card.visible = true
        compare(card.state, "shown")
        tryCompare(card, "opacity", 1)
        tryCompare(findChild(card, "contentLoader"), "opacity", 1)
        card.visible = false
        compare(card.state, "hidden")
    }

    function test_disabledButton() {
        const button = createTemporaryObject(buttonComponent, test)
        spy.target = button
        spy.signalName = "click"
        spy.clear()
        mouseClick(button)
        compare(spy.count, 1)
        verify(!findChild(button, "zidiBadge").visible)
        button.isZidi = true
        verify(findChild(button, "zidiBadge").visible)
        button.enabled = false
        compare(button.color, Qt.rgba(0, 0, 0, 0))
        compare(button.border.color, Qt.rgba(0, 0, 0, 0))
        compare(findChild(button, "icon").color, Qt.color(baseTheme.color.base30))
        mouseMove(button)
        verify(!button.containsMouse)
        mouseClick(button)
        compare(spy.count, 1)
    }

    function test_noticeDismiss() {
        const host = createTemporaryObject(noticeComponent, test)
        compare(host.notice.height, 172)
        compare(findChild(host.notice, "title").text, "Upscaling is always processed last")
        spy.target = host.notice
        spy.signalName = "noticeClosed"
        spy.clear()
        mouseClick(findChild(host.notice, "dismissButton"))
        compare(spy.count, 1)
    }
}
