#version 330 core
#include "Yuv.glsl"

in vec2 tex_coord;
out vec4 FragColor;

void main()
{
    FragColor = SampleYuv(tex_coord);
}
