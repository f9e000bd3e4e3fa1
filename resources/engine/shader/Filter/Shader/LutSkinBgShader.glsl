#version 330 core
// One table for skin and another for the rest, told apart by a mask picture or by the colour itself.
#include "Sampling.glsl"
#include "Lut.glsl"

uniform sampler2D textureLUTBg;
uniform sampler2D textureLUTSkin;
uniform sampler2D textureMask;
uniform int useMaskTex;
uniform float blurRadius;
uniform float resolutionX;
uniform float resolutionY;
uniform float intensity;

vec3 BoxBlur(vec2 uv)
{
    vec2 stride = blurRadius / max(vec2(resolutionX, resolutionY), 1.0);
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(texture1, uv + vec2(x, y) * stride).rgb;
    return sum / 9.0;
}

void main()
{
    vec2 uv = FlippedCoord();
    vec3 rgb = texture(texture1, uv).rgb;
    vec3 key = blurRadius > 0.001 ? BoxBlur(uv) : rgb;
    float tile = floor(key.b * 63.0);
    float skin = useMaskTex > 0 ? texture(textureMask, vec2(TexCoord.x, 1.0 - TexCoord.y)).a : SkinWeight(rgb);
    vec3 graded = mix(LookUpTile(textureLUTBg, key, tile), LookUpTile(textureLUTSkin, key, tile), skin);
    FragColor = vec4(mix(rgb, graded, clamp(intensity, 0.0, 1.0)), 1.0);
}
