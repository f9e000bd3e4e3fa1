// A circle closes on the centre.
vec4 clipAnim(vec2 uv)
{
    float reach = length((uv - 0.5) * vec2(ratio, 1.0)) / length(vec2(ratio, 1.0) * 0.5);
    float edge = (1.0 - smoothstep(0.0, 1.0, progress)) * 1.02;
    vec4 color = getFromColor(uv);
    return vec4(color.rgb, color.a * (1.0 - smoothstep(edge - 0.02, edge, reach)));
}
