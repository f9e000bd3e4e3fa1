// Sweeps the source along a direction, darker towards the far end. Parameters: thickness, direction (2), colour (3).
vec4 textAnim(vec2 uv)
{
    float thickness = clamp(textLoadFloat(0), 0.0, 100.0);
    vec2 stride = vec2(textLoadFloat(1), textLoadFloat(2)) / max(iResolution, vec2(1.0));
    float cover = 0.0;
    float nearest = thickness + 1.0;
    for (int i = 0; i <= int(thickness + 0.5); ++i) {
        float alpha = getRawColor(uv - stride * float(i)).a;
        cover = max(cover, alpha);
        if (alpha > 0.004)
            nearest = min(nearest, float(i));
    }
    if (cover <= 0.0)
        return vec4(0.0);
    vec3 color = vec3(textLoadFloat(3), textLoadFloat(4), textLoadFloat(5));
    return vec4(color * mix(0.55, 1.0, 1.0 - nearest / max(thickness, 1.0)), cover);
}
