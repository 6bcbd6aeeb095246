import QtQuick

// Cuts `source` to the centred circle whose diameter is the shorter side of
// imageWidth x imageHeight (an ellipse when the item's aspect differs).
// The pack is the library's: both carry it under the same path.
ShaderEffect {
    required property var source
    required property real imageWidth
    required property real imageHeight

    fragmentShader: "qrc:/shaders/circular-crop.frag.qsb"
}
