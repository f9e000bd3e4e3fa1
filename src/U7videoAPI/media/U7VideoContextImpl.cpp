#include "media/U7VideoContextImpl.h"

#include "media/VideoProbe.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace av = u7video::av;

namespace {

/// A step shorter than this is always decoded.
constexpr std::int64_t kNearMs = 500;
/// Where the index does not tell how far apart the key frames are, a step longer than this is sought.
constexpr std::int64_t kFarMs = 2000;
constexpr std::int64_t kFirstBackOffMs = 1000;
/// No medium is this long; the limit keeps the arithmetic on times from overflowing.
constexpr std::int64_t kLatestMs = std::int64_t{1} << 40;
/// The coarsest rounding of timestamps that is undone.
constexpr double kCoarsestTickMs = 2;
constexpr int kStepsOfAPlay = 2;

std::atomic<std::uint64_t> g_lastSerial = 0;

} // namespace

U7VideoContextImpl::U7VideoContextImpl(const QString& path, const VideoParam& param)
    : m_path(path), m_param(param), m_ahead([this] { return DecodeFrame(); })
{
    if (OpenAtBeginning() && !m_decoder.StatesPresentationTimes()) {
        m_current = GetNextFrame();
        m_onFirstFrame = true;
    }
}

bool U7VideoContextImpl::OpenAtBeginning()
{
    m_ahead.Flush();
    av::StreamDecoder decoder = av::StreamDecoder::Open(m_path, AVMEDIA_TYPE_VIDEO);
    if (!decoder)
        return false;
    m_decoder = std::move(decoder);
    m_expectedTimestamp = av::StartTimestamp(*m_decoder.Stream());
    // Otherwise all timestamps are late by the decoder's delay, and only the first frame shows by how much.
    m_firstTimestamp = m_decoder.StatesPresentationTimes() ? m_expectedTimestamp : AV_NOPTS_VALUE;
    m_exhausted = m_decoderExhausted = m_brokeOff = false;
    return true;
}

void U7VideoContextImpl::Play(std::int64_t ms)
{
    ms = std::clamp<std::int64_t>(ms, 0, kLatestMs);
    const bool forward = m_lastPlayMs >= 0 && ms > m_lastPlayMs && ms - m_lastPlayMs < kNearMs;
    m_forwardSteps = forward ? m_forwardSteps + 1 : 0;
    m_lastPlayMs = ms;
    if (!m_current && ms < kNearMs) {
        m_current = GetNextFrame();
        m_onFirstFrame = true;
    } else if (m_current ? (ms < m_current.timeMs && !m_onFirstFrame) || IsSeekingFaster(ms) : !m_exhausted) {
        GetKeyFrameOrigin(ms);
        m_forwardSteps = 0;
    }

    while (m_current && (m_next || (m_next = GetNextFrame())) && m_next.timeMs <= ms) {
        m_current = std::exchange(m_next, {});
        m_onFirstFrame = false;
    }
    m_pastEnd = !m_current || (!m_next && ms >= m_current.timeMs + VideoProbe::FrameDurationMs(m_param));
    // A single step may be a nudge of the play head; a second one in a row is playing.
    if (m_forwardSteps >= kStepsOfAPlay && !m_exhausted)
        m_ahead.Start();
}

void U7VideoContextImpl::GetKeyFrameOrigin(std::int64_t ms)
{
    m_forwardSteps = 0;
    ms = std::clamp<std::int64_t>(ms, 0, m_param.durationMs > 0 ? m_param.durationMs - 1 : kLatestMs);
    m_next = {};
    // Containers that index by decoding time, or not at all, can land after the time: then step further back.
    DecodedFrame found;
    const auto isEarlyEnough = [&] { return found && found.timeMs <= ms; };
    for (std::int64_t backOff = 0; !isEarlyEnough(); backOff = std::max(kFirstBackOffMs, 2 * backOff)) {
        found = SeekAndFlushDecoder(std::max<std::int64_t>(ms - backOff, 0)) ? GetNextFrame() : DecodedFrame{};
        if (backOff >= ms)
            break;
    }
    m_onFirstFrame = !isEarlyEnough();
    if (m_onFirstFrame && OpenAtBeginning())
        found = GetNextFrame();

    m_pastEnd = !found;
    if (found)
        m_current = std::move(found);
}

