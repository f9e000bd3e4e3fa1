// Hue, saturation and lightness, each 0..1.

vec3 RgbToHsl(vec3 c)
{
    float high = max(c.r, max(c.g, c.b));
    float low = min(c.r, min(c.g, c.b));
    float l = (high + low) * 0.5;
    float delta = high - low;
    if (delta == 0.0)
        return vec3(0.0, 0.0, l);

    float s = l > 0.5 ? delta / (2.0 - 2.0 * l) : delta / (2.0 * l);
    float h;
    if (c.r > c.g && c.r > c.b)
        h = (c.g - c.b) / delta + (c.g < c.b ? 6.0 : 0.0);
    else if (c.g > c.b)
        h = (c.b - c.r) / delta + 2.0;
    else
        h = (c.r - c.g) / delta + 4.0;
    return vec3(h / 6.0, s, l);
}

vec3 HslToRgb(vec3 hsl)
{
    float high = hsl.z < 0.5 ? hsl.z * (1.0 + hsl.y) : hsl.z + hsl.y - hsl.z * hsl.y;
    float low = 2.0 * hsl.z - high;
    // Each channel rises over one sixth of the circle, stays for two and falls over one.
    vec3 sixths = fract(hsl.x + vec3(1.0 / 3.0, 0.0, -1.0 / 3.0)) * 6.0;
    return mix(vec3(low), vec3(high), clamp(min(sixths, 4.0 - sixths), 0.0, 1.0));
}
