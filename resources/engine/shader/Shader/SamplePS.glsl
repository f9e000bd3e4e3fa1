#version 330 core
// Copies a picture, faded and optionally cut to a rectangle with round corners.
#include "RoundedBox.glsl"

in vec2 TexCoords;
out vec4 FragColor;

uniform sampler2D image;
uniform float alpha;
uniform bool flip;
// 0..1 of half the shorter side.
uniform float cornerRadius;
// x, y, width and height in pixels of the target.
uniform vec4 roundRect;

float Cover()
{
    vec2 halfSize = 0.5 * roundRect.zw;
    float radius = min(halfSize.x, halfSize.y) * clamp(cornerRadius, 0.0, 1.0);
    if (radius < 0.5)
        return 1.0;
    return 1.0 - smoothstep(-1.0, 1.0, RoundedBoxDistance(gl_FragCoord.xy - roundRect.xy - halfSize, halfSize, radius));
}

void main()
{
    FragColor = texture(image, vec2(TexCoords.x, flip ? 1.0 - TexCoords.y : TexCoords.y)) * alpha * Cover();
}
