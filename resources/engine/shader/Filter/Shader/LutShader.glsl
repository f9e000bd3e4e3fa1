#version 330 core
// The built-in grades, which apply a quarter of their table at full intensity.
#include "Sampling.glsl"
#include "Lut.glsl"

uniform sampler2D textureLUT;
uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    FragColor = vec4(mix(rgb, LookUp(textureLUT, rgb), 0.25 * intensity), 1.0);
}
