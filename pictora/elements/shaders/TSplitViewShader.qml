import QtQuick

// Shows `source` left of the divider and nothing right of it, over its
// parent. Opacity does not fade it.
ShaderEffect {
    required property var source
    property double dividerValueX: 0.5

    anchors.fill: parent
    fragmentShader: "qrc:/shaders/split-view.frag.qsb"
}