U7Image U7VideoContextImpl::Image()
{
    if (m_current && m_current.serial != m_imageSerial) {
        if (!m_converter.Convert(m_current, {m_param.outputWidth, m_param.outputHeight}, m_image))
            return {};
        m_imageSerial = m_current.serial;
    }
    return m_image;
}

bool U7VideoContextImpl::SeekAndFlushDecoder(std::int64_t ms)
{
    m_ahead.Flush();
    m_expectedTimestamp = AV_NOPTS_VALUE;
    m_exhausted = m_decoderExhausted = m_brokeOff = false;
    return m_decoder.Seek(SeekTimestamp(ms));
}

bool U7VideoContextImpl::IsSeekingFaster(std::int64_t ms)
{
    const std::int64_t step = ms - m_current.timeMs;
    if (m_exhausted || step < kNearMs || (m_next && ms < m_next.timeMs))
        return false;
    // Reading packets adds to the index that is looked up here.
    m_ahead.Pause();
    AVStream* stream = m_decoder.Stream();
    const std::int64_t target = SeekTimestamp(ms);
    const AVIndexEntry* keyFrame = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (keyFrame && keyFrame->timestamp > SeekTimestamp(m_current.timeMs))
        return true;
    const bool indexReachesTarget = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_ANY);
    return !indexReachesTarget && step > kFarMs;
}

DecodedFrame U7VideoContextImpl::GetNextFrame()
{
    if (m_exhausted)
        return {};
    AheadDecoder::Result result = m_ahead.Next();
    m_exhausted = result.last;
    // Nothing is decoded ahead after the last result, so the decoder is the caller's again.
    m_brokeOff = m_exhausted && m_decoder.BrokeOff();
    return std::move(result.frame);
}

AheadDecoder::Result U7VideoContextImpl::DecodeFrame()
{
    av::FramePtr frame = av::MakeFrame();
    m_decoderExhausted = m_decoderExhausted || !m_decoder.Receive(frame.get());
    const std::int64_t timestamp =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : m_expectedTimestamp;
    if (m_decoderExhausted || timestamp == AV_NOPTS_VALUE)
        return {{}, m_decoderExhausted};
    if (m_firstTimestamp == AV_NOPTS_VALUE)
        m_firstTimestamp = timestamp;
    m_expectedTimestamp = av_sat_add64(timestamp, m_decoder.FramePeriod());
    return {{std::move(frame), TimeOf(timestamp), ++g_lastSerial, VideoProbe::UprightTurn(m_param)}, false};
}

/// The last timestamp that still falls into the millisecond.
std::int64_t U7VideoContextImpl::SeekTimestamp(std::int64_t ms) const
{
    const AVStream& stream = *m_decoder.Stream();
    return av_sat_add64(av::StartTimestamp(stream),
                        av_rescale_q_rnd(ms + 1, av::kMilliseconds, stream.time_base, AV_ROUND_UP) - 1);
}

std::int64_t U7VideoContextImpl::TimeOf(std::int64_t timestamp) const
{
    const AVStream& stream = *m_decoder.Stream();
    const double tickMs = 1000 * av_q2d(stream.time_base);
    double ms = static_cast<double>(av_sat_sub64(timestamp, m_firstTimestamp)) * tickMs;
    // Containers that count in milliseconds store 66.67 as 67, and a request for 66 would repeat the frame before.
    if (av::IsPositive(stream.r_frame_rate)) {
        const double periodMs = 1000 / av_q2d(stream.r_frame_rate);
        const double onGrid = std::round(ms / periodMs) * periodMs;
        if (std::abs(onGrid - ms) < std::min(tickMs, kCoarsestTickMs))
            ms = onGrid;
    }
    constexpr double kRoundingError = 1e-4;
    return static_cast<std::int64_t>(std::clamp<double>(ms + kRoundingError, 0, kLatestMs));
}
