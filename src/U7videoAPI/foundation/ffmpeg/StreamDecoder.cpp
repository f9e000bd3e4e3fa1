#include "foundation/ffmpeg/StreamDecoder.h"

#include <algorithm>
#include <span>
#include <string_view>

extern "C" {
#include <libavutil/cpu.h>
}

namespace u7video::av {
namespace {

// After a seek, packets before the first key frame would decode to garbage. The limit is for streams that never
// mark one.
constexpr int kMostLeadingPacketsDropped = 256;
constexpr int kMostErrorsInARow = 256;
// How much shorter than it says a stream may turn out: rounding and the odd missing frame are no damage.
constexpr std::int64_t kLengthSlackMs = 500;
// Each frame thread of a video decoder holds frames of its own, about 7 MB a thread at 1080p. Beyond eight, 10 s of
// 1080p H.264 decoded no faster on 15 cores (0.4 s with 8 threads and with 16), while the memory kept growing.
constexpr int kMostVideoThreads = 8;

} // namespace

CodecContextPtr OpenDecoder(AVStream& stream, const DecoderSetup& setup)
{
    const AVCodec* codec =
        setup.findDecoder ? setup.findDecoder(stream) : avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream.codecpar) < 0)
        return nullptr;
    context->pkt_timebase = stream.time_base;
    // FFmpeg's own choice is one thread more than there are cores.
    if (context->codec_type == AVMEDIA_TYPE_VIDEO)
        context->thread_count = std::min(av_cpu_count() + 1, kMostVideoThreads);
    if (setup.configure && !setup.configure(*context, stream))
        return nullptr;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

StreamDecoder StreamDecoder::Open(const QString& path, AVMediaType type, const DecoderSetup& setup)
{
    StreamDecoder decoder;
    decoder.m_input = FormatInput::Open(path);
    if (!decoder.m_input)
        return {};
    if ((decoder.m_stream = decoder.m_input.BestStream(type)))
        decoder.m_codec = OpenDecoder(*decoder.m_stream, setup);
    if (!decoder.m_codec) {
        // Only looked at: the file's next open, for another of its streams, takes it.
        FormatInput::Keep(std::move(decoder.m_input));
        return {};
    }
    for (AVStream* stream : std::span(decoder.m_input->streams, decoder.m_input->nb_streams)) {
        if (stream != decoder.m_stream)
            stream->discard = AVDISCARD_ALL;
    }
    decoder.m_input->flags |= AVFMT_FLAG_GENPTS;
    decoder.m_packet = MakePacket();
    return decoder;
}

FormatInput StreamDecoder::TakeInput() &&
{
    m_codec.reset();
    m_stream = nullptr;
    return m_moved ? FormatInput() : std::move(m_input);
}

bool StreamDecoder::StatesPresentationTimes() const
{
    return m_codec->codec_type != AVMEDIA_TYPE_VIDEO ||
           (m_stream->start_time != AV_NOPTS_VALUE && std::string_view(m_input->iformat->name) != "avi");
}

std::int64_t StreamDecoder::FramePeriod() const
{
    const AVRational rate = av_guess_frame_rate(m_input.get(), m_stream, nullptr);
    return std::max<std::int64_t>(1, IsPositive(rate) ? av_rescale_q(1, av_inv_q(rate), m_stream->time_base) : 0);
}

bool StreamDecoder::Receive(AVFrame* frame)
{
    for (int errors = 0; errors < kMostErrorsInARow;) {
        const int result = avcodec_receive_frame(m_codec.get(), frame);
        if (result >= 0) {
            if (!StatesPresentationTimes())
                frame->best_effort_timestamp = frame->pkt_dts;
            return true;
        }
        if (result == AVERROR_EOF)
            return false;
        if (result != AVERROR(EAGAIN)) {
            m_hadErrors = true;
            m_brokeOff |= ++errors == kMostErrorsInARow;
        } else if (m_draining) {
            return false;
        } else {
            Feed();
        }
    }
    return false;
}

bool StreamDecoder::ReadPacket()
{
    m_moved = true;
    for (;;) {
        av_packet_unref(m_packet.get());
        if (const int result = av_read_frame(m_input.get(), m_packet.get()); result < 0) {
            m_hadErrors |= result != AVERROR_EOF;
            m_brokeOff = result != AVERROR_EOF || EndsEarly();
            return false;
        }
        if (m_packet->stream_index != m_stream->index)
            continue;
        if (m_packet->pts != AV_NOPTS_VALUE)
            m_readUpTo =
                std::max(m_readUpTo, av_sat_add64(m_packet->pts, std::max<std::int64_t>(m_packet->duration, 0)));
        // An empty packet holds nothing to decode, and a decoder would take it for the end of its input.
        if (m_packet->size <= 0)
            continue;
        m_readData = true;
        if (m_leadingPacketsToDrop == 0 || (m_packet->flags & AV_PKT_FLAG_KEY)) {
            m_leadingPacketsToDrop = 0;
            return true;
        }
        --m_leadingPacketsToDrop;
    }
}

/// A file that was cut short has an index, and so a stated length, that reaches beyond its last packet. One whose
/// index lists samples that hold nothing, or none at all, gives no data for its stated length.
bool StreamDecoder::EndsEarly() const
{
    const AVStream& stream = *m_stream;
    if (stream.duration <= 0)
        return false;
    if (!m_readData)
        return true;
    if (m_readUpTo == AV_NOPTS_VALUE)
        return false;
    const std::int64_t slack = av_rescale_q(kLengthSlackMs, kMilliseconds, stream.time_base);
    return m_readUpTo < av_sat_sub64(av_sat_add64(StartTimestamp(stream), stream.duration), slack);
}

void StreamDecoder::Feed()
{
    m_draining = !m_packetPending && !ReadPacket();
    const int result = avcodec_send_packet(m_codec.get(), m_draining ? nullptr : m_packet.get());
    m_packetPending = !m_draining && result == AVERROR(EAGAIN);
    m_hadErrors |= result < 0 && result != AVERROR(EAGAIN) && result != AVERROR_EOF;
}

bool StreamDecoder::Seek(std::int64_t timestamp)
{
    const auto seek = [this](std::int64_t to, int flags) {
        return av_seek_frame(m_input.get(), m_stream->index, to, flags) >= 0;
    };
    m_moved = true;
    const bool found =
        seek(timestamp, AVSEEK_FLAG_BACKWARD) || seek(timestamp, AVSEEK_FLAG_ANY) || seek(0, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(m_codec.get());
    m_packetPending = false;
    m_draining = false;
    m_brokeOff = false;
    m_readData = false;
    m_readUpTo = AV_NOPTS_VALUE;
    m_leadingPacketsToDrop = m_codec->codec_type == AVMEDIA_TYPE_VIDEO ? kMostLeadingPacketsDropped : 0;
    return found;
}

} // namespace u7video::av
