// The registry plays the frames; each is a tile, laid at two sizes for depth.
uniform vec2 iResolution;
uniform float amount;

float flakes(float tiles)
{
    vec2 uv = TexCoord * vec2(iResolution.x / iResolution.y, 1.0) * tiles;
    return SampleTexture(texture2, fract(uv)).r;
}

void main()
{
    vec4 color = texture(texture1, TexCoord);
    float snow = min(flakes(1.7) + 0.6 * flakes(3.1), 1.0) * amount / 100.0;
    FragColor = vec4(mix(color.rgb, vec3(1.0), snow), color.a);
}
