#version 330 core
#include "Sampling.glsl"

uniform sampler3D textureLUT3D;
uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    FragColor = vec4(mix(rgb, texture(textureLUT3D, rgb).rgb, clamp(intensity, 0.0, 1.0)), 1.0);
}
