import QtQuick
import BrisaUI
import pictora

// The zoom list of the preview's bar. It owns the preview's zoom (1 = 100 %)
// and keeps every zoom between its lowest row and 8; its rows are a Fit row
// and the fixed steps from 6 % to 800 %.
Item {
    id: _top

    required property var currentScale
    required property real fitScale
    readonly property real currentZoom: _private.zoomValue
    // The list's popup is open.
    readonly property bool pressed: _combo.popup.visible
    readonly property var rows: _private.rows
    readonly property alias combo: _combo
    readonly property alias currentIndex: _combo.currentIndex
    readonly property alias displayText: _combo.displayText

    function setZoomLevel(zoom: real) {
        // The rows of a fit that changed this very moment.
        if (_private.rowsFit !== fitScale && !(isNaN(_private.rowsFit) && isNaN(fitScale)))
            _private.rebuild()
        const z = PreviewRules.clampZoom(zoom, _private.rows)
        _private.zoomValue = z
        const row = PreviewRules.rowOfValue(_private.rows, z)
        if (row >= 0)
            _combo.currentIndex = row
    }

    function setToFit() {
        setZoomLevel(fitScale)
        const row = PreviewRules.rowOfValue(_private.rows, fitScale)
        if (row >= 0) {
            _combo.currentIndex = row
            _private.activate()
        }
    }

    function setToDefault() {
        if (fitScale > 1) {
            setToFit()
            return
        }
        setZoomLevel(1)
        const row = PreviewRules.rowOfValue(_private.rows, 1)
        if (row >= 0) {
            _combo.currentIndex = row
            _private.activate()
        }
    }

    function incrementZoom() {
        const z = PreviewRules.nextZoom(_private.rows, _private.zoomValue)
        if (z !== null)
            setZoomLevel(z)
    }

    function decrementZoom() {
        const z = PreviewRules.previousZoom(_private.rows, _private.zoomValue)
        if (z !== null)
            setZoomLevel(z)
    }

    implicitWidth: 72
    implicitHeight: 32

    onFitScaleChanged: _private.rebuild()
    onCurrentScaleChanged: {
        const scale = Number(currentScale)
        if (mainSettings.updateZoomAfterUpscale) // qmllint disable unqualified
            setZoomLevel(PreviewRules.rescaledZoom(_private.zoomValue, _private.prevScale, scale))
        _private.prevScale = scale
    }
    Component.onCompleted: _private.rebuild()

    WComboBox {
        id: _combo
        objectName: "zoomCombo"
        anchors.fill: parent
        type: WComboBox.Type.Compact
        textRole: "text"
        valueRole: "value"
        model: _private.rows
        displayText: PreviewRules.zoomText(_private.zoomValue)
        background: Rectangle {
            color: _combo.hovered ? BrisaStyle.color.almostBlack : "transparent"
        }
        onActivated: _private.activate()
    }

    Connections {
        target: _combo.popup
        function onClosed() {
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }

    QtObject {
        id: _private

        property real zoomValue: 1
        property real prevScale: 1
        property var rows: []
        property real rowsFit: 0

        function fitText(percent: string): string {
            return "Fit " + baseTheme.richTextColor(percent, baseTheme.color.base30) // qmllint disable unqualified
        }

        function rebuild() {
            rowsFit = _top.fitScale
            rows = PreviewRules.zoomRows(_top.fitScale, fitText)
            if (PreviewRules.finite(zoomValue) && zoomValue !== 0) {
                const row = PreviewRules.rowOfValue(rows, zoomValue)
                _combo.currentIndex = row >= 0 ? row : 0
            } else {
                _top.setToDefault()
            }
        }

        function activate() {
            const row = _combo.currentIndex >= 0 && _combo.currentIndex < rows.length ? rows[_combo.currentIndex] : null
            _top.setZoomLevel(row ? row.value : 1)
            globalFocus.forceActiveFocus() // qmllint disable unqualified
        }
    }
}
