// An arc travels along the text and lifts the glyphs that it passes.
vec4 textAnim(vec2 uv)
{
    // A text too long for the glyph table is treated as one piece.
    if (textCount() >= 48)
        return getFromColor(uv);

    vec4 result = vec4(0.0);
    for (int i = 0; i < textCount(); ++i) {
        float phase = progress * 1.5 - 0.5 * float(i) / float(textCount());
        float lift = phase > 0.0 && phase < 1.0 ? pow(sin(phase * 3.14159), 2.0) : 0.0;
        vec4 rect = textGlyphRect(i);
        result = textOver(result, getGlyphColor(i, uv + vec2(0.0, lift * 0.3 * (rect.w - rect.y))));
    }
    return result;
}
