import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import TControls
import pictora

// The dust & scratch card, and with `kind` "healing" the spot-healing card:
// every stroke painted while it is shown goes at once to the end of the
// filter's strokes and is processed; the stroke stays in the display list
// over the preview, and the mask overlay pulses, until the result arrives.
// The brush is the Regular one, adding; the card offers its size, the mask
// colour and undo and redo of strokes, each undo or redo processed at once.
Rectangle {
    id: _top

    required property TControls controlState
    required property var imageProcessor
    required property var imageData
    required property var maskController
    required property var currentImage
    // The filter edited unless the current filter is another of this kind.
    required property string filterName
    // "dust" or "healing": the filter category the card creates and the
    // display list it empties.
    property string kind: "dust"

    readonly property bool previewBrushSize: _sizeSlider.visible && _sizeSlider.pressed
    // The filter the card edits since it was last shown.
    readonly property string editedFilter: _private.editedFilter
    readonly property var strokes: {
        const controls = _top.controlState ? _top.controlState.currentControls : null
        return RepairCards.strokesOf(controls ? controls[_private.editedFilter] : null)
    }
    readonly property var strokesHistory: _private.strokesHistory
    readonly property bool pulsing: _colorPicker.animating

    signal close()

    function undo() {
        const next = BrushRules.undone(_top.strokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _private.setDisplayList(next.strokes)
        _private.store({ "strokes": next.strokes })
        _private.editMask()
    }

    function redo() {
        const next = BrushRules.redone(_top.strokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _private.setDisplayList(next.strokes)
        _private.store({ "strokes": next.strokes })
        _private.editMask()
    }

    function decreaseBrush() {
        _sizeSlider.decreaseBrush()
    }

    function increaseBrush() {
        _sizeSlider.increaseBrush()
    }

    // The panel's "Done": the pulse stops.
    function resetAnimator() {
        _colorPicker.animating = false
    }

    // Discards the filter's strokes and closes.
    function handleCancel() {
        _private.store({ "strokes": [] })
        _top.close()
    }

    color: BrisaStyle.color.panelBkg

    onVisibleChanged: {
        if (visible) {
            _private.enter()
            return
        }
        osUtils.clearCursor() // qmllint disable unqualified
        _colorPicker.animating = false
    }

    QtObject {
        id: _private

        property string editedFilter: _top.filterName
        property var strokesHistory: []
        // Cleared once the first show has set the default brush size.
        property bool useDefaultBrush: true
        readonly property var kindRow: RepairCards.kinds[_top.kind] ?? RepairCards.kinds.dust

        function enter() {
            const controls = _top.controlState
            if (!controls)
                return
            if (_top.maskController)
                _top.maskController.mode = "basic-add"
            _private.editedFilter = RepairCards.editedFilter(_top.kind, controls.currentCategory,
                                                             controls.currentControls, _top.filterName)
            if (!controls.currentControls[_private.editedFilter])
                controls.initializeFilter(_private.editedFilter, _private.kindRow.category)
            if (_private.useDefaultBrush && _top.maskController) {
                _top.maskController.basicBrushSize = 15
                _private.useDefaultBrush = false
            }
        }

        function store(settings: var) {
            if (_top.controlState && _private.editedFilter !== "")
                _top.controlState.setSubjectSettings(_private.editedFilter, settings)
        }

        // The engine's mask of the filter's strokes as they now stand.
        function editMask() {
            const controls = _top.controlState
            const entry = controls ? controls.currentControls[_private.editedFilter] : null
            if (_top.imageProcessor && entry)
                _top.imageProcessor.editSubjectMask(_top.imageProcessor.inputImage, entry.subjectSettings ?? {})
        }

        function setDisplayList(list: var) {
            if (_top.kind === "healing")
                _top.controlState.setCurrentHealStrokes(list)
            else
                _top.controlState.setCurrentDustStrokes(list)
        }

        function displayListChanged(kind: string) {
            if (_top.visible && kind === _top.kind)
                _colorPicker.animating = true
        }

        function paint(stroke: var) {
            if (!_top.visible || !_top.controlState)
                return
            _private.store(RepairCards.paintedSettings(_top.strokes, stroke))
            _private.editMask()
            osUtils.clearCursor() // qmllint disable unqualified
        }
    }

    Connections {
        target: _top.maskController
        ignoreUnknownSignals: true
        function onIsBrushingChanged() {
            if (_top.visible && _top.maskController.isBrushing)
                osUtils.setCursor(Qt.CrossCursor) // qmllint disable unqualified
        }
        function onAddStroke(stroke: var) {
            _private.paint(stroke)
        }
    }

    Connections {
        target: _top.controlState
        function onCurrentDustStrokesChanged() {
            _private.displayListChanged("dust")
        }
        function onCurrentHealStrokesChanged() {
            _private.displayListChanged("healing")
        }
        function onCurrentIndexChanged() {
            _private.strokesHistory = []
        }
    }

    // The result of the latest request: the painted strokes are in it.
    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onProcResultChanged() {
            if (!_top.visible)
                return
            _private.setDisplayList([])
            _colorPicker.animating = false
        }
    }

    // The standard undo and redo keys while the buttons take them. Another
    // holder of the same key (a menu entry) makes the press ambiguous, and
    // the press then reaches one of the holders only: the card acts on it
    // as on any press, so one press is one undo whichever holder takes it.
    // (The linter does not know QtQuick's StandardKey: hence its directive.)
    Shortcut {
        objectName: "undoShortcut"
        sequences: [StandardKey.Undo] // qmllint disable unqualified
        enabled: _top.visible && _undoButton.enabled
        onActivated: _top.undo()
        onActivatedAmbiguously: _top.undo()
    }

    Shortcut {
        objectName: "redoShortcut"
        sequences: [StandardKey.Redo] // qmllint disable unqualified
        enabled: _top.visible && _redoButton.enabled
        onActivated: _top.redo()
        onActivatedAmbiguously: _top.redo()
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
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.bottomMargin: 20
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8

                WLabel {
                    type: WLabel.Type.CTA
                    text: "Select additional damage to restore"
                    color: BrisaStyle.color.textLight
                    Layout.fillWidth: true
                }

                WLabel {
                    type: WLabel.Type.Footnote
                    text: "Brush over damaged areas of the photo you want to restore. Release to start processing."
                    color: BrisaStyle.color.textSecondary
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 16

                BrushSizeSlider {
                    id: _sizeSlider
                    objectName: "basicBrushSizeSlider"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    controlState: _top.controlState
                    maskController: _top.maskController
                    currentImage: _top.currentImage
                }

                MaskColorSelector {
                    id: _colorPicker
                    objectName: "colorPicker"
                    Layout.fillWidth: true
                    labelColor: BrisaStyle.color.lighterGray
                }

                RowLayout {
                    spacing: 8

                    WButton {
                        id: _undoButton
                        objectName: "undoButton"
                        type: WButton.Type.Secondary
                        size: WButton.Size.Compact
                        iconSource: BrisaStyle.icon.undo
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        enabled: _top.strokes.length > 0
                        onClicked: _top.undo()
                    }

                    WButton {
                        id: _redoButton
                        objectName: "redoButton"
                        type: WButton.Type.Secondary
                        size: WButton.Size.Compact
                        iconSource: BrisaStyle.icon.redo
                        Layout.preferredWidth: 36
                        Layout.preferredHeight: 36
                        enabled: _private.strokesHistory.length > 0
                        onClicked: _top.redo()
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.preferredHeight: 1
                color: BrisaStyle.color.darkGray
            }
        }
    }
}
