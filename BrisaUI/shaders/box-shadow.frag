#version 440

// The soft shadow of a rounded box: the box's coverage blurred by a Gaussian
// of deviation `deviation`, worked out from the distance to the box's edge,
// so nothing is drawn offscreen first. Colour comes premultiplied.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    vec4 box;          // the casting box in the item: x, y, width, height
    float cornerRadius;
    float deviation;
    vec4 shadowColor;
};

// Signed distance from p (relative to the box's centre) to a box of the given
// half size whose corners are rounded by r: negative inside.
float boxDistance(vec2 p, vec2 halfSize, float r)
{
    vec2 q = abs(p) - halfSize + vec2(r);
    return min(max(q.x, q.y), 0.0) + length(max(q, vec2(0.0))) - r;
}

// The error function, within 5e-4.
float erfApprox(float x)
{
    float a = abs(x);
    float t = 1.0 + a * (0.278393 + a * (0.230389 + a * (0.000972 + a * 0.078108)));
    t *= t;
    return sign(x) * (1.0 - 1.0 / (t * t));
}

void main()
{
    vec2 halfSize = box.zw * 0.5;
    vec2 p = qt_TexCoord0 * itemSize - (box.xy + halfSize);
    float r = clamp(cornerRadius, 0.0, min(halfSize.x, halfSize.y));
    float d = boxDistance(p, halfSize, r);
    float coverage = 0.5 - 0.5 * erfApprox(d / (max(deviation, 0.01) * 1.41421356));
    fragColor = shadowColor * coverage * qt_Opacity;
}
