// Grows from the centre.
vec4 clipAnim(vec2 uv)
{
    float rest = pow(1.0 - progress, 3.0);
    vec2 p = (uv - 0.5) / (1.0 - 0.6 * rest) + 0.5;
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? vec4(0.0) : getFromColor(p);
}
