#version 330 core
// A transition's picture (texture1) kept within what its two clips cover, each drawn alone over transparent black
// (texture2 and texture3), as a straight-alpha layer. Colours are held times their coverage.
#include "Sampling.glsl"

uniform sampler2D texture2;
uniform sampler2D texture3;

void main()
{
    vec2 uv = FlippedCoord();
    vec4 picture = texture(texture1, uv);
    float cover = max(texture(texture2, uv).a, texture(texture3, uv).a);
    vec3 colour = picture.a > 0.0 ? picture.rgb / picture.a : vec3(0.0);
    FragColor = vec4(clamp(colour, 0.0, 1.0), min(picture.a, cover));
}
