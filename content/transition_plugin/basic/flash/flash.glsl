// Dips to a colour at the cut.
uniform vec3 tint;

vec4 transition(vec2 uv)
{
    vec4 picture = progress < 0.5 ? getFromColor(uv) : getToColor(uv);
    return mix(picture, vec4(tint, 1.0), 1.0 - smoothstep(0.0, 0.5, abs(progress - 0.5)));
}
