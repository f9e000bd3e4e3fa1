#version 330 core
// Lines and handles of the preview.
in vec2 TexCoords;
out vec4 FragColor;

uniform vec4 uColor;
uniform bool uUseTexture;
uniform bool uRoundPoint;
uniform sampler2D uTex;

void main()
{
    vec4 color = uUseTexture ? uColor * texture(uTex, TexCoords) : uColor;
    if (uRoundPoint) {
        float radius = length(TexCoords - 0.5);
        color.a *= clamp((0.5 - radius) / max(fwidth(radius), 0.0001) + 0.5, 0.0, 1.0);
    }
    FragColor = color;
}
