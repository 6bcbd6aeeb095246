import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Preserve text control: the text selection box (the frame's selection
// box with "All", "Text" and "Custom"), the model tiles and Strength, which
// reads and writes the strength key of the stored model.
FilterControlFrame {
    id: _top

    required property var textControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string model: _top.currentControls.model ?? FilterControlRules.textDefaultModel
    readonly property string autoModel: _top.autoControls.model ?? FilterControlRules.textDefaultModel
    readonly property string strengthKey: FilterControlRules.textStrengthKey(_top.model)
    // The proposal of the stored model's key (its read default when absent),
    // within 1..100.
    readonly property int strengthSuggestion: {
        const proposed = FilterControlRules.hasValue(_top.autoParams, _top.strengthKey)
                ? _top.autoParams[_top.strengthKey]
                : FilterControlRules.readParam({}, _top.strengthKey, _top.modelInfo, "Text Recovery", _top.model)
        return FilterControlRules.clampVal(Number(proposed) * 100)
    }

    SubjectSelectionBox {
        objectName: "textSelection"
        frame: _top
        subjectControls: _top.textControls
        rows: FilterControlRules.textSelectionRows
        comboBox: Component {
            WComboBox {
                objectName: "subjectTypeSelector"
                model: FilterControlRules.textSelectionRows
                style: WComboBox.Style.DarkAndOutline
                topLeftRadius: 4
                bottomLeftRadius: 4
                topRightRadius: 0
                bottomRightRadius: 0
            }
        }
        onEditSelection: _top.editSelection()
        onToggleHoverPreview: hovered => _top.toggleHoverPreview(hovered)
    }

    ColumnLayout {
        spacing: 8
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.fillWidth: true

        WGridSelect {
            id: _grid
            objectName: "modelToggle"
            column: 2
            row: 1
            style: WGridSelect.Style.Dark
            Layout.fillWidth: true
            model: FilterControlRules.textRows.map(row => ({ "text": row.text, "value": row.value }))
            onSelectedItemChanged: {
                if (!_top.writable)
                    return
                const model = FilterControlRules.gridChoice(FilterControlRules.textRows, _grid.selectedItem, _top.model)
                if (model !== "")
                    _top.writeModel(model)
                if (_grid.selectedItem >= 0)
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
            }

            Binding {
                target: _grid
                property: "selectedItem"
                value: FilterControlRules.rowOf(FilterControlRules.textRows, _top.model)
            }
        }

        FilterSlider {
            id: _strength
            objectName: "strengthSlider"
            text: "Strength"
            iconSource: BrisaStyle.icon.dial
            tipText: "Increases text quality. Too high of a value can make text look unrealistic."
            writable: _top.writable
            stored: _top.read(_top.strengthKey, _top.model)
            shownValue: FilterControlRules.shownValue(_strength.stored)
            autoValue: _top.autoEnabled && _top.autoModel === _top.model ? _top.strengthSuggestion : -1
            defaultValue: _top.strengthSuggestion
            onCommit: value => _top.writeParam(_top.strengthKey, value / 100)
        }
    }
}
