// Each glyph grows from its centre and overshoots a little.
vec4 textAnim(vec2 uv)
{
    // A text too long for the glyph table is treated as one piece.
    if (textCount() >= 48)
        return getFromColor(uv) * vec4(1.0, 1.0, 1.0, progress);

    vec4 result = vec4(0.0);
    for (int i = 0; i < textCount(); ++i) {
        float t = textCharProgress(i, progress, 0.0);
        float size = textEaseOut(t) + 0.25 * sin(t * 3.14159) * t;
        vec4 rect = textGlyphRect(i);
        vec2 center = (rect.xy + rect.zw) * 0.5;
        vec4 color = getGlyphColor(i, textUnmap(uv, center, size, size, 0.0, vec2(0.0)));
        result = textOver(result, vec4(color.rgb, color.a * min(t * 3.0, 1.0)));
    }
    return result;
}
