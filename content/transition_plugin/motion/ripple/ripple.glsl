// Rings spread from the centre and carry the next picture outward.
uniform float amount;

vec4 transition(vec2 uv)
{
    vec2 outward = (uv - 0.5) * vec2(ratio, 1.0);
    float reach = length(outward) / length(vec2(ratio, 1.0) * 0.5);
    float wave = sin(reach * 30.0 - progress * 25.0) * sin(clamp(progress, 0.0, 1.0) * 3.14159);
    vec2 p = clamp(uv + (uv - 0.5) * wave * amount / 1000.0, 0.0, 1.0);
    return mix(getFromColor(p), getToColor(p), smoothstep(0.0, 0.5, progress * 1.5 - reach));
}
