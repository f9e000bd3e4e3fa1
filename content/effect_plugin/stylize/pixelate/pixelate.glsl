// Square blocks; `rows` of them fill the frame's height at any resolution.
uniform int rows;

void main()
{
    vec2 blocks = vec2(iResolution.x / iResolution.y, 1.0) * max(float(rows), 1.0);
    FragColor = texture(texture1, clamp((floor(TexCoord * blocks) + 0.5) / blocks, 0.001, 0.999));
}
