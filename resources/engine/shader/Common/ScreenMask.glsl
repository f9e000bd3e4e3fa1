// The clip's mask, drawn beforehand at the size of the target.
uniform sampler2D maskScreen;
uniform int useMask;
uniform int invert;

vec4 ApplyScreenMask(vec4 color)
{
    if (useMask <= 0)
        return color;
    float m = texelFetch(maskScreen, ivec2(gl_FragCoord.xy), 0).r;
    // The colour has straight alpha: scaling it too would darken a feathered edge.
    return vec4(color.rgb, color.a * (invert > 0 ? 1.0 - m : m));
}
