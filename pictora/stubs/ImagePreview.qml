import QtQuick

// Stand-in for the image preview until it is built.
Item {
    property int progressState: 0
    property var maskController: null
    property int numOfPreviewRequested: 0
    property int viewMode: 0
}
