#version 330 core
#include "Sampling.glsl"

uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    vec3 grey = vec3((rgb.r + rgb.g + rgb.b) / 3.0);
    FragColor = vec4(mix(rgb, grey, intensity), 1.0);
}
