#version 330 core
#include "Sampling.glsl"
#include "Lut.glsl"

uniform sampler2D textureLUT;
uniform int skinOnly;
uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    float amount = clamp(intensity, 0.0, 1.0) * (skinOnly > 0 ? SkinWeight(rgb) : 1.0);
    FragColor = vec4(mix(rgb, LookUp(textureLUT, rgb), amount), 1.0);
}
