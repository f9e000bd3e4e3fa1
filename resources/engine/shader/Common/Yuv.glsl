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
    // Deeper samples sit in the low bits of 16-bit texels.
    float peak = float((1 << bits_per_pixel) - 1);
    float gain = bits_per_pixel > 8 ? 65535.0 / peak : 1.0;
    float neutral = (peak + 1.0) * 0.5 / peak;
    // Studio range puts black at 16 and spans 219 steps of luma and 224 of chroma, each step 2^(depth - 8) codes; the
    // factors are those of 8-bit studio chroma. Full range spans every code.
    float codeStep = exp2(float(bits_per_pixel - 8));
    float black = full_range ? 0.0 : 16.0 * codeStep / peak;
    float lumaGain = full_range ? 1.0 : peak / (219.0 * codeStep);
    float chromaGain = full_range ? 224.0 / 255.0 : peak / (255.0 * codeStep);

#ifdef LUMA_PIXEL_FOR_PIXEL
    // Each pixel lies on the centre of its own luma sample, where filtering has nothing to mix, and takes the chroma
    // sample it shares with its neighbours as it is: the export's conversion averages those pixels back into that very
    // sample, so a picture drawn unchanged keeps its colours exactly, edges included. Software GL also fetches a
    // sample far faster than it filters one.
    float luma = texelFetch(y_channel, ivec2(uv * vec2(textureSize(y_channel, 0))), 0).r;
#else
    float luma = texture(y_channel, uv).r;
#endif
#if defined(LUMA_PIXEL_FOR_PIXEL) || defined(CHROMA_PIXEL_FOR_PIXEL)
    // Chroma samples that lie on pixel centres, as those of a 4:2:0 picture drawn at half its size on whole pixels,
    // come out of filtering as they are.
    vec2 chroma = texelFetch(uv_channels, ivec2(uv * vec2(textureSize(uv_channels, 0))), 0).rg * gain - neutral;
#else
    vec2 chroma = texture(uv_channels, uv).rg * gain - neutral;
#endif
    float y = (luma * gain - black) * lumaGain;
    float u = chroma.x * chromaGain;
    float v = chroma.y * chromaGain;
    vec3 rgb = vec3(y + yuv_crv * v, y - yuv_cgu * u - yuv_cgv * v, y + yuv_cbu * u);
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
