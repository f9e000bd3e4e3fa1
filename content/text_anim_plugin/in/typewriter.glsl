// Glyphs appear one after another.
vec4 textAnim(vec2 uv)
{
    // A text too long for the glyph table is treated as one piece.
    if (textCount() >= 48)
        return getFromColor(uv) * vec4(1.0, 1.0, 1.0, progress);

    vec4 result = vec4(0.0);
    for (int i = 0; i < textCount(); ++i) {
        if (progress * float(textCount()) > float(i))
            result = textOver(result, getGlyphColor(i, uv));
    }
    return result;
}
