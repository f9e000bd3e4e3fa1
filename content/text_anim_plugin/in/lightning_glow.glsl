// The text flickers on, blue-white at first.
vec4 textAnim(vec2 uv)
{
    float settled = smoothstep(0.45, 0.9, progress);
    float flicker = step(0.3, fract(progress * 7.0)) * step(0.05, progress);
    vec4 color = getFromColor(uv);
    return vec4(mix(vec3(0.8, 0.92, 1.0), color.rgb, settled), color.a * max(flicker, settled));
}
