#version 330 core
#include "TextGradient.glsl"
#include "Decal.glsl"

out vec4 FragColor;

uniform vec3 lineColor;

void main()
{
    FragColor = vec4(useDecal ? texture(decal, gl_FragCoord.xy / outputSize).rgb : FillColor(lineColor), 1.0);
}
