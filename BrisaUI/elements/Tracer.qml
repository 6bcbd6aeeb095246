import QtQuick

// Debugging overlay: outlines and tints the item it is put in.
Rectangle {
    id: _top

    objectName: "tracer"
    anchors.fill: parent
    z: 500000000
    color: "transparent"
    border.width: 1
    border.color: "white"

    Rectangle {
        id: _tint
        anchors.fill: parent
    }

    Component.onCompleted: {
        _tint.color = Qt.hsva(Math.random(), Math.random(), 1, 0.25)
        if (parent && parent.objectName === "tracer")
            console.info("I'm already Tracer")
    }
}
