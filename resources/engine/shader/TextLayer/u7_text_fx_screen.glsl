// Screens a glow, which comes on the third unit, over the source. Parameters: tint (3), exposure.
vec4 textAnim(vec2 uv)
{
    vec4 source = getRawColor(uv);
    // The colour that an empty pixel carries must not show once the glow gives it alpha.
    source.rgb *= sign(source.a);
    vec4 glow = texture(glyphLayerTex, uv);
    vec3 light = glow.rgb * vec3(textLoadFloat(0), textLoadFloat(1), textLoadFloat(2)) * textLoadFloat(3);
    return clamp(vec4(source.rgb + light - source.rgb * light, source.a + glow.a * (1.0 - source.a)), 0.0, 1.0);
}
