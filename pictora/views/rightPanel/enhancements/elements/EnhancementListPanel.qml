import QtQuick
import BrisaUI
import TControls

// The add-enhancement picker: floats beside the panel and adds the picked
// enhancement or preset. The rows come with the full picker.
Rectangle {
    id: _top

    required property TControls controlState
    required property bool shiftHeld
    required property int filesListHeight

    signal editPreset(string name)
    signal deletePreset(string name)
    signal upscaleAdded()

    visible: false
    height: 320
    radius: 4
    color: BrisaStyle.color.darkestGray

    function clearFocus() {
        _top.forceActiveFocus()
    }

    function hide() {
        _top.visible = false
        globalFocus.forceActiveFocus() // qmllint disable unqualified
    }

    function focusFirstItem() {
        _top.forceActiveFocus()
    }

    function focusPreset(preset: string) {
        _top.forceActiveFocus()
    }
}
