uniform sampler2D y_channel;
// U in red, V in green.
uniform sampler2D uv_channels;
uniform int bits_per_pixel;
uniform bool full_range;
uniform float yuv_crv;
uniform float yuv_cgu;
uniform float yuv_cgv;
uniform float yuv_cbu;

vec4 SampleYuv(vec2 uv)
{
    const float black = 0.0625;
    const float lumaGain = 1.1643;

    // Deeper samples sit in the low bits of 16-bit texels.
    float peak = float((1 << bits_per_pixel) - 1);
    float gain = bits_per_pixel > 8 ? 65535.0 / peak : 1.0;
    float neutral = (peak + 1.0) * 0.5 / peak;

#ifdef LUMA_PIXEL_FOR_PIXEL
    // Each pixel lies on the centre of its own sample, where filtering has nothing to mix, and software GL fetches a
    // sample far faster than it filters one.
    float luma = texelFetch(y_channel, ivec2(uv * vec2(textureSize(y_channel, 0))), 0).r;
#else
    float luma = texture(y_channel, uv).r;
#endif
    float y = (luma * gain - black) * lumaGain;
    vec2 chroma = texture(uv_channels, uv).rg * gain - neutral;
    float u = chroma.x;
    float v = chroma.y;
    vec3 rgb = vec3(y + yuv_crv * v, y - yuv_cgu * u - yuv_cgv * v, y + yuv_cbu * u);
    if (full_range)
        rgb = rgb / lumaGain + black;
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
