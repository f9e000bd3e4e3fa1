uniform sampler2D y_channel;
uniform sampler2D u_channel;
uniform sampler2D v_channel;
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

    float y = (texture(y_channel, uv).r * gain - black) * lumaGain;
    float u = texture(u_channel, uv).r * gain - neutral;
    float v = texture(v_channel, uv).r * gain - neutral;
    vec3 rgb = vec3(y + yuv_crv * v, y - yuv_cgu * u - yuv_cgv * v, y + yuv_cbu * u);
    if (full_range)
        rgb = rgb / lumaGain + black;
    return vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
