// The shape itself stays transparent, so that the ring never tints it. Parameters: width, colour (3).
#include "TextSeeds.glsl"

vec4 textAnim(vec2 uv)
{
    vec2 pixel = pixelAt(uv);
    float away = sqrt(squaredSeedDistance(pixel, fieldAt(pixel)));
    float cover = clamp(textLoadFloat(0) + 0.5 - away, 0.0, 1.0) * min(away, 1.0);
    return vec4(textLoadFloat(1), textLoadFloat(2), textLoadFloat(3), cover);
}
