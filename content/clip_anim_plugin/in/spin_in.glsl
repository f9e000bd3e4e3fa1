// Turns clockwise while it grows.
vec4 clipAnim(vec2 uv)
{
    float rest = pow(1.0 - progress, 3.0);
    vec2 q = (uv - 0.5) * vec2(ratio, 1.0) / (1.0 - 0.9 * rest);
    float turn = 3.0 * rest;
    vec2 p = vec2(q.x * cos(turn) - q.y * sin(turn), q.x * sin(turn) + q.y * cos(turn));
    p = p / vec2(ratio, 1.0) + 0.5;
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? vec4(0.0) : getFromColor(p);
}
