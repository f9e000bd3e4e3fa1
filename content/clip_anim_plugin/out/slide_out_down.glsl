// Slides out at the bottom.
vec4 clipAnim(vec2 uv)
{
    float gone = pow(progress, 3.0);
    vec2 p = uv - vec2(0.0, gone);
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? vec4(0.0) : getFromColor(p);
}
