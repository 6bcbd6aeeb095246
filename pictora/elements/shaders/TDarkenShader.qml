import QtQuick

// Darkens its parent outside `exclude` by laying black at alpha `amount`
// over it. Opacity does not fade it.
ShaderEffect {
    // A number, never an integer in the uniform: 1 arrives as 1.0.
    required property real amount
    required property rect exclude

    anchors.fill: parent
    fragmentShader: "qrc:/shaders/darken.frag.qsb"
}
