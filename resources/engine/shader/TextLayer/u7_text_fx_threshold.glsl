// Keeps the bright parts. Parameter: the luma at which they begin.
vec4 textAnim(vec2 uv)
{
    vec4 color = getRawColor(uv);
    float low = min(textLoadFloat(0), 0.9999);
    float bright = smoothstep(low, min(low + 0.2, 1.0), dot(color.rgb, vec3(0.2126, 0.7152, 0.0722))) * color.a;
    return vec4(color.rgb * bright, bright);
}
