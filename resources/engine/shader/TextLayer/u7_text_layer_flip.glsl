// Turns a layer as the glyph passes draw it into a picture with its top row first.
vec4 textAnim(vec2 uv)
{
    return getFromColor(uv);
}
