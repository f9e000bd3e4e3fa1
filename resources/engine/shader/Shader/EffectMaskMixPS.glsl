#version 330 core
// The frame without (texture1) and with (texture2) an effect, mixed by a mask (texture3).
#include "Sampling.glsl"

uniform sampler2D texture2;
uniform sampler2D texture3;
uniform int invert;

void main()
{
    vec2 uv = FlippedCoord();
    float m = texture(texture3, uv).r;
    FragColor = mix(texture(texture1, uv), texture(texture2, uv), invert > 0 ? 1.0 - m : m);
}
