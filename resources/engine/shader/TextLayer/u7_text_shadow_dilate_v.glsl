// Heightens the widened silhouette and colours it. Parameters: radius, shift (2), opacity, colour (3).
vec4 textAnim(vec2 uv)
{
    int radius = int(clamp(textLoadFloat(0), 0.0, 64.0) + 0.5);
    float alpha = 0.0;
    for (int k = -radius; k <= radius; ++k)
        alpha = max(alpha, getRawColor(uv + vec2(0.0, float(k) / max(iResolution.y, 1.0))).a);
    return vec4(textLoadFloat(4), textLoadFloat(5), textLoadFloat(6), clamp(alpha * textLoadFloat(3), 0.0, 1.0));
}
