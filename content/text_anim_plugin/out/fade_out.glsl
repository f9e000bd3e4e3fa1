// Fades the whole text out.
vec4 textAnim(vec2 uv)
{
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * (1.0 - textEaseIn(progress)));
}
