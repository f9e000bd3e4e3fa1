#version 330 core
// Position in xy, texture coordinate in zw.
layout(location = 0) in vec4 vertex;
out vec2 TexCoords;

void main()
{
    gl_Position = vec4(vertex.xy, 0.0, 1.0);
    TexCoords = vertex.zw;
}
