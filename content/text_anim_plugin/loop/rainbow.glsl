// Colours flow through the light parts of the text.
vec4 textAnim(vec2 uv)
{
    vec3 hue = 0.6 + 0.4 * cos(6.28318 * (uv.x - progress + vec3(0.0, 0.33, 0.67)));
    vec4 color = getFromColor(uv);
    return vec4(color.rgb * hue, color.a);
}
