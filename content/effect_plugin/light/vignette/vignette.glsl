// Shades the frame toward its corners.
uniform float amount;
uniform vec2 center;
uniform vec4 shade;

void main()
{
    vec4 color = texture(texture1, TexCoord);
    float away = distance(TexCoord, vec2(center.x, 100.0 - center.y) / 100.0);
    float weight = smoothstep(0.25, 0.8, away) * shade.a * amount / 100.0;
    FragColor = vec4(mix(color.rgb, shade.rgb, weight), color.a);
}
