// Dissolves while the picture breaks into blocks and forms again.
uniform int rows;

vec4 transition(vec2 uv)
{
    float coarse = 1.0 - abs(2.0 * progress - 1.0);
    vec2 block = vec2(1.0 / ratio, 1.0) * coarse / max(float(rows), 1.0);
    vec2 p = block.y < 0.002 ? uv : clamp((floor((uv - 0.5) / block) + 0.5) * block + 0.5, 0.001, 0.999);
    return mix(getFromColor(p), getToColor(p), smoothstep(0.3, 0.7, progress));
}
