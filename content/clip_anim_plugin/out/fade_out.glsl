// This program also stands in for a broken one, so it fades by itself instead of through an opacity ramp.
vec4 clipAnim(vec2 uv)
{
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * (1.0 - progress));
}
