// The next picture pushes this one out of the frame.
uniform bool vertical;

vec4 transition(vec2 uv)
{
    vec2 way = vertical ? vec2(0.0, -1.0) : vec2(1.0, 0.0);
    vec2 p = uv + way * smoothstep(0.0, 1.0, progress);
    return distance(p, clamp(p, 0.0, 1.0)) > 0.0 ? getToColor(p - way) : getFromColor(p);
}
