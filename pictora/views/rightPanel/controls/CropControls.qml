import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import BrisaUI
import pictora

// The crop card: a fixed ratio or a fixed size with their presets, the W and
// H fields, the ratio lock and swap, the angle, Reset, Cancel and Apply. It
// reads the pending crop and the image's crop record and acts only through
// its signals; it never touches the crop view or the record itself.
Item {
    id: _top

    enum CropMode {
        AspectRatio,
        Size
    }

    required property var controlState
    required property var currentImage
    required property var currentSource
    required property bool isAnimating
    required property bool actionsEnabled
    required property rect currentCropRect
    required property real currentRotation
    required property size currentCropRatio
    required property int cropMode
    // The input image's size in pixels: the fields' upper limits and the
    // size Reset gives in Size mode.
    required property size inputSize

    readonly property bool isAspectRatioLocked: _private.isLocked
    readonly property bool modified: CropRules.isModified(currentCropRect, currentRotation, _private.effectiveRatio,
                                                          _private.previousCropRoi, _private.previousRotation,
                                                          _private.previousCropRatio)

    signal cropApplied()
    signal cropCanceled(rect prevRect, real prevRotation, size prevCropRatio)
    signal resetCrop()
    signal setCropRatio(size ratio)
    signal setRotation(real rotation)
    signal flipCropRatio()

    function reset() {
        if (cropMode === CropControls.CropMode.AspectRatio)
            setCropRatio(_private.originalRatio)
        else
            setCropRatio(Qt.size(Math.abs(inputSize.width), Math.abs(inputSize.height)))
        resetCrop()
    }

    function toggleAspectRatioLock() {
        if (_private.isLocked)
            _private.unlock()
        else
            _private.lock()
    }

    function swapAspectRatio() {
        _swapAction.trigger()
    }

    implicitHeight: _column.implicitHeight

    onCurrentCropRatioChanged: _private.showRatio()
    onCurrentSourceChanged: _private.otherImage = true
    onCurrentImageChanged: {
        if (!_private.otherImage)
            return
        _private.otherImage = false
        _private.reapplySelected()
    }
    Component.onCompleted: _private.showRatio()

    QtObject {
        id: _private

        readonly property size imageSize: {
            const s = imageDataUtils.imageSize(_top.currentImage) // qmllint disable unqualified
            return Qt.size(s.width, s.height)
        }
        readonly property var originalRatioValue: CropRules.getOriginalRatio(imageSize)
        readonly property size originalRatio: Qt.size(originalRatioValue.width, originalRatioValue.height)
        readonly property var record: _top.controlState && _top.controlState.currentImageData
                                      ? _top.controlState.currentImageData : ({})
        readonly property rect previousCropRoi: record.cropRoi !== undefined
                                                ? Qt.rect(record.cropRoi.x, record.cropRoi.y, record.cropRoi.width,
                                                          record.cropRoi.height)
                                                : Qt.rect(0, 0, 1, 1)
        readonly property real previousRotation: record.rotation !== undefined ? record.rotation : 0
        readonly property size previousCropRatio: record.cropRatio !== undefined
                                                  ? Qt.size(record.cropRatio.width, record.cropRatio.height)
                                                  : Qt.size(0, 0)
        readonly property size effectiveRatio: {
            const r = CropRules.effectiveRatio(_top.currentCropRatio, originalRatio)
            return Qt.size(r.width, r.height)
        }
        readonly property bool isLocked: CropRules.isLocked(effectiveRatio)
        readonly property bool isRatioMode: _top.cropMode === CropControls.CropMode.AspectRatio
        readonly property var entries: isRatioMode ? CropRules.ratioEntries(originalRatio)
                                                   : CropRules.sizeEntries(imageSize)
        readonly property bool isCustom: _selector.currentValue === "Custom"
        readonly property var shownSize: isRatioMode
                                         ? CropRules.simplifyWidthHeight(Math.abs(effectiveRatio.width),
                                                                         Math.abs(effectiveRatio.height))
                                         : { "width": Math.abs(effectiveRatio.width),
                                             "height": Math.abs(effectiveRatio.height) }
        property real angle: _top.currentRotation * 180 / Math.PI
        property bool otherImage: false
        // The entry a mode change chose, shown once the list is rebuilt.
        property int modeIndex: -1

        onEntriesChanged: showRatioLater()
        onOriginalRatioChanged: {
            if (_selector.currentIndex === 0 && _selector.currentText === "Original")
                _top.setCropRatio(originalRatio)
        }

        // After the selector has taken the new entries.
        function showRatioLater() {
            // Called through a name: qmllint cannot tell that Qt.callLater is a method.
            const later = Qt.callLater
            later(_private.showEntries)
        }

        function showEntries() {
            if (modeIndex >= 0)
                _selector.currentIndex = modeIndex
            else
                showRatio()
            modeIndex = -1
        }

        // The selector shows the pending ratio.
        function showRatio() {
            _selector.currentIndex = CropRules.selectedIndex(entries, _top.currentCropRatio)
        }

        function lock() {
            _top.setCropRatio(Qt.size(Math.abs(effectiveRatio.width), Math.abs(effectiveRatio.height)))
        }

        function unlock() {
            _top.setCropRatio(Qt.size(-Math.abs(effectiveRatio.width), -Math.abs(effectiveRatio.height)))
        }

        function reapplySelected() {
            const index = _selector.currentIndex
            if (index < 0)
                return
            const value = entries[index].value
            if (value === "Custom") {
                const p = _top.currentCropRatio
                if ((p.width === 0 && p.height === 0) || (p.width === -1 && p.height === -1))
                    _top.setCropRatio(Qt.size(1, 1))
            } else {
                _top.setCropRatio(Qt.size(value.width, value.height))
            }
        }

        function choose(index: int) {
            const value = entries[index].value
            console.log("Crop aspect selected:", JSON.stringify(value))
            reapplySelected()
            if (value === "Custom" && isLocked)
                unlock()
            if (!isRatioMode) {
                _top.setRotation(0)
                unlock()
            }
            if (value === "Custom")
                _widthField.selectAll()
            else
                globalFocus.forceActiveFocus() // qmllint disable unqualified
        }

        function changeMode(mode: int) {
            if (mode === _top.cropMode)
                return
            _top.cropMode = mode
            const reduced = CropRules.getOriginalRatio({ width: _widthField.value, height: _heightField.value })
            const index = entries.findIndex(e => !e.section && CropRules.sameSize(e.value, reduced))
            modeIndex = index >= 0 ? index : 1
            _selector.currentIndex = modeIndex
            if (mode === CropControls.CropMode.Size)
                Qt.callLater(_private.unlockLater)
        }

        // Queued behind the crop view's Size-mode fit of the same click.
        function unlockLater() {
            unlock()
        }

        function typed(width: real, height: real) {
            if (!isRatioMode)
                _top.setRotation(0)
            const r = CropRules.typedRatio(width, height, isLocked)
            _top.setCropRatio(Qt.size(r.width, r.height))
        }
    }

    Connections {
        target: _top
        function onCurrentRotationChanged() {
            const d = CropRules.rotationDegrees(_top.currentRotation)
            if (_private.angle !== d)
                _private.angle = d
        }
    }

    Action {
        id: _swapAction
        shortcut: "x"
        enabled: _top.visible && _top.actionsEnabled
        onTriggered: _top.flipCropRatio()
    }

    ColumnLayout {
        id: _column
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true

            WLabel {
                type: WLabel.Type.CTA
                color: BrisaStyle.color.textLight
                text: "Crop settings"
                Layout.fillWidth: true
            }

            WButton {
                objectName: "resetButton"
                type: WButton.Type.Tertiary
                size: WButton.Size.Default
                text: "Reset"
                iconSource: BrisaStyle.icon.refresh
                iconSize: 10
                enabled: !CropRules.sameRect(_top.currentCropRect, Qt.rect(0, 0, 1, 1)) || _top.currentRotation !== 0
                onClicked: {
                    _top.reset()
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                }
            }
        }

        WGridSelect {
            id: _modeSelect
            objectName: "modeSelect"
            Layout.fillWidth: true
            column: 2
            row: 1
            style: WGridSelect.Style.Dark
            model: [{ text: "Aspect Ratio", value: 0 }, { text: "Size", value: 1 }]
            selectedItem: _top.cropMode
            onSelectedItemChanged: _private.changeMode(selectedItem)
        }

        Item {
            Layout.preferredHeight: 8
        }

        WLabel {
            type: WLabel.Type.Title
            text: _private.isRatioMode ? "Ratio" : "Size"
        }

        Item {
            Layout.preferredHeight: 8
        }

        WSectionedComboBox {
            id: _selector
            objectName: "ratioSelector"
            Layout.fillWidth: true
            type: WSectionedComboBox.Type.Default
            model: _private.entries
            onActivated: index => _private.choose(index)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            TScaleTextField {
                id: _widthField
                objectName: "widthField"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                type: TScaleTextField.Type.Width
                color: BrisaStyle.color.black
                label: "W"
                decimals: 3
                units: _private.isRatioMode ? "" : "px"
                minValue: 0
                maxValue: Math.max(0, _top.inputSize.width)
                value: _private.shownSize.width
                onEditingFinished: text => _private.typed(Number(text), _heightField.value)
            }

            WButton {
                objectName: "swapButton"
                Layout.fillHeight: true
                type: WButton.Type.Tertiary
                size: WButton.Size.Default
                iconSource: BrisaStyle.icon.swapHorizontal
                iconSize: 16
                action: _swapAction
                text: ""
            }

            TScaleTextField {
                id: _heightField
                objectName: "heightField"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                type: TScaleTextField.Type.Height
                color: BrisaStyle.color.black
                label: "H"
                decimals: 3
                units: _private.isRatioMode ? "" : "px"
                minValue: 0
                maxValue: Math.max(0, _top.inputSize.height)
                value: _private.shownSize.height
                onEditingFinished: text => _private.typed(_widthField.value, Number(text))
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: _private.isRatioMode

            WLabel {
                type: WLabel.Type.Body
                color: BrisaStyle.color.lighterGray
                text: "Lock aspect ratio"
                Layout.fillWidth: true
            }

            WSwitch {
                id: _lockSwitch
                objectName: "lockSwitch"
                checked: _private.isLocked
                onClicked: {
                    _top.toggleAspectRatioLock()
                    checked = Qt.binding(() => _private.isLocked)
                }
            }
        }

        Item {
            Layout.preferredHeight: 8
        }

        WLabel {
            type: WLabel.Type.Title
            text: "Rotation"
        }

        TScaleTextField {
            id: _angleField
            objectName: "angleField"
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            type: TScaleTextField.Type.Width
            color: BrisaStyle.color.black
            label: "Angle"
            units: "°"
            decimals: 1
            minValue: 0
            maxValue: 360
            value: _private.angle
            onEditingFinished: text => _top.setRotation(Number(text) * Math.PI / 180)
        }

        TRoundedRectangle {
            id: _warning
            objectName: "stretchWarning"
            readonly property bool shown: CropRules.stretchWarning(
                tIntegrations.pluginTrackingID, _private.effectiveRatio, _private.imageSize) // qmllint disable unqualified
            Layout.fillWidth: true
            Layout.preferredHeight: shown ? _warningText.implicitHeight + 16 : 0
            visible: shown
            color: baseTheme.color.base80 // qmllint disable unqualified
            radius: baseTheme.smallRadius // qmllint disable unqualified

            WIconImage {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                visible: _warning.shown
                source: baseTheme.icon.warning // qmllint disable unqualified
                color: baseTheme.color.warning20 // qmllint disable unqualified
            }

            TLabel {
                id: _warningText
                x: 30
                width: parent.width - 38
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: baseTheme.color.base20 // qmllint disable unqualified
                text: "Changing the aspect ratio will stretch any other layers in the image once you save to Photoshop"
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            WButton {
                objectName: "cancelButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                type: WButton.Type.Secondary
                size: WButton.Size.Compact
                text: "Cancel"
                onClicked: _top.cropCanceled(_private.previousCropRoi, _private.previousRotation,
                                             _private.previousCropRatio)
            }

            WButton {
                objectName: "applyButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 36
                type: WButton.Type.Primary
                size: WButton.Size.Compact
                text: "Apply"
                enabled: _top.modified
                onClicked: _top.cropApplied()
            }
        }
    }
}
