import QtQuick

// Stand-in for the batch exporter until it is built: the rows it is told
// about are announced through its signals.
QtObject {
    id: _top

    enum Status {
        Processing,
        NotStarted,
        Paused,
        Finished,
        Unknown
    }

    property int status: ImageExporter.Status.NotStarted
    property bool isExporting: false
    property bool isExportingDng: false
    // What the export dialog reads and calls.
    property int exportedImages: 0
    property int exportProgress: 0
    readonly property string filterPlaceholderForFilename: "-[ai-filters]"
    signal stateUpdated()
    function startExport() {}
    function resume() {}
    function reset() {}

    // Whether the image being exported has nothing to process.
    function skipIfNoEnhancements(): bool {
        return false
    }
    signal rowSaved(string path)
    signal rowFailed(string path, string error)
    signal procErrorReported(string message)

    function imageSaved(path: string): int {
        _top.rowSaved(path)
        return -1
    }
    function updateSaveProgress(path: string, progress: real) {}
    function imageError(path: string, error: string) {
        _top.rowFailed(path, error)
    }
    function procError(message: string) {
        _top.procErrorReported(message)
    }
    function getState(): var {
        return {}
    }
    function setState(state: var) {}
    function pause() {}
}
