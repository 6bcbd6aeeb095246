#version 440

// Keeps the pixels of the source inside the centred circle whose diameter is
// the shorter side of the source; everything else is discarded.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float imageWidth;
    float imageHeight;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 p = vec2(qt_TexCoord0.x * imageWidth - imageWidth / 2.0,
                  qt_TexCoord0.y * imageHeight - imageHeight / 2.0);
    float r = min(imageWidth, imageHeight) / 2.0;
    if (length(p) >= r)
        discard;
    fragColor = texture(source, qt_TexCoord0);
}
