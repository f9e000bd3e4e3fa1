#include "Audio/AudioReader.h"

#include "foundation/FileStamp.h"

using namespace u7video::av;

namespace {

/// Compressed frames build on those before them, so decoding starts this much before the sample wanted.
constexpr int kPrerollMs = 200;
/// A later timestamp is a hole in the sound; a smaller difference is rounding in the container.
constexpr int kHoleMs = 50;

std::int64_t OriginOf(const StreamDecoder& decoder)
{
    const AVStream* video = decoder.Input().BestStream(AVMEDIA_TYPE_VIDEO);
    if (!video || (video->disposition & AV_DISPOSITION_ATTACHED_PIC))
        return StartTimestamp(*decoder.Stream());
    return av_rescale_q(StartTimestamp(*video), video->time_base, decoder.Stream()->time_base);
}

} // namespace

AudioReader::AudioReader(const QString& path, int sampleRate)
    : m_path(path),
      m_sampleRate(sampleRate),
      m_decoder(StreamDecoder::Open(path, AVMEDIA_TYPE_AUDIO)),
      m_resampler(AV_SAMPLE_FMT_S16, sampleRate)
{
    if (m_decoder)
        m_origin = OriginOf(m_decoder);
    m_unopenedFile = !m_decoder && FileStamp::Of(path).isFile;
}

void AudioReader::Seek(std::int64_t sample)
{
    m_position = sample;
    // Some containers land after the time asked for: then go further back.
    for (std::int64_t preroll = m_sampleRate * kPrerollMs / 1000; m_decoder; preroll *= 4) {
        m_decoded.Initialize(0);
        m_decodedStart.reset();
        m_resampler.Reset();
        m_ended = false;
        if (sample <= preroll)
            return Rewind();
        m_decoder.Seek(m_origin + av_rescale_q(sample - preroll, {1, m_sampleRate}, m_decoder.Stream()->time_base));
        if (DecodeFrame() && *m_decodedStart <= sample - preroll / 8)
            return;
    }
}

void AudioReader::Rewind()
{
    // Only a fresh demuxer is sure to give the encoder's priming packets and their skip count again.
    if (!m_untouched) {
        m_decoder = StreamDecoder::Open(m_path, AVMEDIA_TYPE_AUDIO);
        m_unopenedFile = !m_decoder && FileStamp::Of(m_path).isFile;
    }
    m_untouched = true;
}

U7Audio AudioReader::Read(int count)
{
    U7Audio block;
    while (block.SampleCount() < count && (m_decoded.SampleCount() > 0 || DecodeFrame())) {
        const std::int64_t wanted = count - block.SampleCount();
        const std::int64_t lead = *m_decodedStart - m_position;
        if (lead > 0) {
            const auto silence = static_cast<int>(std::min(lead, wanted));
            block.PadTo(block.SampleCount() + silence);
            m_position += silence;
            continue;
        }
        const auto taken = static_cast<int>(std::min<std::int64_t>(lead < 0 ? -lead : wanted, m_decoded.SampleCount()));
        if (lead == 0) {
            block.Append(m_decoded.Data(), taken);
            m_position += taken;
        }
        m_decoded.Consume(taken);
        *m_decodedStart += taken;
    }
    return block;
}

std::optional<std::int64_t> AudioReader::StartOf(const AVFrame& frame) const
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return std::nullopt;
    return av_rescale_q(frame.best_effort_timestamp - m_origin, m_decoder.Stream()->time_base, {1, m_sampleRate});
}

bool AudioReader::DecodeFrame()
{
    m_untouched = false;
    while (m_decoder && !m_ended && m_decoded.SampleCount() == 0) {
        m_ended = !m_decoder.Receive(m_frame.get());
        // Samples are counted on from the first frame, because timestamps are often rounded to milliseconds.
        const auto start = m_ended ? std::nullopt : StartOf(*m_frame);
        if (!m_decodedStart || (start && *start - *m_decodedStart > m_sampleRate * kHoleMs / 1000))
            m_decodedStart = start.value_or(0);
        if (const FramePtr converted = m_resampler.Convert(m_ended ? nullptr : m_frame.get()))
            m_decoded.Append(converted->data[0], converted->nb_samples);
    }
    return m_decoded.SampleCount() > 0;
}
