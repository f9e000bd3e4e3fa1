// Slides in from below.
vec4 clipAnim(vec2 uv)
{
    float rest = pow(1.0 - progress, 3.0);
    vec2 p = uv - vec2(0.0, rest);
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? vec4(0.0) : getFromColor(p);
}
