// For animations that are nothing but their opacity ramp.
vec4 clipAnim(vec2 uv)
{
    return getFromColor(uv);
}
