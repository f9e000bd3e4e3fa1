// All glyphs of one atlas layer at rest; a progress above a half turns the picture over.
vec4 textAnim(vec2 uv)
{
    vec2 at = progress > 0.5 ? vec2(uv.x, 1.0 - uv.y) : uv;
    vec4 result = vec4(0.0);
    for (int i = 0; i < min(textCount(), 48); ++i)
        result = textOver(result, getGlyphColor(i, at));
    return result;
}
