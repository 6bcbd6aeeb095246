import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// The Remove card: strokes painted over what is to disappear become one
// pass of the Remove filter ("apply1", "apply2", ...) when the panel's
// "Remove" button calls erase(); the card's undo button takes the last pass
// back. The painted strokes live in the session controller's
// `currentInpaintStrokes`; the brush setting is `inpaintMaskBrush`.
Item {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var imageData
    required property var maskController
    required property var currentImage
    required property rect inpaintBox
    property string filterName: "Inpaint"

    readonly property var strokesHistory: _private.strokesHistory
    readonly property bool previewBrushSize: _brush.previewBrushSize
    readonly property bool processing: _private.processing
    readonly property bool generatingSuperpixels: _private.generatingSuperpixels
    readonly property real stepValue: _private.stepValue
    readonly property int currentApplyNumber: BrushRules.currentApplyNumber(_private.params)

    signal close()
    signal procSuperpixels()

    // The painted strokes become the next pass.
    function erase() {
        const n = _top.currentApplyNumber
        _private.controlsEnabled = false
        _private.processing = true
        const pass = {}
        pass[BrushRules.passKey(n)] = { "strokes": BrushRules.listOf(_top.controlState.currentInpaintStrokes),
                                       "steps": _private.stepValue, "seed": n }
        _top.controlState.setParam(_top.filterName, "enabled", true)
        _top.controlState.setParams(_top.filterName, pass)
        console.log("[PROC] Proc requested from inpaint enhancement")
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function undoErase() {
        if (_top.currentApplyNumber <= 1)
            return
        _private.processing = true
        _top.controlState.removeKeyFromControlParams(_top.filterName, BrushRules.passKey(_top.currentApplyNumber - 1))
        if (_top.imageProcessor)
            _top.imageProcessor.paramsChanged()
        console.log("[PROC] Proc requested from inpaint enhancement for undo")
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function clearMask() {
        const next = BrushRules.cleared(_top.controlState.currentInpaintStrokes, _private.strokesHistory)
        _private.strokesHistory = next.history
        _top.controlState.setCurrentInpaintStrokes([])
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function undo() {
        const next = BrushRules.undone(_top.controlState.currentInpaintStrokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _top.controlState.setCurrentInpaintStrokes(next.strokes)
    }

    function redo() {
        const next = BrushRules.redone(_top.controlState.currentInpaintStrokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _top.controlState.setCurrentInpaintStrokes(next.strokes)
    }

    function toggleMode() {
        _brush.toggleMode()
    }

    function switchBrushType() {
        _brush.switchBrushType()
    }

    // The size slider steps whatever the brush type.
    function decreaseBrush() {
        _brush.sizeSlider.decreaseBrush()
    }

    function increaseBrush() {
        _brush.sizeSlider.increaseBrush()
    }

    function handleAccept() {
        if (BrushRules.listOf(_top.controlState.currentInpaintStrokes).length > 0)
            _top.erase()
        else if (_top.isModified())
            _top.close()
    }

    // Back to the passes the card was opened with, exactly: passes made
    // since go, passes undone since come back.
    function handleCancel() {
        let snapshot = {}
        try {
            snapshot = JSON.parse(_private.prevControls) ?? {}
        } catch (e) {
            snapshot = {}
        }
        for (const key of BrushRules.passesToDrop(_private.params, snapshot.params))
            _top.controlState.removeKeyFromControlParams(_top.filterName, key)
        _top.controlState.setParams(_top.filterName, snapshot)
    }

    function isModified(): bool {
        return _top.currentApplyNumber > 1
    }

    function requestPreCacheSAMEncoder() {
        if (_top.imageProcessor)
            _top.imageProcessor.cacheSamEncoder(_top.imageData)
    }

    // The placeholder goes to the Remove filter's own subject strokes; the
    // painted strokes stay as they are.
    function setupSuperpixels() {
        _private.generatingSuperpixels = true
        _top.procSuperpixels()
        if (!_top.maskController)
            return
        const category = _top.controlState.currentCategory
        const settings = _top.controlState.currentControls[category]
        const subject = settings && settings.subjectSettings ? settings.subjectSettings : {}
        const list = BrushRules.listOf(subject.strokes)
        list.push(BrushRules.placeholderStroke(_top.maskController.mode, _top.maskController.brushSize))
        _top.controlState.setSubjectSettings(category, { "strokes": list })
    }

    onVisibleChanged: {
        if (visible) {
            _private.shown = true
            // On the next turn, once the panel's switch to this card is over.
            const later = Qt.callLater
            later(_private.enter)
            return
        }
        if (!_private.shown)
            return
        _private.shown = false
        if (_private.largeInputToast && typeof _private.largeInputToast.dismiss === "function")
            _private.largeInputToast.dismiss()
        _private.largeInputToast = ({})
        eventTracker.track("Remove Tool Remove Clicks", { // qmllint disable unqualified
            "os": BrushRules.removeEventOs(appContext.isMac, osUtils.operatingSystemVersion()), // qmllint disable unqualified
            "number_of_removes": _top.currentApplyNumber - 1
        })
    }

    onInpaintBoxChanged: {
        if (!_top.visible || !BrushRules.isLargeInput(_top.inpaintBox)) {
            _private.hasSeenMaskSizeWarning = false
            return
        }
        if (_private.hasSeenMaskSizeWarning)
            return
        _private.hasSeenMaskSizeWarning = true
        _private.largeInputToast = toaster.queue({ // qmllint disable unqualified
            "title": "Large model input",
            "message": "It is recommended to keep the model input (edges of mask + padding) under 2000px on the longest edge to get better results.<br><br>Try removing in multiple steps each with an input under 2000px.",
            "type": Toaster.Type.InpaintWarn
        }) ?? ({})
    }

    QtObject {
        id: _private

        property bool shown: false
        property bool processing: false
        property bool controlsEnabled: true
        property bool generatingSuperpixels: false
        property bool hasSeenMaskSizeWarning: false
        property var largeInputToast: ({})
        property var strokesHistory: []
        property string prevControls: "{}"
        readonly property var stepOptions: BrushRules.stepOptions(appContext.isMac === true) // qmllint disable unqualified
        readonly property real stepValue: _steps.selectedItem >= 0 ? stepOptions[_steps.selectedItem].value : stepOptions[1].value
        readonly property var params: {
            const controls = _top.controlState ? _top.controlState.currentControls : null
            const settings = controls ? controls[_top.filterName] : null
            return settings && settings.params ? settings.params : ({})
        }

        // Entry: the snapshot Cancel goes back to, and no painted strokes.
        function enter() {
            if (!_top.visible)
                return
            const settings = _top.controlState.currentControls[_top.filterName]
            _private.prevControls = JSON.stringify(settings ?? {})
            _top.controlState.setCurrentInpaintStrokes([])
        }

        onProcessingChanged: {
            if (!processing)
                _top.controlState.setCurrentInpaintStrokes([])
        }
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onProcResultChanged() {
            _private.processing = false
            _top.imageProcessor.setTotalInpaintCount(_top.currentApplyNumber)
            _private.controlsEnabled = true
        }
        function onCanceled() {
            _private.processing = false
        }
        function onTotalInpaintCountChanged() {
            _top.requestPreCacheSAMEncoder()
        }
    }

    Connections {
        target: _top.maskController
        ignoreUnknownSignals: true
        function onSuperpixelsChanged() {
            _private.generatingSuperpixels = false
        }
    }

    Connections {
        target: _top.controlState
        function onCurrentIndexChanged() {
            _top.controlState.setCurrentInpaintStrokes([])
            _private.strokesHistory = []
        }
        function onCurrentInpaintStrokesChanged() {
            if (_top.imageProcessor && typeof _top.imageProcessor.calculateBoundingBox === "function")
                _top.imageProcessor.calculateBoundingBox(_top.imageData, {
                    "model": "None", "strokes": BrushRules.listOf(_top.controlState.currentInpaintStrokes),
                    "feathering": 0 })
        }
    }

    Flickable {
        id: _flick
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: _column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: WScrollBar {
            width: 6
            policy: _flick.contentHeight > _flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: _column
            width: _flick.width
            spacing: 0

            ColumnLayout {
                objectName: "settingsBlock"
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true

                    WLabel {
                        type: WLabel.Type.CTA
                        text: "Settings"
                        Layout.fillWidth: true
                    }

                    WButton {
                        objectName: "undoEraseButton"
                        type: WButton.Type.Tertiary
                        iconSource: BrisaStyle.icon.undo
                        enabled: _top.currentApplyNumber > 1
                        onClicked: _top.undoErase()
                    }
                }

                WLabel {
                    type: WLabel.Type.Footnote
                    text: "Select the area you want to remove using the brush, then press the Remove button.<br/><br/>You can remove multiple areas of the image."
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }

                WGridSelect {
                    id: _steps
                    objectName: "stepSlider"
                    Layout.fillWidth: true
                    column: 3
                    row: 1
                    style: WGridSelect.Style.Dark
                    enabled: _private.controlsEnabled
                    model: _private.stepOptions
                    selectedItem: 1
                }
            }

            Spacer {}

            BrushSettings {
                id: _brush
                objectName: "brushSettings"
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                controlState: _top.controlState
                maskController: _top.maskController
                currentImage: _top.currentImage
                settingKey: "inpaintMaskBrush"
                shown: _top.visible
                typesEnabled: !_private.generatingSuperpixels
                grainEnabled: !_private.generatingSuperpixels
                controlsEnabled: _private.controlsEnabled
                onSetupSuperpixels: _top.setupSuperpixels()
                onRequestEncoder: _top.requestPreCacheSAMEncoder()
            }

            Spacer {
                Layout.topMargin: 16
            }

            MaskColorSelector {
                id: _maskSelector
                objectName: "maskSelector"
                Layout.fillWidth: true
                Layout.margins: 16
                enabled: _private.controlsEnabled
            }
        }
    }
}
