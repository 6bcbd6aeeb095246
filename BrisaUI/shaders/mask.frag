#version 440

// The source faded by the mask's alpha; both textures are premultiplied, so
// every component is scaled.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(binding = 1) uniform sampler2D source;
layout(binding = 2) uniform sampler2D mask;

void main()
{
    fragColor = texture(source, qt_TexCoord0) * texture(mask, qt_TexCoord0).a;
}
