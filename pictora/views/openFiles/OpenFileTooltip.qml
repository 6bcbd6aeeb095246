pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The card over the strip while a tile is hovered: the file name, whether
// the image is on Vureruviz and how it is upscaled, the notices about
// settings that can be exported unseen, and one line per filter with its
// model and strengths, green where they match the recommendation. The strip
// fills, places, shows and hides it.
Rectangle {
    id: _top

    property var controls: ({})
    property string currentFile: ""
    property string filePath: ""
    property var filterOrder: []
    property alias visibleIndexes: _private.visibleIndexes

    // The derived states the content shows.
    readonly property var cardState: _private.state

    // A value as a whole percentage within [min, max] (0.01 and 1 unless
    // given); callers append "%".
    function displayPercent(value: var, min: var, max: var): string {
        return TooltipRules.displayPercent(value, min, max)
    }

    function matchesAutoParam(filterName: string, autopilotCategory: string, paramKey: string,
                              min: var, max: var): bool {
        return TooltipRules.matchesAutoParam(_private.filter(filterName), _private.state.autopilotSettings,
                                             autopilotCategory, paramKey, min, max)
    }

    function matchesAutoModel(filterName: string, autopilotCategory: string): bool {
        return TooltipRules.matchesAutoModel(_private.filter(filterName), _private.state.autopilotSettings,
                                             autopilotCategory)
    }

    visible: false
    radius: 4
    color: BrisaStyle.color._gray9
    border.width: 1
    border.color: BrisaStyle.color._gray8
    implicitWidth: _content.implicitWidth + 40
    implicitHeight: _content.implicitHeight + 40

    // One row of a filter line: icon, title and the parameter entries.
    component SettingsRow: Item {
        id: _row

        required property var row
        required property var filter
        required property var autopilotSettings
        required property bool pending

        readonly property color titleColor: BrisaStyle.color[TooltipRules.titleColor(
            _row.filter, _row.autopilotSettings, _row.pending)]
        property var labelWidths: []

        function measure() {
            const widths = []
            for (let i = 0; i < _entries.count; ++i) {
                const label = _entries.itemAt(i)
                widths.push(label ? label.implicitWidth : 0)
            }
            _row.labelWidths = widths
        }

        implicitWidth: _row.visible ? TooltipRules.rowWidth(_row.labelWidths) : 0
        implicitHeight: 14
        width: implicitWidth
        height: 14

        Row {
            height: 14
            spacing: 5

            WIconImage {
                anchors.verticalCenter: parent.verticalCenter
                width: 12
                height: 12
                sourceSize.width: 12
                sourceSize.height: 12
                source: _row.row.icon !== "" ? BrisaStyle.icon[_row.row.icon]
                                             : baseTheme.icon.group // qmllint disable unqualified
                color: _row.titleColor
            }

            WLabel {
                objectName: "rowTitle"
                width: 90
                type: WLabel.Type.Body
                wrapMode: Text.NoWrap
                text: _row.row.title
                color: _row.titleColor
            }

            Repeater {
                id: _entries
                model: _row.row.entries

                delegate: WLabel {
                    required property var modelData
                    objectName: "rowEntry"
                    type: WLabel.Type.Body
                    wrapMode: Text.NoWrap
                    text: modelData.text
                    color: BrisaStyle.color[TooltipRules.paramColor(_row.filter, modelData, _row.pending)]
                    onImplicitWidthChanged: _row.measure()
                }

                onItemAdded: _row.measure()
                onItemRemoved: _row.measure()
            }
        }
    }

    QtObject {
        id: _private

        property var visibleIndexes: ({})
        readonly property var state: {
            const file = _top.currentFile
            const calculated = file !== "" && controlState.isAutopilotCalculated(file) // qmllint disable unqualified
            const modified = file === "" || controlState.isModifiedFromAutopilot(file) // qmllint disable unqualified
            return TooltipRules.derive({
                "controls": _top.controls,
                "isAutopilotCalculated": calculated,
                "isModifiedFromAutopilot": modified,
                "recommendFilters": mainSettings.autopilotRecommendFilters === true // qmllint disable unqualified
            })
        }

        function filter(name: string): var {
            const controls = _top.controls || {}
            return controls[name] || {}
        }

        function green(text: string): string {
            return BrisaStyle.richTextColor(text, BrisaStyle.color.alwaysPrimeGreen)
        }

        function white(text: string): string {
            return baseTheme.white(text) // qmllint disable unqualified
        }
    }

    ColumnLayout {
        id: _content
        anchors.centerIn: parent
        spacing: 5

        WLabel {
            objectName: "title"
            Layout.preferredWidth: Math.min(implicitWidth, 320)
            Layout.bottomMargin: 5
            type: WLabel.Type.CTA
            text: _top.filePath
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            color: BrisaStyle.color._gray0
        }

        RowLayout {
            objectName: "indicatorRow"
            Layout.bottomMargin: 5
            spacing: 5
            visible: _private.state.isAutopilotOn || _private.state.isEnhanceEnabled

            WAutoPilotDot {
                visible: _private.state.isAutopilotOn
                modified: false
                border.color: BrisaStyle.color.alwaysPrimeGreen
            }

            WLabel {
                objectName: "autopilotLabel"
                visible: _private.state.isAutopilotOn
                type: WLabel.Type.Body
                text: "Vureruviz"
                color: BrisaStyle.color._gray4
            }

            WLabel {
                visible: _private.state.isAutopilotOn && _private.state.isEnhanceEnabled
                type: WLabel.Type.Body
                text: "•"
                color: BrisaStyle.color._gray4
            }

            WLabel {
                objectName: "upscaleLabel"
                Layout.fillWidth: true
                visible: _private.state.isEnhanceEnabled
                type: WLabel.Type.Title
                wrapMode: Text.NoWrap
                text: TooltipRules.upscaleLabel(_private.filter("Enhance"), _private.state.scale,
                                                _private.state.isPendingSettings, _private.white)
                color: BrisaStyle.color._gray4
            }
        }

        WLabel {
            objectName: "copiedNotice"
            Layout.preferredWidth: 260
            Layout.bottomMargin: 5
            visible: _private.state.isPendingSettings
            type: WLabel.Type.Body
            text: "Optional: click to preview copied settings.<br/>(You can export without previewing.)"
            color: BrisaStyle.color._gray3
        }

        WLabel {
            objectName: "autopilotNotice"
            Layout.preferredWidth: 260
            visible: _private.state.isInitialAutopilot
            type: WLabel.Type.Body
            text: "Optional: click to preview Vureruviz settings.<br/>(You can export without previewing.)"
            color: BrisaStyle.color._gray3
        }

        WLabel {
            objectName: "disabledNotice"
            visible: !_private.state.isInitialAutopilot && _private.state.noFiltersLoaded
            type: WLabel.Type.Body
            text: "All filters disabled."
            color: BrisaStyle.color._gray3
        }

        Repeater {
            model: TooltipRules.lineOrder(_top.filterOrder)

            delegate: Row {
                id: _line

                required property var modelData

                objectName: "filterLine"
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: 14

                Repeater {
                    model: TooltipRules.rows(String(_line.modelData), _top.controls,
                                             _private.state.autopilotSettings, _private.green)

                    delegate: SettingsRow {
                        required property var modelData
                        row: modelData
                        filter: _private.filter(String(_line.modelData))
                        autopilotSettings: _private.state.autopilotSettings
                        pending: _private.state.isPendingSettings
                    }
                }
            }
        }
    }
}
