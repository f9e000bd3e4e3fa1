// Sepia, flicker and jumping dust (texture2) inside a worn gate (texture3).
uniform float amount;

void main()
{
    float beat = floor(Time * 12.0);
    vec2 jump = fract(sin(vec2(beat, beat + 7.0)) * 43758.5453);
    // The dust picture is opaque, so its alpha tells where the clip's mask lets the effect through.
    vec4 dust = SampleTexture(texture2, fract(TexCoord + jump));
    float gate = SampleTexture(texture3, TexCoord).a;

    vec4 color = texture(texture1, TexCoord);
    vec3 aged = dot(color.rgb, vec3(0.299, 0.587, 0.114)) * vec3(1.12, 0.97, 0.74) * (0.94 + 0.08 * jump.x);
    aged = (aged + 0.5 * dust.r) * (1.0 - gate);
    FragColor = vec4(mix(color.rgb, aged, dust.a * amount / 100.0), color.a);
}
