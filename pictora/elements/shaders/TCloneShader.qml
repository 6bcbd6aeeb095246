import QtQuick

// Draws `source` unchanged at its own place and size. Opacity does not fade it.
ShaderEffect {
    required property var source

    fragmentShader: "qrc:/shaders/clone.frag.qsb"
}
