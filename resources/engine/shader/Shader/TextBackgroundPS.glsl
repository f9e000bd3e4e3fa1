#version 330 core
// A plate with round corners. The rounding follows the quad's texture coordinates, so it turns with the quad.
#include "Decal.glsl"
#include "RoundedBox.glsl"

in vec2 TexCoords;
out vec4 FragColor;

uniform vec3 userColor;
uniform float alpha;
// 0..1 of half the shorter side.
uniform float radius;

void main()
{
    vec2 halfSize = vec2(outputSize.x / outputSize.y, 1.0);
    float d = RoundedBoxDistance((2.0 * TexCoords - 1.0) * halfSize, halfSize, min(halfSize.x, 1.0) * radius);
    vec4 fill = useDecal ? SampleDecal(vec2(TexCoords.x, 1.0 - TexCoords.y)) : vec4(userColor, 1.0);
    FragColor = vec4(fill.rgb, fill.a * (1.0 - smoothstep(-0.005, 0.005, d)) * alpha);
}
