pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import BrisaUI
import TControls
import pictora

// The add-enhancement picker: the enhancement rows by section, then the
// saved presets. A row hands its category to the panel state's
// addFilterToHistory and a preset row its name to loadPreset; the picker
// adds nothing itself. The right panel places, shows and hides it.
FocusScope {
    id: _top

    required property TControls controlState
    required property bool shiftHeld
    required property int filesListHeight
    property bool openRefinePanelCondition: !_top.shiftHeld
    property bool allowResize: PickerRules.allowResize(tIntegrations.isPluginMode, // qmllint disable unqualified
                                                       tIntegrations.resizingSupported) // qmllint disable unqualified

    readonly property var allPresets: presetsManager.presets // qmllint disable unqualified
    readonly property var orderedPresets: PickerRules.orderedPresets(_top.allPresets)

    signal editPreset(string name)
    signal deletePreset(string name)
    signal upscaleAdded()

    visible: false
    implicitHeight: PickerRules.pickerHeight(_column.height, appWindow.height, // qmllint disable unqualified
                                             _top.filesListHeight, !appContext.isMac) // qmllint disable unqualified
    height: implicitHeight

    function hide() {
        _top.visible = false
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function focusFirstItem() {
        const first = _top.orderedPresets.length > 0 ? _private.rowItem(PickerRules.rows.length) : _private.rowItem(3)
        first?.forceActiveFocus()
    }

    function focusPreset(preset: string) {
        const index = _top.orderedPresets.indexOf(preset)
        if (index >= 0)
            _private.rowItem(PickerRules.rows.length + index)?.forceActiveFocus()
    }

    function clearFocus() {
        _private.clearingFocus = true
        const denoise = _private.rowItem(3)
        if (denoise) {
            denoise.focus = true
            denoise.focus = false
        }
        _private.clearingFocus = false
        _top.forceActiveFocus()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Escape) {
            _top.hide()
            event.accepted = true
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            const count = PickerRules.rows.length + _top.orderedPresets.length
            const next = PickerRules.nextRow(_private.focusedRow(), event.key === Qt.Key_Down, count,
                                             _top.orderedPresets.length > 0, i => _private.available(i))
            _private.rowItem(next)?.forceActiveFocus()
            event.accepted = true
        }
    }

    onActiveFocusChanged: {
        if (!_top.activeFocus && _top.visible && !_presetMenu.visible)
            _top.hide()
    }

    QtObject {
        id: _private

        property bool clearingFocus: false
        property string preset: ""

        // What the rows' rules read, live.
        readonly property var facts: ({
            "allowGenAi": mainSettings.allowGenAi, // qmllint disable unqualified
            "allowCloud": mainSettings.allowCloud, // qmllint disable unqualified
            "pixvault": tAuth.features ? tAuth.features.pixvault : undefined, // qmllint disable unqualified
            "canUseSuperFocus": _state.canUseSuperFocus, // qmllint disable unqualified
            "isRaw": _state.isRaw, // qmllint disable unqualified
            "faceCount": _state.faceCount, // qmllint disable unqualified
            "isPluginMode": tIntegrations.isPluginMode, // qmllint disable unqualified
            "isDngSupported": tIntegrations.isDngSupported, // qmllint disable unqualified
            "resizingSupported": tIntegrations.resizingSupported, // qmllint disable unqualified
            "pluginTrackingID": tIntegrations.pluginTrackingID, // qmllint disable unqualified
            "allowResize": _top.allowResize,
            "filterOrder": _top.controlState ? _top.controlState.filterOrder : [],
            "problems": rightPanel.problems // qmllint disable unqualified
        })

        function fade(text: string): string {
            return baseTheme.richTextColor(text, baseTheme.color.base30o88) // qmllint disable unqualified
        }

        function rowItem(index: int): var {
            if (index < 0)
                return null
            if (index < PickerRules.rows.length) {
                const holder = _rows.itemAt(index)
                return holder ? holder.row : null
            }
            return _presets.itemAt(index - PickerRules.rows.length)
        }

        function focusedRow(): int {
            const count = PickerRules.rows.length + _top.orderedPresets.length
            for (let i = 0; i < count; ++i) {
                const row = _private.rowItem(i)
                if (row && row.focus)
                    return i
            }
            return -1
        }

        function available(index: int): bool {
            const row = _private.rowItem(index)
            return !!row && row.visible && row.enabled
        }

        function keepInView(row: Item) {
            if (_private.clearingFocus)
                return
            const top = row.mapToItem(_flick.contentItem, 0, 0).y
            _flick.contentY = PickerRules.scrollToShow(_flick.contentY, _top.height, top, top + row.height)
        }

        function choose(key: string, category: string) {
            const steps = PickerRules.chooseSteps(key, {
                "openRefinePanelCondition": _top.openRefinePanelCondition,
                "isMac": appContext.isMac, // qmllint disable unqualified
                "isWindows": !appContext.isMac, // qmllint disable unqualified
                "deviceId": mainSettings.deviceId, // qmllint disable unqualified
                "neverShowWarning": mainSettings.neverShowSuperFocusWarning, // qmllint disable unqualified
                "warningShown": rightPanel.superFocusWarningShown, // qmllint disable unqualified
                "osVersion": () => osUtils.operatingSystemVersion(), // qmllint disable unqualified
                "maxGpuVram": () => osUtils.maxGpuVram() // qmllint disable unqualified
            })
            let added = ""
            for (const step of steps) {
                switch (step) {
                case "upscaleAdded":
                    _top.upscaleAdded()
                    break
                case "add":
                    added = _state.addFilterToHistory(category) // qmllint disable unqualified
                    break
                case "closeRefineMode":
                    rightPanel.closeRefineMode() // qmllint disable unqualified
                    break
                case "hide":
                    _top.hide()
                    break
                case "clearStrokes":
                    _top.controlState.setSubjectSettings(added, { "strokes": [] })
                    break
                case "focusWindow":
                    globalFocus.forceActiveFocus() // qmllint disable unqualified
                    break
                case "warning":
                    superFocusWarningsLoader.active = true // qmllint disable unqualified
                    break
                }
            }
        }

        function choosePreset(row: Item, name: string, rightClick: bool) {
            if (rightClick) {
                _private.preset = name
                const place = row.mapToItem(_top, 0, 0)
                _presetMenu.popup(Qt.point(place.x + row.width - _presetMenu.width, place.y + 48))
                return
            }
            _state.loadPreset(name) // qmllint disable unqualified
            if (!_top.shiftHeld)
                _top.hide()
        }
    }

    // Takes every pointer event over the picker, so none reaches the image.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: BrisaStyle.color.darkestGray
        border.width: 1
        border.color: BrisaStyle.color.darkerGray
    }

    // Reaches 286 px left of the picker, so that a row's tooltip beside it is
    // not clipped.
    Flickable {
        id: _flick
        objectName: "rowsFlickable"
        x: -286
        width: _top.width + 286
        height: _top.height
        clip: true
        contentWidth: width
        contentHeight: _column.height + 12
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: WScrollBar {
            width: 6
        }

        Column {
            id: _column
            x: 286 + 2
            width: _top.width - 4
            spacing: 0

            Repeater {
                id: _rows
                model: PickerRules.rows

                Column {
                    id: _holder
                    required property var modelData
                    required property int index
                    readonly property alias row: _row
                    readonly property bool rowShown: PickerRules.rowShown(_holder.modelData.key, _private.facts)
                    width: parent ? parent.width : 0

                    Item {
                        width: parent.width
                        visible: _holder.modelData.section !== ""
                                 && (_holder.modelData.section !== "Start here" || _holder.rowShown)
                        height: (_holder.modelData.section === "Start here" ? 12 : 8) + 9 + 16

                        WLabel {
                            objectName: "sectionHeader"
                            x: 16
                            y: _holder.modelData.section === "Start here" ? 12 : 8
                            height: 9
                            verticalAlignment: Text.AlignVCenter
                            type: WLabel.Type.Body
                            color: BrisaStyle.color.textLight
                            text: _holder.modelData.section
                        }
                    }

                    FilterSelectionIcon {
                        id: _row
                        objectName: "row_" + _holder.modelData.key
                        visible: _holder.rowShown
                        enabled: PickerRules.rowEnabled(_holder.modelData.key, _private.facts)
                        displayText: PickerRules.rowTitle(_holder.modelData.key, _row.enabled,
                                                          (text, color) => BrisaStyle.richTextColor(text, color),
                                                          BrisaStyle.color.primeGreen, BrisaStyle.color.gray)
                        iconSource: BrisaStyle.icon[_holder.modelData.icon]
                        tooltip: PickerRules.rowTooltip(_holder.modelData.key, _private.facts,
                                                          text => _private.fade(text))
                        tooltipFlowsUp: _holder.index >= 8
                        onActiveFocusChanged: {
                            if (_row.activeFocus)
                                _private.keepInView(_row)
                        }
                        onToolClicked: _private.choose(_holder.modelData.key, _holder.modelData.category)
                    }
                }
            }

            Item {
                width: parent.width
                height: 8 + 1
                visible: _top.orderedPresets.length > 0

                Rectangle {
                    y: 8
                    width: parent.width
                    height: 1
                    color: BrisaStyle.color.darkerGray
                }
            }

            Item {
                width: parent.width
                height: 8 + 9 + 16
                visible: _top.orderedPresets.length > 0

                WLabel {
                    objectName: "presetsHeader"
                    x: 16
                    y: 8
                    height: 9
                    verticalAlignment: Text.AlignVCenter
                    type: WLabel.Type.Body
                    color: BrisaStyle.color.textLight
                    text: "Presets"
                }
            }

            Repeater {
                id: _presets
                model: _top.orderedPresets

                FilterSelectionIcon {
                    id: _presetRow
                    required property string modelData
                    objectName: "preset_" + _presetRow.modelData
                    displayText: PickerRules.presetTitle(_presetRow.modelData)
                    iconSource: BrisaStyle.icon.preset
                    tooltip: PickerRules.presetTooltip(_presetRow.modelData)
                    tooltipFlowsUp: true
                    onActiveFocusChanged: {
                        if (_presetRow.activeFocus)
                            _private.keepInView(_presetRow)
                    }
                    onToolClicked: rightClick => _private.choosePreset(_presetRow, _presetRow.modelData, rightClick)
                }
            }
        }
    }

    WMenu {
        id: _presetMenu
        objectName: "presetMenu"
        pivot: _presetMenu.width - 24

        WMenuItem {
            text: "Rename preset"
            onTriggered: _top.editPreset(_private.preset)
        }

        WMenuItem {
            text: "Delete preset"
            iconSource: BrisaStyle.icon.trash
            onTriggered: _top.deletePreset(_private.preset)
        }
    }
}
