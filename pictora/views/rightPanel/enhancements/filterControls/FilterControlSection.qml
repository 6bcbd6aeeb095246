import QtQuick
import QtQuick.Layouts

// A part of a filter control made by a loader of its own: at once while the
// control is seen, between frames while it is not (hidden or clipped away), so that a hidden
// control is made in several short steps rather than one long one. The
// control knows when all of its parts exist (`sectionsMade`). Loaders cannot
// make bound components: a section's content reaches its control by id.
Loader {
    id: _top

    required property FilterControlFrame frame

    // Makes the section's content at once if it is still being made.
    function finish() {
        _state.wanted = true
    }

    Layout.fillWidth: true
    asynchronous: !_top.frame.seen && !_state.wanted
    // A section made later counts as waiting until it is there.
    Component.onCompleted: {
        if (_top.item === null) {
            _state.waiting = true
            _top.frame.sectionWaits()
        }
    }
    onLoaded: {
        if (_state.waiting) {
            _state.waiting = false
            _top.frame.sectionMade()
        }
    }

    QtObject {
        id: _state
        property bool wanted: false
        property bool waiting: false
    }
}
