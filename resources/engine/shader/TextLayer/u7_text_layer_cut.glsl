// The source without what the second layer covers.
vec4 textAnim(vec2 uv)
{
    vec4 source = getRawColor(uv);
    return vec4(source.rgb, source.a * (1.0 - getRawAux(uv).a));
}
