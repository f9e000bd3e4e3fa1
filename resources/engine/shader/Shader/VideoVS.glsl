#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTexCoord;
out vec2 TexCoord;

uniform vec2 offset;
uniform vec2 scalar;
uniform vec2 scale;
uniform mat4 rotation;
uniform int vf;

void main()
{
    vec4 p = rotation * vec4(aPos.xy * scalar * scale, aPos.z, 1.0);
    // The unscaled box starts in the top (or bottom) left corner of the target; the offset moves it from there.
    p.x += offset.x - (1.0 - scalar.x);
    p.y += (offset.y + 1.0 - scalar.y) * (vf > 0 ? 1.0 : -1.0);
    gl_Position = p;
    TexCoord = aTexCoord;
}
