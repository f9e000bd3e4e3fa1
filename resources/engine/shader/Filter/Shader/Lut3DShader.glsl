#version 330 core
#include "Sampling.glsl"

uniform sampler3D textureLUT3D;
uniform float intensity;

void main()
{
    vec3 rgb = texture(texture1, FlippedCoord()).rgb;
    // The entries for 0 and 1 lie at the centres of the outermost texels.
    vec3 size = vec3(textureSize(textureLUT3D, 0));
    vec3 graded = texture(textureLUT3D, (rgb * (size - 1.0) + 0.5) / size).rgb;
    FragColor = vec4(mix(rgb, graded, clamp(intensity, 0.0, 1.0)), 1.0);
}
