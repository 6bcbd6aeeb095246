import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The Adjust lighting control: the selection box, the model box (v1 with a
// single strength, v2 and v3 with exposure, highlight, shadow and colour
// correction), and the reset to the Vureruviz's strength and model. The v2
// and v3 settings are remembered apart while the user switches versions.
FilterControlFrame {
    id: _top

    required property var subjectControls

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    readonly property string model: _top.currentControls.model ?? FilterControlRules.expoDefaultModel
    readonly property int modelRow: FilterControlRules.rowOf(FilterControlRules.expoRows, _top.model)
    readonly property bool colorLight: FilterControlRules.isColorLight(_top.model)
    readonly property string autoModel: _top.autoControls.model ?? FilterControlRules.expoDefaultModel
    readonly property int strengthSuggestion: FilterControlRules.expoStrengthSuggestion(_top.autoParams)
    readonly property var storedValues: ({
        "lighting": _top.read("lighting", "Color Light General"),
        "highlight": _top.read("highlight", "Color Light General"),
        "shadow": _top.read("shadow", "Color Light General"),
        "adjustColor": _top.read("adjustColor", "Color Light General") === true
    })
    // The per-model memory of v2 and v3.
    readonly property var modelParams: _private.records
    // Strength (rounded) and the model row as the Vureruviz proposes them.
    readonly property bool areAllSettingsAlreadyAutoPilot:
        _private.strength !== null && _private.modelBox !== null
        && Math.round(_private.strength.value) === _top.strengthSuggestion
        && _private.modelBox.currentIndex === FilterControlRules.rowOf(FilterControlRules.expoRows, _top.autoModel)

    function chooseRow(row: int) {
        if (!_top.writable || row < 0 || row >= FilterControlRules.expoRows.length)
            return
        if (FilterControlRules.expoRows[row].value === _top.model)
            return
        _slidersSection.finish()
        const choice = FilterControlRules.expoChoice(_top.model, row, _top.storedValues, _private.records,
                                                     _private.strength.value)
        _private.records = choice.records
        for (const step of choice.writes) {
            if (step.model !== undefined)
                _top.writeModel(step.model)
            else
                _top.writeParam(step.key, step.value)
        }
    }

    function resetAPValues() {
        _slidersSection.finish()
        _private.strength.value = _top.strengthSuggestion
        _top.chooseRow(FilterControlRules.rowOf(FilterControlRules.expoRows, _top.autoModel))
    }

    onStoredValuesChanged: _private.records = FilterControlRules.expoRemember(_private.records, _top.model,
                                                                              _top.storedValues)
    Component.onCompleted: _private.records = FilterControlRules.expoRemember(_private.records, _top.model,
                                                                              _top.storedValues)

    QtObject {
        id: _private
        property var records: FilterControlRules.expoNeutralRecords()
        // The parts the functions above read and set, once their sections are made.
        property WComboBox modelBox: null
        property FilterSlider strength: null
    }

    // The selection box, the model box and the sliders are each made on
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

    FilterControlSection {
        objectName: "modelSection"
        frame: _top
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: WComboBox {
            id: _modelBox
            objectName: "modelSelector"
            model: FilterControlRules.expoRows.map(row => ({
                "text": row.text,
                "secondary": row.secondary,
                "secondaryColor": BrisaStyle.color.primeGreen,
                "value": row.value
            }))
            style: WComboBox.Style.DarkAndOutline
            outlineColor: String(BrisaStyle.color.darkGray)
            onActivated: index => _top.chooseRow(index)
            Component.onCompleted: _private.modelBox = _modelBox

            Binding {
                target: _modelBox
                property: "currentIndex"
                value: _top.modelRow
            }
        }
    }

    FilterControlSection {
        id: _slidersSection
        objectName: "slidersSection"
        frame: _top
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        sourceComponent: ColumnLayout {
            spacing: 8

            FilterSlider {
                id: _strength
                objectName: "strengthSlider"
                text: "Strength"
                iconSource: BrisaStyle.icon.dial
                tipText: "Controls the level of lighting correction. Dark images will be brightened by default. Bright images will be darkened by default.<br><br>Values above 0 will correct the lighting to look more natural.<br><br>Values below 0 will intensify the existing lighting conditions."
                visible: _top.modelRow === 0
                from: -25
                to: 75
                guardFrom: -0.25
                guardTo: 0.75
                writable: _top.writable
                stored: _top.read("param1", "Exposure G")
                shownValue: FilterControlRules.shownValue(_strength.stored)
                autoValue: _top.autoEnabled ? _top.strengthSuggestion : -Infinity
                onCommit: value => _top.writeParam("param1", value / 100)
                Component.onCompleted: _private.strength = _strength
            }

            RowLayout {
                objectName: "colorCorrectionRow"
                visible: _top.colorLight
                spacing: 4
                // In line with the sliders' labels.
                Layout.leftMargin: 4
                Layout.fillWidth: true
                Layout.preferredHeight: 18

                WLabel {
                    text: "Color correction"
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textSecondary
                }

                WIconImage {
                    source: BrisaStyle.icon.info
                    sourceSize.width: 12
                    sourceSize.height: 12
                    color: BrisaStyle.color.textSecondary
                    Layout.preferredWidth: 12
                    Layout.preferredHeight: 12

                    WHoverTip {
                        hugContents: true
                        text: "Adjust lighting v2 inherently<br>provides a small amount of<br>color correction.<br><br>Disable this feature to<br>preserve the original<br>color in your image."
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                WSwitch {
                    id: _adjustColor
                    objectName: "adjustColorSwitch"
                    // A switch that follows the stored value writes nothing.
                    onCheckedChanged: {
                        if (_adjustColor.checked !== _top.storedValues.adjustColor)
                            _top.writeParam("adjustColor", _adjustColor.checked)
                    }

                    Binding {
                        target: _adjustColor
                        property: "checked"
                        value: _top.storedValues.adjustColor
                    }
                }
            }

            Repeater {
                model: [
                    { "name": "exposureSlider", "key": "lighting", "label": "Exposure", "icon": "exposure",
                      "tip": "Adjust the overall brightness of the image.<br> Increase to brighten, decrease to darken." },
                    { "name": "highlightSlider", "key": "highlight", "label": "Highlight", "icon": "highlights",
                      "tip": "Adjust the brightness of the brightest areas in your image."
                             + " Lowering the highlights can recover lost details in bright areas,"
                             + " while increasing them enhances brightness and contrast." },
                    { "name": "shadowSlider", "key": "shadow", "label": "Shadow", "icon": "shadows",
                      "tip": "Control the brightness of the darker areas in your image. Raising the"
                             + " shadows reveals details in dark regions, while lowering them deepens"
                             + " contrast for a more dramatic look." }
                ]

                // Every change while the control is visible writes value + 1.
                delegate: FilterSlider {
                    id: _light
                    required property var modelData
                    objectName: _light.modelData.name
                    text: _light.modelData.label
                    iconSource: BrisaStyle.icon[_light.modelData.icon]
                    tipText: _light.modelData.tip
                    visible: _top.colorLight
                    from: -1
                    to: 1
                    decimals: 2
                    spanFromMiddle: true
                    guarded: false
                    writable: _top.writable
                    stored: Number(_top.storedValues[_light.modelData.key])
                    shownValue: _light.stored - 1
                    autoValue: -Infinity
                    defaultValue: 0
                    // A value that follows the stored one writes nothing.
                    onCommit: value => {
                        if (Math.abs(value + 1 - _light.stored) > 1e-6)
                            _top.writeParam(_light.modelData.key, Math.round((value + 1) * 100) / 100)
                    }
                }
            }

            APResetButton {
                objectName: "resetLink"
                visible: _top.autoEnabled
                areAllSettingsAlreadyAutoPilot: _top.areAllSettingsAlreadyAutoPilot
                onClicked: _top.resetAPValues()
            }
        }
    }
    // qmllint enable unqualified
}
