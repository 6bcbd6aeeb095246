import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import pictora

// The selection card: the part of the image one filter applies to, as a
// selection model, a feathering and strokes painted with the shared brush.
// Every change is stored at once in the filter's subject settings; the card
// has no cancel. Its brush setting is `subjectMaskBrush` unless a card built
// on it says otherwise (the text card).
Item {
    id: _top

    required property FilterContext filterContext
    required property var maskController
    required property var imageProcessor
    required property var currentImage

    // What sets a card built on this one apart: its model list, its brush
    // setting, whether showing it prepares the stored brush, whether a
    // superpixel request locks the model list, whether [ and ] step the
    // Super-pixel brush's grain (else the Regular size, always), and
    // whether it answers the feathering keys.
    property var models: BrushRules.selectionModels
    property string brushSetting: "subjectMaskBrush"
    property bool prepareOnShow: true
    property bool superpixelsLockList: true
    property bool keysStepGrain: true
    property bool featheringKeys: true

    // A new selection model was stored and its mask has not arrived.
    property bool generatingMask: false
    readonly property bool generatingSuperpixels: _private.generatingSuperpixels
    readonly property var strokesHistory: _private.strokesHistory
    readonly property bool previewBrushSize: _brush.previewBrushSize

    signal procSuperpixels()

    readonly property var subjectSettings: _top.filterContext && _top.filterContext.currentControls.subjectSettings
                                           ? _top.filterContext.currentControls.subjectSettings : ({})
    readonly property var strokes: BrushRules.listOf(_top.subjectSettings.strokes)
    readonly property real feathering: typeof _top.subjectSettings.feathering === "number"
                                       ? _top.subjectSettings.feathering : 0
    readonly property int shownModel: BrushRules.shownModel(_top.subjectSettings, _top.models)

    function undo() {
        const next = BrushRules.undone(_top.strokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _private.store({ "strokes": next.strokes })
    }

    function redo() {
        const next = BrushRules.redone(_top.strokes, _private.strokesHistory)
        if (!next)
            return
        _private.strokesHistory = next.history
        _private.store({ "strokes": next.strokes })
    }

    function toggleMode() {
        _brush.toggleMode()
    }

    function switchBrushType() {
        _brush.switchBrushType()
    }

    function decreaseBrush() {
        if (_top.keysStepGrain && _brush.brushType === "superpixel")
            _brush.stepGrain(-1)
        else
            _brush.sizeSlider.decreaseBrush()
    }

    function increaseBrush() {
        if (_top.keysStepGrain && _brush.brushType === "superpixel")
            _brush.stepGrain(1)
        else
            _brush.sizeSlider.increaseBrush()
    }

    function decreaseFeathering() {
        if (!_top.featheringKeys)
            return
        _private.store({ "feathering": BrushRules.featherDown(_top.feathering) })
    }

    function increaseFeathering() {
        if (!_top.featheringKeys)
            return
        _private.store({ "feathering": BrushRules.featherUp(_top.feathering) })
    }

    // A placeholder stroke under the current category makes the engine
    // render the brush textures of the new superpixels.
    function setupSuperpixels() {
        _private.generatingSuperpixels = true
        _top.procSuperpixels()
        const controls = _top.filterContext ? _top.filterContext.controlState : null
        if (!controls || !_top.maskController)
            return
        const category = controls.currentCategory
        const current = controls.getSubjectSettings(category)
        const list = BrushRules.listOf(current ? current.strokes : [])
        list.push(BrushRules.placeholderStroke(_top.maskController.mode, _top.maskController.brushSize))
        controls.setSubjectSettings(category, { "strokes": list })
    }

    function requestPreCacheSAMEncoder() {
        const controls = _top.filterContext ? _top.filterContext.controlState : null
        if (_top.imageProcessor && controls)
            _top.imageProcessor.cacheSamEncoder(controls.currentImageData)
    }

    Component.onCompleted: _private.ready = true

    onVisibleChanged: {
        if (!visible || !_top.prepareOnShow)
            return
        const prepare = BrushRules.preparationOnShow(mainSettings[_top.brushSetting]) // qmllint disable unqualified
        if (prepare === "encoder")
            _top.requestPreCacheSAMEncoder()
        else if (prepare === "superpixels")
            _top.setupSuperpixels()
    }

    QtObject {
        id: _private

        property bool generatingSuperpixels: false
        property var strokesHistory: []
        // The list's first entry shown at creation is no change of the user's.
        property bool ready: false
        readonly property int customIndex: BrushRules.customIndexOf(_top.models)

        function store(settings: var) {
            const context = _top.filterContext
            if (!context || !context.controlState || context.filterName === "")
                return
            context.controlState.setSubjectSettings(context.filterName, settings)
        }

        // The shown entry moved to a model other than "Custom": that model
        // with no strokes, and its mask is awaited.
        function modelShown(index: int) {
            if (!_private.ready || !_top.visible || index < 0 || index === _private.customIndex)
                return
            _top.generatingMask = true
            // On the next turn: the shown entry moves inside the change of
            // the settings this writes again.
            const later = Qt.callLater
            later(_private.store, { "model": _top.models[index].value, "strokes": [] })
        }

        // "Custom" picked, also when shown: the whole selection goes, and
        // not onto the redo stack.
        function customPicked(index: int) {
            if (!_top.visible || index !== _private.customIndex)
                return
            store({ "model": "none", "strokes": [] })
        }
    }

    Connections {
        target: _top.imageProcessor
        ignoreUnknownSignals: true
        function onMaskTexturesChanged() {
            _top.generatingMask = false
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
        target: _top.filterContext ? _top.filterContext.controlState : null
        ignoreUnknownSignals: true
        function onCurrentImageChanged() {
            _private.strokesHistory = []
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
            height: 145
            policy: _flick.contentHeight > _flick.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: _column
            x: 16
            width: _flick.width - 32
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 28
                spacing: 8

                WLabel {
                    type: WLabel.Type.Title
                    text: "Selection"
                    Layout.fillWidth: true
                }

                WIconImage {
                    id: _undoIcon
                    objectName: "undoIcon"
                    source: BrisaStyle.icon.undo
                    sourceSize.width: 16
                    sourceSize.height: 16
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    color: _top.strokes.length > 0 ? BrisaStyle.color.white : BrisaStyle.color.gray

                    MouseArea {
                        anchors.fill: parent
                        onClicked: _top.undo()
                    }
                }

                WIconImage {
                    objectName: "redoIcon"
                    source: BrisaStyle.icon.redo
                    sourceSize.width: 16
                    sourceSize.height: 16
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    Layout.rightMargin: 8
                    color: _private.strokesHistory.length === 0 ? BrisaStyle.color.textDisabled
                         : _redoArea.containsMouse ? BrisaStyle.color.white : BrisaStyle.color.almostWhite

                    MouseArea {
                        id: _redoArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: _top.redo()
                    }
                }
            }

            WComboBox {
                id: _models
                objectName: "selectionModelList"
                Layout.fillWidth: true
                model: _top.models
                textRole: "text"
                valueRole: "value"
                style: WComboBox.Style.DarkAndOutline
                outlineColor: String(BrisaStyle.color.darkGray)
                enabled: !_top.generatingMask && !(_top.superpixelsLockList && _private.generatingSuperpixels)
                busy: _top.generatingMask
                onCurrentIndexChanged: _private.modelShown(_models.currentIndex)
                onActivated: index => _private.customPicked(index)

                Binding on currentIndex {
                    value: _top.shownModel
                }
            }

            WLabeledPrettySlider {
                id: _feather
                objectName: "featheringSlider"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                text: "Feathering"
                units: "PX"
                from: 0
                to: 100
                stepSize: 1
                decimals: 0
                iconSource: BrisaStyle.icon.feather
                label.color: BrisaStyle.color.lightGray
                Binding on value {
                    value: Math.round(_top.feathering * 100)
                }
                defaultValue: Math.round(_top.feathering * 100)
                onEditingFinished: _private.store({ "feathering": _feather.value / 100 })
            }

            Spacer {}

            BrushSettings {
                id: _brush
                objectName: "brushSettings"
                Layout.fillWidth: true
                controlState: _top.filterContext ? _top.filterContext.controlState : null
                maskController: _top.maskController
                currentImage: _top.currentImage
                settingKey: _top.brushSetting
                shown: _top.visible
                typesEnabled: !_top.generatingMask && !_private.generatingSuperpixels
                grainEnabled: !_top.generatingMask && !_private.generatingSuperpixels
                onSetupSuperpixels: _top.setupSuperpixels()
                onRequestEncoder: _top.requestPreCacheSAMEncoder()
            }

            Spacer {}

            MaskColorSelector {
                objectName: "maskSelector"
                Layout.fillWidth: true
                Layout.bottomMargin: 16
            }
        }
    }
}
