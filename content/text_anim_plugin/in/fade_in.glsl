// Fades the whole text in.
vec4 textAnim(vec2 uv)
{
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * textEaseOut(progress));
}
