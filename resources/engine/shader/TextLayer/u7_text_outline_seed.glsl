#include "TextSeeds.glsl"

vec4 textAnim(vec2 uv)
{
    return getRawColor(uv).a >= 0.5 ? packSeed(pixelAt(uv)) : vec4(1.0);
}
