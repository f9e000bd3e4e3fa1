// A sheen passes over the text; the stars are the manifest's video layer.
vec4 textAnim(vec2 uv)
{
    float sheen = 1.0 - smoothstep(0.0, 0.12, abs(uv.x + 0.2 * uv.y - (progress * 1.6 - 0.2)));
    vec4 color = getFromColor(uv);
    return vec4(mix(color.rgb, vec3(1.0, 0.92, 0.6), sheen * 0.8), color.a);
}
