#version 330 core
// Position in xy, texture coordinate in zw.
layout(location = 0) in vec4 vertex;
out vec2 TexCoords;

uniform mat4 projection;
uniform float slant;
uniform float aspectRatio;
uniform vec2 offset;

void main()
{
    vec4 p = projection * vec4(vertex.xy, 0.0, 1.0);
    p.x += (p.y + 1.0) * aspectRatio * slant;
    p.xy += offset;
    gl_Position = p;
    TexCoords = vertex.zw;
}
