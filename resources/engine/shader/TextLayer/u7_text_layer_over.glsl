vec4 textAnim(vec2 uv)
{
    return textOver(getRawColor(uv), getRawAux(uv));
}
