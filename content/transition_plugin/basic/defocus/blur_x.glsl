// Blurs the previous pass horizontally, most at the cut.
uniform float amount;

vec4 transition(vec2 uv)
{
    float reach = sin(clamp(progress, 0.0, 1.0) * 3.14159) * amount / 100.0 * 0.04;
    vec4 sum = vec4(0.0);
    for (int i = -6; i <= 6; ++i) {
        vec2 shift = vec2(reach / ratio, 0.0) * float(i) / 6.0;
        sum += getFromColor(clamp(uv + shift, 0.0, 1.0)) * (7.0 - abs(float(i)));
    }
    return sum / 49.0;
}
