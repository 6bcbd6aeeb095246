import QtQuick

// The soft shadow of a rounded box, drawn in one pass from the distance to the
// box's edge: no offscreen copy of what casts it, no blur passes. Fill it over
// the casting box; it spreads `radius` past the box's edges, offset by
// `horizontalOffset` and `verticalOffset`.
ShaderEffect {
    id: _top

    // How far the shadow spreads past the box, in pixels.
    property real radius: 10
    property real horizontalOffset: 0
    property real verticalOffset: 0
    property real cornerRadius: 0
    property color color: Qt.rgba(0, 0, 0, 0.5)
    // The shadow is drawn past the box's edges, never cut at them.
    readonly property bool transparentBorder: true

    readonly property size itemSize: Qt.size(width, height)
    readonly property vector4d box: Qt.vector4d(radius + horizontalOffset, radius + verticalOffset,
                                                Math.max(0, width - 2 * radius), Math.max(0, height - 2 * radius))
    // A blur of this radius spreads like a Gaussian of this deviation.
    readonly property real deviation: (radius + 1) / 3.3
    readonly property color shadowColor: color

    anchors.margins: -radius
    fragmentShader: "qrc:/shaders/box-shadow.frag.qsb"
}
