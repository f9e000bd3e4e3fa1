#version 330 core
in vec2 tex_coord;
out vec4 FragColor;

uniform sampler2D texture1;
uniform float x_tex_coord_offset;
uniform float x_tex_coord_width;
uniform float y_tex_coord_offset;
uniform float y_tex_coord_height;

void main()
{
    vec2 size = vec2(x_tex_coord_width, y_tex_coord_height);
    FragColor = texture(texture1, tex_coord * size + vec2(x_tex_coord_offset, y_tex_coord_offset));
}
