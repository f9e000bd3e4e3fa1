/*
 * Turns sound of any format and block length into frames of the size the encoder wants. A block is
 * converted by the resampler, queued in a FIFO and taken out in full frames, while a remainder
 * waits for the next block. `Finish` must come last: it drains the resampler, then the queue, then
 * the encoder.
 */
#include "Audio/AudioEncoder.h"

#include "Audio/U7Audio.h"

#include <cstring>

using namespace u7video::av;

namespace {

constexpr int kDefaultFrameSize = 1024;

// Planar float if the codec lists it, else the first format listed; a codec without a list gets
// planar float.
AVSampleFormat PreferredFormat(const AVCodec& codec)
{
    for (const AVSampleFormat* format = codec.sample_fmts; format && *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_FLTP)
            return *format;
    }
    return codec.sample_fmts ? codec.sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
}

} // namespace

std::unique_ptr<AudioEncoder> AudioEncoder::Open(FormatOutput& output, const AVCodec& codec, int sampleRate,
                                                 int bitRate)
{
    CodecContextPtr context(avcodec_alloc_context3(&codec));
    if (!context)
        return nullptr;
    context->sample_fmt = PreferredFormat(codec);
    context->sample_rate = sampleRate;
    context->ch_layout = kStereoLayout;
    context->bit_rate = bitRate;
    context->time_base = {1, sampleRate};
    AVStream* stream = output.OpenEncoder(*context) ? output.AddStream(*context) : nullptr;
    if (!stream)
        return nullptr;
    std::unique_ptr<AudioEncoder> encoder(new AudioEncoder(output, std::move(context), *stream));
    return encoder->m_queue ? std::move(encoder) : nullptr;
}

// The initialisers read `m_codec`, declared before the members that need it, as the parameter has
// been moved from. A `frame_size` of 0 means the codec takes frames of any length.
AudioEncoder::AudioEncoder(FormatOutput& output, CodecContextPtr codec, AVStream& stream)
    : m_output(output),
      m_codec(std::move(codec)),
      m_stream(stream),
      m_resampler(m_codec->sample_fmt, m_codec->sample_rate),
      m_queue(av_audio_fifo_alloc(m_codec->sample_fmt, kStereoLayout.nb_channels, kDefaultFrameSize)),
      m_frameSize(m_codec->frame_size > 0 ? m_codec->frame_size : kDefaultFrameSize)
{
}

bool AudioEncoder::Write(const AVFrame& frame)
{
    return Queue(m_resampler.Convert(&frame).get()) && EncodeQueued(m_frameSize);
}

bool AudioEncoder::Write(const U7Audio& block, int sampleRate)
{
    if (block.SampleCount() == 0)
        return true;
    const FramePtr frame = MakeAudioFrame(AV_SAMPLE_FMT_S16, kStereoLayout, sampleRate, block.SampleCount());
    if (!frame)
        return false;
    std::memcpy(frame->data[0], block.Data(), block.Values().size_bytes());
    return Write(*frame);
}

bool AudioEncoder::Finish()
{
    const FramePtr rest = m_resampler.Convert(nullptr);
    // Null is no failure here, unlike in `Write`: the resampler may hold nothing back.
    return (!rest || Queue(rest.get())) && EncodeQueued(1) && m_output.Encode(*m_codec, nullptr, m_stream);
}

bool AudioEncoder::Queue(const AVFrame* converted)
{
    return converted && av_audio_fifo_write(m_queue.get(), reinterpret_cast<void**>(converted->extended_data),
                                            converted->nb_samples) == converted->nb_samples;
}

// With frames of 1024 and 2500 samples queued, a threshold of 1024 encodes two frames and leaves
// 452 samples, which a threshold of 1 sends as a short last frame. It must be at least 1, or an
// empty queue would meet the condition.
bool AudioEncoder::EncodeQueued(int fewestSamples)
{
    while (av_audio_fifo_size(m_queue.get()) >= fewestSamples) {
        const int count = std::min(av_audio_fifo_size(m_queue.get()), m_frameSize);
        const FramePtr frame = MakeAudioFrame(m_codec->sample_fmt, kStereoLayout, m_codec->sample_rate, count);
        if (!frame || av_audio_fifo_read(m_queue.get(), reinterpret_cast<void**>(frame->extended_data), count) != count)
            return false;
        // Counted in samples, the unit of the time base set in `Open`.
        frame->pts = m_samplesEncoded;
        m_samplesEncoded += count;
        if (!m_output.Encode(*m_codec, frame.get(), m_stream))
            return false;
    }
    return true;
}
