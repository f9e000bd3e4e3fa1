// Each glyph turns away and shrinks, the last one first.
vec4 textAnim(vec2 uv)
{
    // A text too long for the glyph table is treated as one piece.
    if (textCount() >= 48)
        return getFromColor(uv) * vec4(1.0, 1.0, 1.0, 1.0 - progress);

    vec4 result = vec4(0.0);
    for (int i = 0; i < textCount(); ++i) {
        float t = textEaseIn(textCharProgress(i, progress, 1.0));
        vec4 rect = textGlyphRect(i);
        vec2 center = (rect.xy + rect.zw) * 0.5;
        // Turning in pixels keeps the glyph's shape in an image that is not square.
        vec2 p = textUnmap(uv * iResolution, center * iResolution, 1.0 - t, 1.0 - t, 120.0 * t, vec2(0.0));
        vec4 color = getGlyphColor(i, p / iResolution);
        result = textOver(result, vec4(color.rgb, color.a * (1.0 - t)));
    }
    return result;
}
