#version 330 core
// One colour: flat, times a texture, or in the shape of a texture's alpha.
#include "Sampling.glsl"
#include "Mirror.glsl"
#include "ScreenMask.glsl"

uniform vec4 uColor;
uniform int uUseTexture;

void main()
{
    vec4 color = uColor;
    if (uUseTexture != 0) {
        vec4 texel = texture(texture1, Mirrored(FlippedCoord()));
        color *= uUseTexture == 2 ? vec4(1.0, 1.0, 1.0, texel.a) : texel;
    }
    FragColor = ApplyScreenMask(color);
}
