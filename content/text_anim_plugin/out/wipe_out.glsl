// A soft edge erases the text from left to right.
vec4 textAnim(vec2 uv)
{
    float edge = progress * 1.2;
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * smoothstep(edge - 0.2, edge, uv.x));
}
