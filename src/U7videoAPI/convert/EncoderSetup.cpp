/*
 * Fills an encoder context from a decoder so that the encoded stream resembles its source. Both
 * Match functions need encoder.codec to be set, since they read its format lists, and have to run
 * before the encoder is opened.
 */
#include "convert/EncoderSetup.h"

namespace av = u7video::av;

namespace {

/// `wanted` when the list, which ends with -1, has it or is missing; else the list's first.
template <typename Format>
Format Supported(Format wanted, const Format* offered)
{
    if (!offered)
        return wanted;
    for (const Format* format = offered; *format != -1; ++format) {
        if (*format == wanted)
            return wanted;
    }
    return offered[0];
}

} // namespace

void CopyPictureDescription(const AVCodecContext& decoder, AVCodecContext& encoder)
{
    encoder.width = decoder.width;
    encoder.height = decoder.height;
    encoder.sample_aspect_ratio = decoder.sample_aspect_ratio;
    encoder.colorspace = decoder.colorspace;
    encoder.color_range = decoder.color_range;
    encoder.color_primaries = decoder.color_primaries;
    encoder.color_trc = decoder.color_trc;
    // Zero lets FFmpeg pick the number of threads.
    encoder.thread_count = 0;
}

void MatchVideoEncoder(const AVCodecContext& decoder, AVCodecContext& encoder)
{
    CopyPictureDescription(decoder, encoder);
    encoder.pix_fmt = Supported(decoder.pix_fmt, encoder.codec->pix_fmts);
    encoder.framerate = decoder.framerate;
    // One tick per picture: 30000/1001 frames a second gives a time base of 1001/30000. Without a
    // known rate the packets' time base serves.
    encoder.time_base = av::IsPositive(decoder.framerate) ? av_inv_q(decoder.framerate) : decoder.pkt_timebase;
}

void MatchAudioEncoder(const AVCodecContext& decoder, AVCodecContext& encoder)
{
    encoder.sample_rate = decoder.sample_rate;
    encoder.sample_fmt = Supported(decoder.sample_fmt, encoder.codec->sample_fmts);
    encoder.time_base = {1, decoder.sample_rate};
    // An unspecified layout carries only a channel count, so the usual layout for that count is
    // taken, such as stereo for 2.
    if (decoder.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&encoder.ch_layout, decoder.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&encoder.ch_layout, &decoder.ch_layout);
}
