// Second pass: the edges (texture1) glow over the dimmed frame (texture2).
uniform vec3 tint;
uniform float dimming;

float edgeAt(vec2 shift)
{
    return texture(texture1, clamp(TexCoord + shift, 0.001, 0.999)).r;
}

void main()
{
    vec2 reach = vec2(iResolution.y / iResolution.x, 1.0) / 200.0;
    vec2 across = vec2(reach.x, -reach.y);
    float halo = edgeAt(reach) + edgeAt(-reach) + edgeAt(across) + edgeAt(-across);
    float edge = edgeAt(vec2(0.0, 0.0));

    vec4 scene = texture(texture2, TexCoord);
    vec3 light = tint * (edge + 0.15 * halo) + 0.3 * edge;
    FragColor = vec4(min(scene.rgb * (1.0 - dimming / 100.0) + light, 1.0), scene.a);
}
