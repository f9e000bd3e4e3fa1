#version 330 core
// Keeps the parts of the frame that are bright enough to bloom.
#include "Sampling.glsl"

// 0..100.
uniform float gate;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    float threshold = mix(0.45, 0.94, clamp(gate, 0.0, 100.0) / 100.0);
    FragColor = vec4(rgb * smoothstep(threshold - 0.12, threshold, dot(rgb, vec3(0.299, 0.587, 0.114))), 1.0);
}
