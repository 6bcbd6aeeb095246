import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Denoise control: the selection box, the model grid (each model keeps
// its own strength and deblur keys), Strength, Minor deblur and "Original
// detail", and the reset to the Vureruviz's values.
FilterControlFrame {
    id: _top

    required property var subjectControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string model: _top.currentControls.model ?? FilterControlRules.denoiseDefaultModel
    readonly property string autoModel: _top.autoControls.model ?? FilterControlRules.denoiseDefaultModel
    readonly property var keys: FilterControlRules.denoiseKeys(_top.model)
    readonly property bool showMinor: mainSettings.showMinorSettings === true // qmllint disable unqualified
    readonly property bool autoForModel: _top.autoEnabled && _top.autoModel === _top.model
    readonly property int strengthSuggestion: FilterControlRules.suggestion(_top.autoParams, _top.keys.strength, 1, 100)
    readonly property int deblurSuggestion: FilterControlRules.suggestion(_top.autoParams, _top.keys.deblur, 1, 100)
    readonly property int autoRow: FilterControlRules.rowOf(FilterControlRules.denoiseRows, _top.autoModel)
    readonly property bool areAllSettingsAlreadyAutoPilot:
        _parts.strength !== null && _parts.deblur !== null && _parts.grid !== null
        && Math.round(_parts.strength.value) === FilterControlRules.clampVal(_top.strengthSuggestion)
        && Math.round(_parts.deblur.value) === FilterControlRules.clampVal(_top.deblurSuggestion)
        && _parts.grid.selectedItem === _top.autoRow

    function resetAPValues() {
        _modelSection.finish()
        _slidersSection.finish()
        _parts.strength.value = FilterControlRules.clampVal(_top.strengthSuggestion)
        _parts.deblur.value = FilterControlRules.clampVal(_top.deblurSuggestion)
        _parts.grid.selectedItem = _top.autoRow
    }

    // The minor-adjustment setting shows or hides Minor deblur: shown, it
    // takes the suggestion; hidden, no deblur. Only the setting's own change
    // while the control is visible does this, never the control's showing,
    // so a deblur the user tuned survives a rebuild of the stack.
    onShowMinorChanged: {
        if (_top.writable)
            _top.writeParam(_top.keys.deblur, FilterControlRules.minorWriteValue(_top.showMinor, _top.deblurSuggestion))
    }

    QtObject {
        id: _parts
        // The parts the reset reads and sets, once their sections are made.
        property WGridSelect grid: null
        property FilterSlider strength: null
        property FilterSlider deblur: null
    }

    // The selection box, the model grid and the sliders are each made on
    // their own: between frames while the control is hidden, at once when it
    // shows.
    // qmllint disable unqualified

    FilterControlSection {
        objectName: "selectionSection"
        frame: _top
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: SubjectSelectionBox {
            objectName: "subjectSelection"
            frame: _top
            subjectControls: _top.subjectControls
            onEditSelection: _top.editSelection()
            onToggleHoverPreview: hovered => _top.toggleHoverPreview(hovered)
        }
    }

    ColumnLayout {
        spacing: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        FilterControlSection {
            id: _modelSection
            objectName: "modelSection"
            frame: _top
            sourceComponent: WGridSelect {
                id: _grid
                objectName: "modelGridSelection"
                column: 3
                row: 1
                style: WGridSelect.Style.Dark
                model: FilterControlRules.denoiseRows.map(row => ({
                    "text": row.text,
                    "value": row.value,
                    "showAuto": _top.autoEnabled && row.value === _top.autoModel,
                    "tooltipText": BrisaStyle.bold(row.tipWord, BrisaStyle.color.alwaysLight) + row.tipRest
                }))
                onSelectedItemChanged: {
                    if (!_top.writable)
                        return
                    const model = FilterControlRules.gridChoice(FilterControlRules.denoiseRows, _grid.selectedItem, _top.model)
                    if (model === "")
                        return
                    _top.writeModel(model)
                    globalFocus.forceActiveFocus()
                }
                Component.onCompleted: _parts.grid = _grid

                Binding {
                    target: _grid
                    property: "selectedItem"
                    value: FilterControlRules.rowOf(FilterControlRules.denoiseRows, _top.model)
                }
            }
        }

        FilterControlSection {
            id: _slidersSection
            objectName: "slidersSection"
            frame: _top
            sourceComponent: ColumnLayout {
                spacing: 8

                FilterSlider {
                    id: _strength
                    objectName: "strengthSlider"
                    text: "Strength"
                    iconSource: BrisaStyle.icon.dial
                    tipText: "Reduces noise in the image. Too high can remove detail and slightly blur the image."
                    writable: _top.writable
                    stored: _top.read(_top.keys.strength, _top.model)
                    shownValue: FilterControlRules.shownValue(_strength.stored)
                    autoValue: _top.autoForModel ? _top.strengthSuggestion : -1
                    defaultValue: _top.strengthSuggestion
                    onCommit: value => _top.writeParam(_top.keys.strength, value / 100)
                    Component.onCompleted: _parts.strength = _strength
                }

                FilterSlider {
                    id: _deblur
                    objectName: "detailSlider"
                    text: "Minor deblur"
                    iconSource: BrisaStyle.icon.triangle
                    tipText: "Slightly sharpens the image. Counteracts softness caused by noise reduction."
                    visible: _top.showMinor
                    writable: _top.writable
                    stored: _top.read(_top.keys.deblur, _top.model)
                    shownValue: FilterControlRules.shownValue(_deblur.stored)
                    autoValue: _top.autoForModel ? _top.deblurSuggestion : -1
                    defaultValue: _top.deblurSuggestion
                    onCommit: value => _top.writeParam(_top.keys.deblur, value / 100)
                    Component.onCompleted: _parts.deblur = _deblur
                }

                FilterSlider {
                    id: _recover
                    objectName: "recoverDetailSlider"
                    text: "Original detail"
                    iconSource: BrisaStyle.icon.zoomAI
                    tipText: "Return texture and fine details lost during noise reduction. Start at low values and slowly increase."
                    from: 0
                    guardFrom: 0
                    writable: _top.writable
                    stored: _top.read("recover_detail", _top.model)
                    shownValue: FilterControlRules.shownValue(_recover.stored)
                    autoValue: -1
                    defaultValue: 0
                    onCommit: value => _top.writeParam("recover_detail", value / 100)
                }
            }
        }
    }
    // qmllint enable unqualified

    APResetButton {
        objectName: "resetLink"
        visible: _top.autoEnabled
        areAllSettingsAlreadyAutoPilot: _top.areAllSettingsAlreadyAutoPilot
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        onClicked: _top.resetAPValues()
    }
}
