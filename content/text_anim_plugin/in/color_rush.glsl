// Glyphs rush in from the right, large and coloured, and settle into their own look.
vec4 textAnim(vec2 uv)
{
    // A text too long for the glyph table is treated as one piece.
    if (textCount() >= 48)
        return getFromColor(uv) * vec4(1.0, 1.0, 1.0, progress);

    vec4 result = vec4(0.0);
    for (int i = 0; i < textCount(); ++i) {
        float t = textCharProgress(i, progress, 0.0);
        float rest = 1.0 - textEaseOut(t);
        float size = 1.0 + 0.9 * rest;
        vec4 rect = textGlyphRect(i);
        vec2 center = (rect.xy + rect.zw) * 0.5;
        vec4 color = getGlyphColor(i, textUnmap(uv, center, size, size, 0.0, vec2(0.18 * rest, 0.0)));
        if (textMainLayer())
            color.rgb = mix(textPalette(i), color.rgb, smoothstep(0.6, 1.0, t));
        result = textOver(result, vec4(color.rgb, color.a * min(t * 4.0, 1.0)));
    }
    return result;
}
