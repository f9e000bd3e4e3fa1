vec4 textAnim(vec2 uv)
{
    vec4 color = getRawColor(uv);
    return vec4(color.rgb * color.a, color.a);
}
