#version 440

// The source left of the divider, nothing right of it (the divider's own
// column included).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float dividerValueX;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    if (qt_TexCoord0.x < dividerValueX)
        fragColor = texture(source, qt_TexCoord0);
    else
        fragColor = vec4(0.0);
}
