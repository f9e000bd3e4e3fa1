#version 330 core
// One glyph from its distance field.
#include "TextGradient.glsl"
#include "Decal.glsl"

in vec2 TexCoords;
out vec4 color;

uniform sampler2D text;
uniform vec3 textColor;
// The value of the field at the glyph's edge.
uniform float width;
uniform float smoothness;
uniform float alpha;

void main()
{
    float field = texture(text, TexCoords).r;
    float edge = max(max(fwidth(field), smoothness), 0.00001);
    float coverage = smoothstep(width - edge, width + edge, field);
    vec3 fill = useDecal ? SampleDecal(gl_FragCoord.xy / outputSize).rgb : FillColor(textColor);
    color = vec4(fill, coverage) * alpha;
}
