// Moves the silhouette and widens it. Parameters: radius, shift (2).
vec4 textAnim(vec2 uv)
{
    vec2 size = max(iResolution, vec2(1.0));
    int radius = int(clamp(textLoadFloat(0), 0.0, 64.0) + 0.5);
    vec2 base = uv - vec2(textLoadFloat(1), textLoadFloat(2)) / size;
    float alpha = 0.0;
    for (int k = -radius; k <= radius; ++k)
        alpha = max(alpha, getRawColor(base + vec2(float(k) / size.x, 0.0)).a);
    return vec4(0.0, 0.0, 0.0, alpha);
}
