// A soft edge uncovers the picture from left to right.
vec4 clipAnim(vec2 uv)
{
    float edge = progress * 1.2;
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * (1.0 - smoothstep(edge - 0.2, edge, uv.x)));
}
