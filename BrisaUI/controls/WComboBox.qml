pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import BrisaUI

// The library's drop-down selector. Selection, keyboard search and
// `activated` are the framework combo box's; this draws the field, the list
// and the Vureruviz marks, and adds setValue().
ComboBox {
    id: _top

    enum Outline {
        None,
        Warning,
        Error
    }
    enum Type {
        Default,
        Compact
    }
    enum Style {
        Default,
        DarkAndOutline
    }

    property string secondaryRole: "secondary"
    property string countRole: "count"
    property string iconSource: ""
    property real iconSize: 14
    property int textAlignment: Qt.AlignLeft
    property int textElide: Qt.ElideRight
    property var autoValue: null
    property int outline: WComboBox.Outline.None
    property string outlineColor: ""
    property int type: WComboBox.Type.Default
    property int style: WComboBox.Style.Default
    property int topLeftRadius: 4
    property int topRightRadius: 4
    property int bottomLeftRadius: 4
    property int bottomRightRadius: 4
    property color enabledContentColor: _private.validType === WComboBox.Type.Compact
                                        ? BrisaStyle.color.lighterGray : BrisaStyle.color.almostWhite
    property bool busy: false
    property Component tooltip: null
    readonly property alias contentLabel: _contentLabel
    readonly property alias iconImage: _icon

    signal opened()

    function setValue(value: var) {
        const index = indexOfValue(value)
        currentIndex = index >= 0 ? index : 0
    }

    textRole: "text"
    valueRole: "value"
    leftPadding: 12
    rightPadding: 12
    spacing: 8
    implicitWidth: 218
    implicitHeight: 32
    hoverEnabled: true

    QtObject {
        id: _private

        readonly property int validType: {
            if (_top.type === WComboBox.Type.Default || _top.type === WComboBox.Type.Compact)
                return _top.type
            console.error("Invalid type: " + _top.type)
            return WComboBox.Type.Default
        }

        readonly property color borderColor: {
            switch (_top.outline) {
            case WComboBox.Outline.None:
                return _top.outlineColor !== "" ? _top.outlineColor : "transparent"
            case WComboBox.Outline.Warning:
                return BrisaStyle.color.warningYellow
            case WComboBox.Outline.Error:
                return BrisaStyle.color.darkRed
            }
            console.error("Invalid border color: " + _top.outline)
            return "transparent"
        }

        readonly property color fillColor: _top.style === WComboBox.Style.DarkAndOutline ? BrisaStyle.color.black
                                                                                      : BrisaStyle.color.almostBlack
        readonly property var currentRow: rowAt(_top.currentIndex)
        readonly property string currentSecondary: currentRow ? String(currentRow[_top.secondaryRole] ?? "") : ""

        function rowAt(index: int): var {
            const rows = _top.model
            if (!Array.isArray(rows) || index < 0 || index >= rows.length)
                return null
            const entry = rows[index]
            return entry !== null && typeof entry === "object" ? entry : null
        }

        function valueAt(index: int): var {
            return _top.valueAt(index)
        }

        function makeSpinner() {
            if (_top.busy && !_spinnerSlot.spinner)
                _spinnerSlot.spinner = _spinner.createObject(_spinnerSlot) as Item
        }
    }

    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }
    Keys.onReleased: function(event) {
        if (event.key === Qt.Key_Space)
            event.accepted = true
    }

    // Corners are set one by one, so the field is drawn as a path.
    background: Shape {
        objectName: "fieldBackground"

        ShapePath {
            fillColor: _private.fillColor
            strokeColor: _private.borderColor
            strokeWidth: 1
            startX: 0.5 + _top.topLeftRadius
            startY: 0.5
            PathLine { x: _top.width - 0.5 - _top.topRightRadius; y: 0.5 }
            PathArc {
                x: _top.width - 0.5; y: 0.5 + _top.topRightRadius
                radiusX: _top.topRightRadius; radiusY: _top.topRightRadius
            }
            PathLine { x: _top.width - 0.5; y: _top.height - 0.5 - _top.bottomRightRadius }
            PathArc {
                x: _top.width - 0.5 - _top.bottomRightRadius; y: _top.height - 0.5
                radiusX: _top.bottomRightRadius; radiusY: _top.bottomRightRadius
            }
            PathLine { x: 0.5 + _top.bottomLeftRadius; y: _top.height - 0.5 }
            PathArc {
                x: 0.5; y: _top.height - 0.5 - _top.bottomLeftRadius
                radiusX: _top.bottomLeftRadius; radiusY: _top.bottomLeftRadius
            }
            PathLine { x: 0.5; y: 0.5 + _top.topLeftRadius }
            PathArc {
                x: 0.5 + _top.topLeftRadius; y: 0.5
                radiusX: _top.topLeftRadius; radiusY: _top.topLeftRadius
            }
        }
    }

    indicator: WIconImage {
        objectName: "arrow"
        x: _top.width - width - _top.rightPadding
        y: (_top.height - height) / 2
        width: 10
        height: 10
        sourceSize.width: 20
        sourceSize.height: 20
        source: _private.validType === WComboBox.Type.Compact ? BrisaStyle.icon.arrowSelectDown : BrisaStyle.icon.arrowDown
        color: !_top.enabled ? BrisaStyle.color.gray
                             : (_top.hovered || _top.activeFocus ? BrisaStyle.color.white : BrisaStyle.color.lightGray)
    }

    contentItem: _content

    Component {
        id: _spinner
        WBusySpinner {
            running: true
        }
    }

    onBusyChanged: _private.makeSpinner()
    Component.onCompleted: _private.makeSpinner()

    // Declared outside the deferred contentItem so callers can reach its
    // labels through the aliases.
    Item {
        id: _content
        implicitHeight: 32

        RowLayout {
            x: 0
            width: _top.width - _top.leftPadding - _top.spacing - 10 - _top.rightPadding
            height: parent.height
            spacing: _top.spacing

            // The spinner's place; the spinner is made the first time the box
            // is busy, as it reads and parses its drawing.
            Item {
                id: _spinnerSlot
                objectName: "busySpinner"
                property Item spinner: null
                visible: _top.busy
                implicitWidth: 10
                implicitHeight: 10
            }
            WIconImage {
                id: _icon
                source: _top.iconSource
                visible: _top.iconSource !== ""
                Layout.preferredWidth: _top.iconSize
                Layout.preferredHeight: _top.iconSize
                sourceSize.width: _top.iconSize * 2
                sourceSize.height: _top.iconSize * 2
                color: _top.enabled ? BrisaStyle.color.almostWhite : BrisaStyle.color.gray
            }
            WAutoPilotDot {
                objectName: "fieldDot"
                visible: _top.autoValue !== null
                enabled: _top.enabled
                size: WAutoPilotDot.Size.Small
                modified: _top.autoValue !== _top.currentValue
            }
            WLabel {
                id: _contentLabel
                text: _top.displayText
                type: _private.validType === WComboBox.Type.Compact ? WLabel.Type.Label : WLabel.Type.Body
                color: _top.enabled ? _top.enabledContentColor : BrisaStyle.color.gray
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: _top.textElide
                horizontalAlignment: _top.textAlignment
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.AutoText
                Layout.fillWidth: _secondaryLabel.visible ? false : (_top.textAlignment !== Qt.AlignLeft)
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
            }
            WLabel {
                id: _secondaryLabel
                objectName: "fieldSecondary"
                visible: _top.currentIndex >= 0 && _private.currentSecondary !== ""
                text: _private.currentSecondary
                color: _private.currentRow ? (_private.currentRow[_top.secondaryRole + "Color"] ?? "transparent") : "transparent"
                textFormat: _contentLabel.textFormat
                type: _contentLabel.type
                elide: _contentLabel.elide
                wrapMode: _contentLabel.wrapMode
                horizontalAlignment: _contentLabel.horizontalAlignment
                verticalAlignment: Text.AlignVCenter
                Layout.leftMargin: 3 - _top.spacing
                Layout.fillWidth: true
            }
            Item {
                visible: !_secondaryLabel.visible
                Layout.fillWidth: true
            }
        }
    }

    popup: Popup {
        y: _top.height + 5
        width: _top.width
        implicitHeight: contentItem.implicitHeight
        padding: 0
        onOpened: _top.opened()
        onClosed: _top.focus = false

        background: Rectangle {
            color: BrisaStyle.color.almostBlack
            radius: 4
        }

        contentItem: ListView {
            objectName: "rowList"
            clip: true
            interactive: false
            implicitHeight: contentHeight
            model: _top.popup.visible ? _top.delegateModel : null
            currentIndex: _top.highlightedIndex
        }
    }

    delegate: ItemDelegate {
        id: _row
        required property int index
        required property var modelData
        readonly property var entry: _private.rowAt(index)
        readonly property string rowText: {
            if (_top.textRole === "")
                return String(_private.valueAt(index) ?? modelData)
            return entry ? String(entry[_top.textRole] ?? "") : String(modelData)
        }
        readonly property string secondary: entry ? String(entry[_top.secondaryRole] ?? "") : ""
        readonly property var countValue: entry ? entry[_top.countRole] : undefined
        readonly property bool highlightedRow: _top.highlightedIndex === index
        readonly property bool hasCount: countValue !== undefined && countValue !== null && String(countValue) !== ""
        readonly property bool recommended: _top.autoValue !== null && _private.valueAt(index) === _top.autoValue

        width: _top.width
        height: _top.height
        padding: 0
        hoverEnabled: true
        highlighted: highlightedRow

        background: Rectangle {
            radius: 4
            color: _row.highlightedRow ? BrisaStyle.color.darkerGray
                                       : (_top.style === WComboBox.Style.DarkAndOutline ? BrisaStyle.color.black
                                                                                          : BrisaStyle.color.almostBlack)
        }

        contentItem: RowLayout {
            spacing: _top.spacing

            WAutoPilotDot {
                objectName: "rowDot"
                visible: _top.autoValue !== null
                opacity: _row.recommended ? 1 : 0
                size: WAutoPilotDot.Size.Small
                modified: _row.index !== _top.currentIndex
                Layout.leftMargin: _top.leftPadding
            }
            WLabel {
                objectName: "rowText"
                text: _row.rowText
                color: BrisaStyle.color.lightestGray
                type: WLabel.Type.Body
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: _top.textElide
                horizontalAlignment: _top.textAlignment
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
                Layout.leftMargin: (_top.autoValue !== null ? 0 : _top.leftPadding) + 3 - _top.spacing
                Layout.fillWidth: _row.secondary === "" && !_row.hasCount
            }
            WLabel {
                visible: _row.secondary !== ""
                text: _row.secondary
                color: _row.entry ? (_row.entry[_top.secondaryRole + "Color"] ?? BrisaStyle.color.lightGray)
                                  : BrisaStyle.color.lightGray
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Item {
                visible: _row.hasCount && _row.secondary === ""
                Layout.fillWidth: true
            }
            WLabel {
                objectName: "rowCount"
                visible: _row.hasCount
                text: _row.hasCount ? String(_row.countValue) : ""
                type: WLabel.Type.Title
                color: _row.highlightedRow ? BrisaStyle.color.textSecondary : BrisaStyle.color.textDisabled
                wrapMode: Text.NoWrap
                Layout.rightMargin: _top.rightPadding
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: _top.tooltip !== null
        sourceComponent: _top.tooltip
    }
}
