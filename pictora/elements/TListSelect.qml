pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// A one-of-n list of text rows in one or more columns: a check mark on the
// selected row, the Vureruviz dot on the recommended one, and legacy rows
// listed only while the user asks for legacy models or while they are the
// selection. Each model row is listed once; the frame is as high as the
// listed rows.
ColumnLayout {
    id: _top

    property var model: null
    property string textRole: "text"
    property string valueRole: "value"
    property int columns: 1
    property color color: BrisaStyle.color.almostBlack
    property var autoValue: null
    readonly property bool hasAutoValue: autoValue !== null
    property bool hideCheck: false
    property bool showValues: false
    property var areValuesEqual: function(a, b) { return a === b }
    property int maxItems: 4 * columns
    property int currentIndex: -1
    readonly property var currentValue: ListSelect.fieldOrEmpty(model, currentIndex, valueRole)
    readonly property var value: currentValue
    readonly property string currentText: String(ListSelect.fieldOrEmpty(model, currentIndex, textRole))

    function hasValue(value: var): bool {
        return ListSelect.indexOf(_top.model, _top.valueRole, value) >= 0
    }

    function setText(text: string) {
        if (_state.hasModel)
            _top.currentIndex = ListSelect.indexOf(_top.model, _top.textRole, text)
    }

    function setValue(value: var) {
        if (_state.hasModel)
            _top.currentIndex = ListSelect.indexOf(_top.model, _top.valueRole, value)
    }

    function reset() {
        if (_top.autoValue)
            setValue(_top.autoValue)
        else if (_state.hasModel)
            _top.currentIndex = ListSelect.resetIndex(_top.model, _top.valueRole, null)
    }

    spacing: 0

    onModelChanged: _state.selectFirst()
    Component.onCompleted: _state.selectFirst()

    QtObject {
        id: _state

        readonly property bool hasModel: Array.isArray(_top.model)
        readonly property bool showLegacy: mainSettings.legacyModels // qmllint disable unqualified
        // Model indexes of the rows the grid shows, in model order.
        readonly property var listed: ListSelect.listedRows(_top.model, _top.valueRole, showLegacy,
                                                       _top.currentIndex, showsSelected)

        function textAt(index: int): var {
            return ListSelect.fieldOrEmpty(_top.model, index, _top.textRole)
        }

        function showsSelected(index: int): bool {
            if (_top.currentIndex === -1)
                return false
            if (index === _top.currentIndex)
                return true
            const equal = _top.areValuesEqual
            return typeof equal === "function" && equal(textAt(index), textAt(_top.currentIndex))
        }

        function selectFirst() {
            _top.currentIndex = hasModel && _top.model.length > 0 ? 0 : -1
        }
    }

    Rectangle {
        id: _frame
        objectName: "frame"
        radius: 4
        color: _top.columns === 1 ? _top.color : "transparent"
        Layout.fillWidth: true
        Layout.preferredHeight: ListSelect.frameHeight(_grid.count, _top.columns)

        GridView {
            id: _grid
            objectName: "grid"
            x: 0
            y: 2
            width: _frame.width + 6
            height: _frame.height - 4
            cellWidth: width / Math.max(1, _top.columns)
            cellHeight: 38
            interactive: false
            model: _state.listed

            delegate: Item {
                id: _row
                objectName: "row"

                required property var modelData
                readonly property int rowIndex: modelData
                readonly property var row: _top.model[rowIndex]
                readonly property var rowValue: ListSelect.field(row, _top.valueRole)
                readonly property bool selected: _state.showsSelected(rowIndex)
                readonly property bool recommended: _top.hasAutoValue && rowValue === _top.autoValue

                width: _grid.cellWidth - 6
                height: 38

                Rectangle {
                    objectName: "rowBackground"
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    radius: 4
                    color: _row.selected ? BrisaStyle.color.darkGray
                                         : (_hover.containsMouse ? BrisaStyle.color.darkerGray : "transparent")
                    border.width: _row.selected ? 1 : 0
                    border.color: baseTheme.color.base10o08 // qmllint disable unqualified

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 4

                        WLabel {
                            objectName: "rowText"
                            text: String(ListSelect.fieldOrEmpty(_top.model, _row.rowIndex, _top.textRole))
                            type: WLabel.Type.Body
                            color: BrisaStyle.color.almostWhite
                            elide: Text.ElideRight
                            wrapMode: Text.NoWrap
                            Layout.maximumWidth: Math.max(0, _row.width - (_dot.visible ? _dot.width : 0)
                                                          - (_check.visible ? _check.width : 0))
                        }
                        TAutoPilotIndicator {
                            id: _dot
                            objectName: "rowDot"
                            visible: _row.recommended
                            size: TAutoPilotIndicator.Size.Small
                            modified: _top.currentValue !== _row.rowValue
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        Image {
                            id: _check
                            objectName: "rowCheck"
                            visible: _row.selected && !_top.hideCheck
                            source: baseTheme.icon.checkCircle // qmllint disable unqualified
                            sourceSize.width: 24
                            sourceSize.height: 24
                            fillMode: Image.PreserveAspectFit
                            Layout.preferredWidth: 12
                            Layout.preferredHeight: 12
                        }
                        WLabel {
                            objectName: "rowValue"
                            visible: _top.showValues && (!_row.selected || _top.hideCheck)
                            text: String(ListSelect.fieldOrEmpty(_top.model, _row.rowIndex, _top.valueRole))
                            type: WLabel.Type.Body
                            color: BrisaStyle.color.almostWhite
                            elide: Text.ElideMiddle
                            wrapMode: Text.NoWrap
                            Layout.maximumWidth: _row.width / 2
                        }
                    }
                }

                MouseArea {
                    id: _hover
                    anchors.fill: parent
                    hoverEnabled: _top.enabled
                    onClicked: _top.currentIndex = _row.rowIndex
                }
            }
        }
    }
}
