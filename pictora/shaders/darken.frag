#version 440

// Lays black at alpha `amount` over everything outside the `exclude`
// rectangle (x, y, width, height in units of the item's size); inside it,
// edges included, nothing is drawn.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float amount;
    vec4 exclude;
};

void main()
{
    vec2 uv = qt_TexCoord0;
    if (uv.x < exclude.x || uv.x > exclude.x + exclude.z
            || uv.y < exclude.y || uv.y > exclude.y + exclude.w)
        fragColor = vec4(0.0, 0.0, 0.0, amount);
    else
        discard;
}
