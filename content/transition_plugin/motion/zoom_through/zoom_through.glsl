// Dives into this picture and pulls back out of the next, with streaks toward the centre.
uniform float amount;

vec4 transition(vec2 uv)
{
    float depth = pow(max(1.0 - abs(2.0 * progress - 1.0), 0.0), 2.0) * amount / 100.0;
    float blend = smoothstep(0.4, 0.6, progress);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 6; ++i) {
        vec2 p = (uv - 0.5) * (1.0 - depth * (0.6 + 0.02 * float(i))) + 0.5;
        sum += mix(getFromColor(p), getToColor(p), blend);
    }
    return sum / 6.0;
}
