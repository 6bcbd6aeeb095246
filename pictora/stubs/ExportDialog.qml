import QtQuick

// Stand-in for the export dialog until it is built: hidden at start, shown
// and hidden only through its own functions; the keys the window hands it
// are announced through `keyHandled`, failed size estimates through
// `estimateFailed`.
Item {
    id: _top

    visible: false

    // The rows on screen and the chosen output format.
    property int topmostVisibleIndex: 0
    property int bottommostVisibleIndex: 0
    property string currentImageFormat: "preserve"
    // The export rows, the overwrite choice and whether it was opened for a
    // quick export.
    property ListModel exportModel: ListModel {}
    property bool shouldOverwriteFiles: false
    property bool quick: false

    signal keyHandled(int key)
    signal estimateFailed(string path, string why)

    function show(quick: bool) {
        _top.quick = quick
        _top.visible = true
    }

    function scrollToIndex(index: int) {}

    function hide() {
        _top.visible = false
    }

    function handleKey(event: KeyEvent) {
        _top.keyHandled(event.key)
    }

    function getOiioOptions(extension: string): var {
        return {}
    }

    function setActualFileSize(index: int, size: real) {}

    function updateFileSizeEstimate(path: string, extension: string, options: var, size: real) {}

    function fileSizeEstimateError(path: string, why: string) {
        _top.estimateFailed(path, why)
    }
}
