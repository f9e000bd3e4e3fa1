// First pass: how sharply the picture changes at each pixel.
vec3 change(vec2 reach)
{
    vec2 ahead = clamp(TexCoord + reach, 0.001, 0.999);
    vec2 behind = clamp(TexCoord - reach, 0.001, 0.999);
    return abs(texture(texture1, ahead).rgb - texture(texture1, behind).rgb);
}

void main()
{
    vec2 reach = vec2(iResolution.y / iResolution.x, 1.0) / 400.0;
    float edge = smoothstep(0.08, 0.45, length(change(vec2(reach.x, 0.0)) + change(vec2(0.0, reach.y))));
    FragColor = vec4(edge, edge, edge, 1.0);
}
