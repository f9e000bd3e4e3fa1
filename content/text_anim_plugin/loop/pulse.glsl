// The text beats. It only ever shrinks, so it needs no room around it.
vec4 textAnim(vec2 uv)
{
    float size = 1.0 - 0.06 * (1.0 - cos(progress * 6.28318));
    vec2 p = textUnmap(uv, textPivotCenter(), size, size, 0.0, vec2(0.0));
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? vec4(0.0) : getFromColor(p);
}
