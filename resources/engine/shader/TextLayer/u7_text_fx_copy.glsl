vec4 textAnim(vec2 uv)
{
    return getRawColor(uv);
}
