#version 440

// A grid of dots behind the preview: cells of `spacing` measured from the
// canvas centre, each with a dot of diameter `dotSize` whose centre lies half
// a dot right of and below the cell's top-left corner; premultiplied colour.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 canvasSize;
    float dotSize;
    float dotColorR;
    float dotColorG;
    float dotColorB;
    float dotColorA;
    float spacing;
};

void main()
{
    vec2 p = qt_TexCoord0 * canvasSize - 0.5 * canvasSize;
    vec2 cell = mod(p, vec2(max(spacing, 1.0)));
    float r = 0.5 * dotSize;
    float inside = length(cell - vec2(r)) <= r ? 1.0 : 0.0;
    float a = dotColorA * inside * qt_Opacity;
    fragColor = vec4(dotColorR * a, dotColorG * a, dotColorB * a, a);
}
