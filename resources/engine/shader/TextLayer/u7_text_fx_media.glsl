// Places a picture in a rectangle. Parameters: the rectangle (4), opacity, and whether the picture is split into a
// grey mask on the left and the colour on the right.
vec4 textAnim(vec2 uv)
{
    vec4 rect = vec4(textLoadFloat(0), textLoadFloat(1), textLoadFloat(2), textLoadFloat(3));
    if (uv.x < rect.x || uv.y < rect.y || uv.x > rect.z || uv.y > rect.w)
        return vec4(0.0);

    vec2 local = (uv - rect.xy) / max(rect.zw - rect.xy, vec2(0.0001));
    float opacity = textLoadFloat(4);
    if (textLoadFloat(5) < 0.5)
        return getRawColor(local) * vec4(1.0, 1.0, 1.0, opacity);
    float mask = dot(getRawColor(vec2(local.x * 0.5, local.y)).rgb, vec3(0.299, 0.587, 0.114));
    return vec4(getRawColor(vec2(0.5 + local.x * 0.5, local.y)).rgb, mask * opacity);
}
