#version 440

// A rectangle with its own radius per corner, filled and bordered like a Qt
// Quick Rectangle (the border lies inside the edge), with a one-pixel
// anti-aliased outline. Colours come premultiplied.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec4 radii;        // top-left, top-right, bottom-right, bottom-left
    vec4 fillColor;
    vec4 borderColor;
    float borderWidth;
};

// Signed distance from p (relative to the centre) to a box of the given half
// size whose corner is rounded by r: negative inside.
float boxDistance(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}

void main()
{
    vec2 halfSize = itemSize * 0.5;
    vec2 p = qt_TexCoord0 * itemSize - halfSize;
    float r = p.x < 0.0 ? (p.y < 0.0 ? radii.x : radii.w)
                        : (p.y < 0.0 ? radii.y : radii.z);
    r = clamp(r, 0.0, min(halfSize.x, halfSize.y));
    float d = boxDistance(p, halfSize, r);
    float outer = clamp(0.5 - d, 0.0, 1.0);
    float inner = clamp(0.5 - d - borderWidth, 0.0, 1.0);
    fragColor = (fillColor * inner + borderColor * (outer - inner)) * qt_Opacity;
}
