// Splits the colour channels and, now and then, tears bands out of line.
uniform float amount;
uniform bool tearing;

float random(vec2 seed)
{
    return fract(sin(dot(seed, vec2(12.9898, 78.233))) * 43758.5453);
}

vec4 shifted(float dx)
{
    return texture(texture1, vec2(clamp(TexCoord.x + dx, 0.001, 0.999), TexCoord.y));
}

void main()
{
    float strength = amount / 100.0;
    float beat = floor(Time * 12.0);
    float band = floor(TexCoord.y * 18.0);
    float tear = 0.0;
    if (tearing && random(vec2(band, beat)) > 0.85)
        tear = (random(vec2(beat, band)) - 0.5) * 0.25 * strength;
    float split = (0.006 + 0.02 * random(vec2(beat, 1.0))) * strength;

    vec4 color = shifted(tear);
    FragColor = vec4(shifted(tear + split).r, color.g, shifted(tear - split).b, color.a);
}
