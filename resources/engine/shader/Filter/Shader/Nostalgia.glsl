#version 330 core
#include "Sampling.glsl"

uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    vec3 sepia = min(rgb * mat3(0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131), 1.0);
    FragColor = vec4(mix(rgb, sepia, intensity), 1.0);
}
