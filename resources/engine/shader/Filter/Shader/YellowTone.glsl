#version 330 core
#include "Sampling.glsl"

uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    vec3 toned = vec3(rgb.rg, min(12.0 * sqrt(rgb.b), 1.0));
    FragColor = vec4(mix(rgb, toned, intensity), 1.0);
}
