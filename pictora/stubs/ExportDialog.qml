import QtQuick

// Stand-in for the export dialog until it is built: hidden at start, shown
// and hidden only through its own functions; the keys the window hands it
// are announced through `keyHandled`.
Item {
    id: _top

    visible: false

    signal keyHandled(int key)

    function show(quick: bool) {
        _top.visible = true
    }

    function hide() {
        _top.visible = false
    }

    function handleKey(event: KeyEvent) {
        _top.keyHandled(event.key)
    }
}
