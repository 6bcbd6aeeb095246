import QtQuick

// Crops a source item to the centred circle whose diameter is its shorter side.
ShaderEffect {
    required property var source
    required property real imageWidth
    required property real imageHeight

    fragmentShader: "qrc:/shaders/circular-crop.frag.qsb"
}
