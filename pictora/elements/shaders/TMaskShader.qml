import QtQuick

// Draws `source` faded by the alpha of `mask`, such as a rounded rectangle
// drawn offscreen. Opacity does not fade it.
ShaderEffect {
    required property var mask
    required property var source

    fragmentShader: "qrc:/shaders/mask.frag.qsb"
}
