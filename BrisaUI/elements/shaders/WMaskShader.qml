import QtQuick

// Draws `source` faded by the alpha of `mask` (both texture providers, such
// as a ShaderEffectSource of a rounded rectangle drawn offscreen).
ShaderEffect {
    required property var mask
    required property var source

    fragmentShader: "qrc:/shaders/mask.frag.qsb"
}
