// Premultiplied to straight alpha. An empty pixel takes the colour of its neighbours: were it black, scaling the
// text would give it a dark fringe.
vec4 textAnim(vec2 uv)
{
    vec4 color = getRawColor(uv);
    if (color.a > 0.0)
        return vec4(color.rgb / color.a, color.a);

    vec2 corner = 0.5 / max(iResolution, vec2(1.0));
    vec2 across = vec2(corner.x, -corner.y);
    vec4 around = getRawColor(uv + corner) + getRawColor(uv - corner) + getRawColor(uv + across) + getRawColor(uv - across);
    return vec4(around.rgb / max(around.a, 0.0001), 0.0);
}
