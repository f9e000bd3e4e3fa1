#include "foundation/ffmpeg/FormatInput.h"

#include <algorithm>
#include <span>

namespace u7video::av {
namespace {

constexpr std::int64_t kNetworkPatienceMicroseconds = 15'000'000;

} // namespace

FormatInput FormatInput::Open(const QString& path)
{
    FormatInput input;
    Dictionary options;
    options.Set("rw_timeout", kNetworkPatienceMicroseconds);
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, ToUrl(path).constData(), nullptr, options.Address()) < 0) {
        input.m_failure = Failure::CannotOpen;
        return input;
    }
    input.m_context.reset(context);
    if (avformat_find_stream_info(context, nullptr) < 0) {
        input.m_context.reset();
        input.m_failure = Failure::NoStreamInfo;
    }
    return input;
}

AVStream* FormatInput::BestStream(AVMediaType type) const
{
    const int index = av_find_best_stream(get(), type, -1, -1, nullptr, 0);
    return index < 0 ? nullptr : m_context->streams[index];
}

AVStream* FormatInput::FirstStream(AVMediaType type) const
{
    for (AVStream* stream : std::span(m_context->streams, m_context->nb_streams)) {
        if (stream->codecpar->codec_type == type)
            return stream;
    }
    return nullptr;
}

std::int64_t FormatInput::DurationMs(const AVStream& stream) const
{
    const std::int64_t ms = stream.duration > 0
                                ? av_rescale_q_rnd(stream.duration, stream.time_base, kMilliseconds, AV_ROUND_ZERO)
                                : m_context->duration / (AV_TIME_BASE / 1000);
    return std::max<std::int64_t>(ms, 0);
}

std::int64_t StartTimestamp(const AVStream& stream)
{
    return stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
}

} // namespace u7video::av
