import QtQuick

// Stand-in for the batch exporter until it is built.
QtObject {
    property bool isExportingDng: false
}
