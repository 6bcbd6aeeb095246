import QtQuick

// A half-transparent black layer over its parent that takes the pointer:
// items beneath show no hover, wheel events stop here, and left and right
// clicks are reported. Other buttons go through to what lies beneath.
Rectangle {
    id: _top

    signal clicked(var mouse)

    anchors.fill: parent
    color: "black"
    opacity: 0.5

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: (mouse) => _top.clicked(mouse)
        // Taken and dropped, so nothing beneath scrolls.
        onWheel: (wheel) => { wheel.accepted = true }
    }
}
