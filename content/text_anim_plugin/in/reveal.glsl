// The compositor slides the reveal animations in from the canvas edge; this only softens their start.
vec4 textAnim(vec2 uv)
{
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * textEaseOut(progress * 2.0));
}
