vec4 transition(vec2 uv)
{
    return mix(getFromColor(uv), getToColor(uv), smoothstep(0.25, 0.75, progress));
}
