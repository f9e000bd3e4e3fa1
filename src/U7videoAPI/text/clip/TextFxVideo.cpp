/*
 * Turns a video file into RGBA pictures that are asked for by frame number. Open sets up the
 * decoder, and the constructor settles a duration and a frame count, from which TimestampOf maps
 * an index to stream time. Frame seeks only for a step back or a long jump, then decodes until it
 * reaches the wanted time. The last index and picture carry over from call to call, so calls must
 * not overlap.
 */
#include "text/clip/TextFxVideo.h"

#include <algorithm>
#include <cmath>

namespace av = u7video::av;

namespace {

constexpr double kAssumedFrameRate = 24;
/// From this many frames ahead, seeking is cheaper than decoding on.
constexpr int kSeekDistance = 13;

} // namespace

std::unique_ptr<TextFxVideo> TextFxVideo::Open(const QString& path)
{
    av::DecoderSetup setup;
    setup.configure = [](AVCodecContext& codec, AVStream&) {
        codec.thread_count = 1;
        return true;
    };
    av::StreamDecoder decoder = av::StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO, setup);
    if (!decoder || decoder.Codec()->width < 1 || decoder.Codec()->height < 1)
        return nullptr;
    return std::unique_ptr<TextFxVideo>(new TextFxVideo(std::move(decoder)));
}

TextFxVideo::TextFxVideo(av::StreamDecoder decoder)
    : m_decoder(std::move(decoder)), m_size(m_decoder.Codec()->width, m_decoder.Codec()->height)
{
    const AVStream& stream = *m_decoder.Stream();
    m_durationSec = stream.duration > 0 ? static_cast<double>(stream.duration) * av_q2d(stream.time_base)
                                        : static_cast<double>(m_decoder.DurationMs()) / 1000;
    const double rate = av::IsPositive(stream.avg_frame_rate) ? av_q2d(stream.avg_frame_rate) : kAssumedFrameRate;
    // A stored count of 0 or 1 is not relied on but worked out: 24 frames a second over 2.5 s give
    // 60. The floor of 1 keeps the division in TimestampOf defined.
    m_frameCount =
        static_cast<int>(stream.nb_frames > 1 ? stream.nb_frames : std::max(1L, std::lround(rate * m_durationSec)));
    if (m_durationSec <= 0 && m_frameCount > 1)
        m_durationSec = m_frameCount / rate;
}

std::int64_t TextFxVideo::TimestampOf(double index) const
{
    const AVStream& stream = *m_decoder.Stream();
    return av::StartTimestamp(stream) + std::llround(index * m_durationSec / m_frameCount / av_q2d(stream.time_base));
}

QImage TextFxVideo::Frame(int index)
{
    if (index == m_lastIndex)
        return m_lastPicture;
    if (index < m_lastIndex || index - m_lastIndex >= kSeekDistance)
        m_decoder.Seek(TimestampOf(index));
    // Set before decoding, so asking again for a frame that failed returns the kept picture
    // without another try.
    m_lastIndex = index;

    // Half a frame early, as containers round their timestamps.
    const std::int64_t wanted = TimestampOf(index - 0.5);
    av::FramePtr frame = av::MakeFrame();
    av::FramePtr next = av::MakeFrame();
    while (m_decoder.Receive(next.get())) {
        // After the swap `frame` holds the newest picture; when the stream ends first, that is the
        // last one received.
        std::swap(frame, next);
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE || frame->best_effort_timestamp >= wanted)
            break;
    }

    QImage picture(m_size, QImage::Format_RGBA8888);
    if (frame->width > 0 && !picture.isNull() &&
        m_scaler.ToRgba(*frame, m_size.width(), m_size.height(), picture.bits()))
        m_lastPicture = picture;
    return m_lastPicture;
}
