// Turns a blurred silhouette into a glow. Parameters: rays or not, gain, colour (3), ray length, centre (2), rim.

// Light only travels away from the centre, so a pixel gathers what lies between it and the centre.
float gatherRays(vec2 uv)
{
    vec2 size = max(iResolution, vec2(1.0));
    float reach = max(textLoadFloat(5), 1.0);
    vec2 pixel = uv * size;
    vec2 away = pixel - vec2(textLoadFloat(6), textLoadFloat(7));
    float fromCentre = length(away);
    vec2 direction = fromCentre > 0.5 ? away / fromCentre : vec2(0.0, 1.0);
    float stride = max(reach / 96.0, 1.0);
    int steps = int(clamp(ceil(reach / stride), 1.0, 96.0));

    float coverage = 0.0;
    for (int i = 1; i <= steps; ++i) {
        float travelled = stride * float(i);
        vec2 at = pixel - direction * travelled;
        if (travelled >= fromCentre || at.x < -1.0 || at.y < -1.0 || at.x > size.x + 1.0 || at.y > size.y + 1.0)
            break;
        coverage += getRawColor(at / size).a * pow(max(1.0 - travelled / reach, 0.0), 1.6) * stride;
    }
    return coverage;
}

vec4 textAnim(vec2 uv)
{
    float alpha = getRawColor(uv).a;
    float gain = textLoadFloat(1);
    vec3 color = vec3(textLoadFloat(2), textLoadFloat(3), textLoadFloat(4));
    if (textLoadFloat(0) < 0.5)
        return vec4(color, clamp(alpha * gain, 0.0, 1.0));

    float rays = clamp(gatherRays(uv) * gain * 0.12, 0.0, 1.0);
    float strength = clamp(textLoadFloat(8), 0.0, 1.0);
    float rim = pow(alpha, 1.7 - 0.9 * strength) * strength;
    return vec4(color, clamp(rim + rays * (1.0 - rim), 0.0, 1.0));
}
