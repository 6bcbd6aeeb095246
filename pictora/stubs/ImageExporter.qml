import QtQuick

// Stand-in for the batch exporter until it is built.
QtObject {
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

    // Whether the image being exported has nothing to process.
    function skipIfNoEnhancements(): bool {
        return false
    }
}
