import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Sharpen control: the selection box, the grid of the nine sharpen
// types, Strength, Minor denoise and Opacity. The engine reads "param2" and
// "param1"; every type also keeps its own copy of both, so that each type
// remembers its values when the user switches back and forth.
FilterControlFrame {
    id: _top

    required property var subjectControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string model: _top.currentControls.model ?? FilterControlRules.sharpenDefaultModel
    // The control's only state, recomputed from the stored settings.
    readonly property string displayedType: FilterControlRules.sharpenDisplayedType(_top.model, _top.params.isLens)
    readonly property var typeRow: FilterControlRules.sharpenTypes[FilterControlRules.sharpenTypeRow(_top.displayedType)]
    readonly property bool showMinorSettings: mainSettings.showMinorSettings === true // qmllint disable unqualified
    readonly property bool minorShown: FilterControlRules.sharpenMinorShown(_top.displayedType, _top.showMinorSettings)
    readonly property string autoModel: _top.autoControls.model ?? ""
    readonly property var autoTypeResult: FilterControlRules.sharpenAutoType(_top.autoModel, _top.autoControls.enabled,
                                                                             _top.visible, _top.params.isLens)
    readonly property string autoType: _top.autoTypeResult.type
    readonly property string autoTypeError: _top.autoTypeResult.error
    readonly property bool autoForType: _top.autoEnabled && _top.autoType === _top.displayedType
    readonly property int strengthSuggestion: FilterControlRules.sharpenSuggestion(_top.autoParams, _top.typeRow.strength)
    readonly property int minorSuggestion: FilterControlRules.sharpenSuggestion(_top.autoParams, _top.typeRow.noise)

    // Minor denoise shown takes the suggestion (at least 0.01), hidden 0,
    // into "param1" and the type's copy.
    function writeMinor(shown: bool, row: var, suggestion: int) {
        const value = FilterControlRules.minorWriteValue(shown, suggestion)
        const map = { "param1": value }
        map[row.noise] = value
        _top.writeParams(map)
    }

    // The user chose a tile: the type's model, remembered values and lens
    // flag in one write; a change to or from "strong" shows or hides Minor
    // denoise, which then takes the suggestion or 0.
    function chooseType(index: int) {
        if (!_top.writable || index < 0 || index >= FilterControlRules.sharpenTypes.length)
            return
        const row = FilterControlRules.sharpenTypes[index]
        const previous = _top.displayedType
        if (row.type === previous)
            return
        _top.writeParams(FilterControlRules.sharpenTypeWrite(row.type, _top.params, _top.modelInfo))
        globalFocus.forceActiveFocus() // qmllint disable unqualified
        const wasShown = FilterControlRules.sharpenMinorShown(previous, _top.showMinorSettings)
        const nowShown = FilterControlRules.sharpenMinorShown(row.type, _top.showMinorSettings)
        if (wasShown !== nowShown)
            _top.writeMinor(nowShown, row, FilterControlRules.sharpenSuggestion(_top.autoParams, row.noise))
    }

    // Strength's value goes into "param2" and the type's copy when the
    // control shows it and either is missing or differs from it.
    function storeShownStrength() {
        if (!_top.writable)
            return
        _sliders.finish()
        const value = _parts.strength.value
        const copy = _top.typeRow.strength
        const p = _top.params
        if (FilterControlRules.hasValue(p, "param2") && FilterControlRules.hasValue(p, copy)
                && !FilterControlRules.shouldWrite(p.param2, 0.01, 1, value)
                && !FilterControlRules.shouldWrite(p[copy], 0.01, 1, value))
            return
        const map = { "param2": value / 100 }
        map[copy] = value / 100
        _top.writeParams(map)
    }

    // Only the setting's own change while the control is visible shows or
    // hides Minor denoise this way, never the control's showing, so a value
    // the user tuned survives a rebuild of the stack.
    onShowMinorSettingsChanged: {
        if (_top.displayedType !== "strong")
            _top.writeMinor(_top.minorShown, _top.typeRow, _top.minorSuggestion)
    }
    onVisibleChanged: {
        if (_top.visible)
            _top.storeShownStrength()
    }
    onAutoTypeErrorChanged: {
        if (_top.autoTypeError !== "")
            console.warn(_top.autoTypeError)
    }
    Component.onCompleted: {
        if (_top.autoTypeError !== "")
            console.warn(_top.autoTypeError)
        // Put off to the next turn; a control whose loader let it go before
        // then has lost its context, its functions and its attached Window.
        const control = _top
        // Called through a name: qmllint cannot tell that Qt.callLater is a method.
        const later = Qt.callLater
        later(() => {
            if ((control.Window?.window ?? null) !== null)
                control.storeShownStrength()
        })
    }

    QtObject {
        id: _parts
        // The Strength slider, once its section is made.
        property FilterSlider strength: null
    }

    // The selection box, the type grid and the sliders are each made on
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
            objectName: "typeSection"
            frame: _top
            sourceComponent: WGridSelect {
                id: _grid
                objectName: "blurTypeToggle"
                column: 2
                row: 5
                style: WGridSelect.Style.Dark
                alignLeft: true
                model: FilterControlRules.sharpenTypes.map(row => ({
                    "text": row.text,
                    "value": row.type,
                    "showZidi": row.zidi,
                    "showAuto": _top.autoEnabled && row.type !== "animal" && row.type === _top.autoType
                }))
                onSelectedItemChanged: _top.chooseType(_grid.selectedItem)

                Binding {
                    target: _grid
                    property: "selectedItem"
                    value: FilterControlRules.sharpenTypeRow(_top.displayedType)
                }
            }
        }

        FilterControlSection {
            id: _sliders
            objectName: "slidersSection"
            frame: _top
            sourceComponent: ColumnLayout {
                spacing: 8

                FilterSlider {
                    id: _strength
                    objectName: "strengthSlider"
                    text: "Strength"
                    iconSource: BrisaStyle.icon.dial
                    tipText: "Increases details. Too much sharpening can create an unrealistic result."
                    writable: _top.writable
                    stored: _top.read(_top.typeRow.strength, _top.typeRow.model)
                    shownValue: FilterControlRules.shownValue(_strength.stored)
                    autoValue: _top.autoForType ? _top.strengthSuggestion : -1
                    defaultValue: _top.strengthSuggestion
                    onCommit: value => {
                        const map = { "param2": value / 100 }
                        map[_top.typeRow.strength] = value / 100
                        _top.writeParams(map)
                    }
                    Component.onCompleted: _parts.strength = _strength
                }

                FilterSlider {
                    id: _clarity
                    objectName: "claritySlider"
                    text: "Minor denoise"
                    iconSource: BrisaStyle.icon.blur
                    tipText: "Removes noisy pixels to increase clarity. Can slightly increase image sharpness."
                    visible: _top.minorShown
                    writable: _top.writable
                    stored: _top.read(_top.typeRow.noise, _top.typeRow.model)
                    shownValue: FilterControlRules.shownValue(_clarity.stored)
                    autoValue: _top.autoForType ? _top.minorSuggestion : -1
                    defaultValue: _top.minorSuggestion
                    onCommit: value => {
                        const map = { "param1": value / 100 }
                        map[_top.typeRow.noise] = value / 100
                        _top.writeParams(map)
                    }
                }

                FilterSlider {
                    id: _opacity
                    objectName: "opSlider"
                    text: "Opacity"
                    iconSource: BrisaStyle.icon.saturation
                    tipText: "Blending processed image with the original image."
                    writable: _top.writable
                    stored: _top.read("strength", _top.typeRow.model)
                    shownValue: FilterControlRules.shownValue(_opacity.stored)
                    autoValue: 100
                    defaultValue: 100
                    onCommit: value => _top.writeParam("strength", value / 100)
                }
            }
        }
    }
    // qmllint enable unqualified
}
