/*
 * Encodes frames and writes their packets, interleaved, into a container file. Encoders are opened
 * and their streams added first, then the header is written, frames are encoded and the file is
 * finished. Packets of all encoders pass through one reused packet and are rescaled to their
 * stream's time base on the way out.
 */
#include "foundation/ffmpeg/FormatOutput.h"

#include <algorithm>

namespace u7video::av {

void FormatOutput::Closer::operator()(AVFormatContext* context) const
{
    // The I/O context is reached through the format context, so it is closed first. After `Finish`
    // it is already null and closing does nothing.
    if (!(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

FormatOutput FormatOutput::Create(const QString& path, const char* formatName)
{
    FormatOutput output;
    AVFormatContext* context = nullptr;
    avformat_alloc_output_context2(&context, nullptr, formatName, ToUrl(path).constData());
    output.m_context.reset(context);
    output.m_packet = MakePacket();
    return output;
}

bool FormatOutput::OpenEncoder(AVCodecContext& encoder, AVDictionary** options) const
{
    // This must be set before the encoder opens, as that is when it decides whether its headers go
    // into extradata or into the packets.
    if (m_context->oformat->flags & AVFMT_GLOBALHEADER)
        encoder.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(&encoder, nullptr, options) >= 0;
}

AVStream* FormatOutput::AddStream(const AVCodecContext& encoder)
{
    AVStream* stream = avformat_new_stream(get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, &encoder) < 0)
        return nullptr;
    // This is only a wish: writing the header may replace it with a time base that the container
    // prefers.
    stream->time_base = encoder.time_base;
    if (encoder.codec_type == AVMEDIA_TYPE_VIDEO) {
        stream->sample_aspect_ratio = encoder.sample_aspect_ratio;
        if (IsPositive(encoder.framerate))
            stream->avg_frame_rate = stream->r_frame_rate = encoder.framerate;
    }
    return stream;
}

bool FormatOutput::OpenFile()
{
    return m_context->pb || (m_context->oformat->flags & AVFMT_NOFILE) ||
           avio_open(&m_context->pb, m_context->url, AVIO_FLAG_WRITE) >= 0;
}

bool FormatOutput::WriteHeader(AVDictionary** options)
{
    return OpenFile() && avformat_write_header(get(), options) >= 0;
}

bool FormatOutput::Encode(AVCodecContext& encoder, const AVFrame* frame, const AVStream& stream)
{
    int result = avcodec_send_frame(&encoder, frame);
    // The encoder takes no more input until its packets are fetched, so they are written and the
    // same frame is sent again.
    if (result == AVERROR(EAGAIN)) {
        if (!WriteReadyPackets(encoder, stream))
            return false;
        result = avcodec_send_frame(&encoder, frame);
    }
    // A null frame starts the flush. A second one meets AVERROR_EOF, which counts as success; for
    // a real frame it is a failure.
    const bool drainedBefore = !frame && result == AVERROR_EOF;
    return (result >= 0 || drainedBefore) && WriteReadyPackets(encoder, stream);
}

bool FormatOutput::WriteReadyPackets(AVCodecContext& encoder, const AVStream& stream)
{
    int result = 0;
    while ((result = avcodec_receive_packet(&encoder, m_packet.get())) >= 0) {
        // The duration is set in the encoder's time base, as `WritePacket` rescales it with the
        // timestamps: 25 frames a second in 1/1000 gives 40.
        if (m_packet->duration == 0 && encoder.codec_type == AVMEDIA_TYPE_VIDEO && IsPositive(encoder.framerate))
            m_packet->duration = av_rescale_q(1, av_inv_q(encoder.framerate), encoder.time_base);
        if (!WritePacket(*m_packet, encoder.time_base, stream))
            return false;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

bool FormatOutput::WritePacket(AVPacket& packet, AVRational timeBase, const AVStream& stream)
{
    packet.stream_index = stream.index;
    // Timestamp 3 in 1/25 becomes 1536 in 1/12800.
    av_packet_rescale_ts(&packet, timeBase, stream.time_base);
    // The muxer takes over the packet's reference and leaves it blank, ready for the next one.
    return av_interleaved_write_frame(get(), &packet) >= 0;
}

bool FormatOutput::Finish()
{
    const bool written = av_write_trailer(get()) >= 0;
    if (m_context->oformat->flags & AVFMT_NOFILE)
        return written;
    // Bytes still buffered must be written before the error is read, or a full disk could go
    // unnoticed.
    avio_flush(m_context->pb);
    const bool flushed = m_context->pb->error >= 0;
    // Closing stands first in the condition so that it happens even when an earlier step failed.
    return avio_closep(&m_context->pb) >= 0 && written && flushed;
}

} // namespace u7video::av
