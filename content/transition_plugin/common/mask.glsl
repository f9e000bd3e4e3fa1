// For mask sequences: where the current frame is opaque, or red, the next picture shows.
uniform float maskWidth;
uniform float maskHeight;
uniform int useRed;

vec4 transition(vec2 uv)
{
    // The mask covers the frame and keeps its own proportions.
    float stretch = ratio * max(maskHeight, 1.0) / max(maskWidth, 1.0);
    vec2 cover = stretch > 1.0 ? vec2(1.0, 1.0 / stretch) : vec2(stretch, 1.0);
    vec4 mask = SampleTexture(texture3, (uv - 0.5) * cover + 0.5);
    return mix(getFromColor(uv), getToColor(uv), useRed > 0 ? mask.r : mask.a);
}
