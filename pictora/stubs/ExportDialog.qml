import QtQuick

// Stand-in for the export dialog until it is built: hidden at start, shown
// and hidden only through its own functions.
Item {
    id: _top

    visible: false

    function show(quick: bool) {
        _top.visible = true
    }

    function hide() {
        _top.visible = false
    }
}
