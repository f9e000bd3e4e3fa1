// Two drifting patches of coloured light, screened over the frame.
uniform float amount;
uniform vec3 tint;

float spot(vec2 middle, float radius)
{
    vec2 d = (TexCoord - middle) / radius;
    return exp(-dot(d, d));
}

void main()
{
    vec4 color = texture(texture1, TexCoord);
    vec3 light = tint * spot(vec2(0.05 + 0.2 * sin(Time * 0.9), 0.8), 0.5);
    light += tint.rbb * spot(vec2(1.0, 0.4 + 0.35 * sin(Time * 0.6)), 0.35);
    light = clamp(light * amount / 100.0, 0.0, 1.0);
    FragColor = vec4(color.rgb + light * (1.0 - color.rgb), color.a);
}
