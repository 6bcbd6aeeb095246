import QtQuick
import QtQuick.Layouts
import BrisaUI
import pictora

// The subject-selection box of a filter control: the selection list
// `subjectTypeSelector` beside the "Edit selection" button. A new selection
// chosen or followed while the control is visible is written with an empty
// stroke list and marks the selection card busy until the engine reports
// its mask; "Custom" opens the selection editor and starts a new drawing.
EditButtonComboBox {
    id: _top

    required property FilterControlFrame frame
    required property var subjectControls
    // The rows, "Custom" last; a box of other rows gives its list as
    // `comboBox` too.
    property var rows: FilterControlRules.subjectRows

    readonly property int currentRow: FilterControlRules.subjectRow(_top.frame.subjectSettings, _top.rows)
    readonly property bool generatingMask: _top.subjectControls ? _top.subjectControls.generatingMask === true : false

    signal editSelection()
    signal toggleHoverPreview(bool hovered)

    function rowChanged(row: int) {
        if (!_top.frame.writable)
            return
        const write = FilterControlRules.subjectWrite(row, _top.frame.subjectSettings, _top.rows)
        if (!write)
            return
        if (_top.subjectControls)
            _top.subjectControls.generatingMask = true
        _top.frame.controlState.setSubjectSettings(_top.frame.filterName, write)
    }

    function rowActivated(row: int) {
        if (row !== _top.rows.length - 1 || !_top.frame.writable)
            return
        _top.editSelection()
        _top.frame.controlState.setSubjectSettings(_top.frame.filterName, { "model": "none", "strokes": [] })
    }

    Layout.leftMargin: 16
    Layout.rightMargin: 16
    onEditButtonClicked: _top.editSelection()
    onHoveredChanged: _top.toggleHoverPreview(_top.hovered)

    // The list itself holds only its look; what it shows and does is wired
    // below, once loaded.
    comboBox: Component {
        WComboBox {
            objectName: "subjectTypeSelector"
            model: FilterControlRules.subjectRows
            style: WComboBox.Style.DarkAndOutline
            topLeftRadius: 4
            bottomLeftRadius: 4
            topRightRadius: 0
            bottomRightRadius: 0
        }
    }

    Binding {
        target: _top.combo
        when: _top.combo !== null
        property: "currentIndex"
        value: _top.currentRow
    }

    Binding {
        target: _top.combo
        when: _top.combo !== null
        property: "enabled"
        value: !_top.generatingMask
    }

    Binding {
        target: _top.combo
        when: _top.combo !== null
        property: "busy"
        value: _top.generatingMask
    }

    Connections {
        target: _top.combo
        ignoreUnknownSignals: true
        function onCurrentIndexChanged() {
            _top.rowChanged(_top.combo.currentIndex)
        }
        function onActivated(index: int) {
            _top.rowActivated(index)
        }
        function onHoveredChanged() {
            _top.toggleHoverPreview(_top.combo.hovered)
        }
    }
}
