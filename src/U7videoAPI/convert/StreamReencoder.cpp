/*
 * Carries one input stream into the output, either by copying its packets or through decoder,
 * filter graph and encoder. Open picks the path, and the presence of a decoder tells Write and
 * Flush which one it was. On the coded path Decode pulls frames and hands each to FilterAndEncode,
 * which passes the filtered ones to Encode for new timestamps. Open has to succeed before Write,
 * and Flush comes once after the last packet.
 */
#include "convert/StreamReencoder.h"

#include "convert/EncoderSetup.h"
#include "foundation/ffmpeg/Compat.h"
#include "foundation/ffmpeg/StreamDecoder.h"

namespace av = u7video::av;

namespace {

// Both codes end a pull loop normally: the stage wants more input, or it has been drained.
bool NeedsMoreOrEnded(int result)
{
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
}

} // namespace

bool FailWith(const QString& message)
{
    av_log(nullptr, AV_LOG_ERROR, "%s\n", qUtf8Printable(message));
    return false;
}

StreamReencoder::StreamReencoder(const av::FormatInput& input, AVStream& stream, av::FormatOutput& output)
    : m_input(input), m_inputStream(stream), m_output(output)
{
}

bool StreamReencoder::Open(const VideoTuning& tuneVideo)
{
    const AVMediaType type = m_inputStream.codecpar->codec_type;
    const bool isCover = m_inputStream.disposition & AV_DISPOSITION_ATTACHED_PIC;
    // Subtitles, data and cover pictures go through as packets.
    const bool reencoded = type == AVMEDIA_TYPE_AUDIO || (type == AVMEDIA_TYPE_VIDEO && !isCover);
    if (!(reencoded ? OpenCodecs(tuneVideo) && OpenFilters() : OpenCopy()))
        return false;
    m_outputStream->disposition = m_inputStream.disposition;
    return av::CopyStreamSideData(m_outputStream, &m_inputStream);
}

bool StreamReencoder::OpenCopy()
{
    m_outputStream = avformat_new_stream(m_output.get(), nullptr);
    if (!m_outputStream)
        return FailWith("Failed allocating output stream");
    AVCodecParameters* parameters = m_outputStream->codecpar;
    if (avcodec_parameters_copy(parameters, m_inputStream.codecpar) < 0)
        return FailWith(QString("Copying parameters for stream #%1 failed").arg(m_inputStream.index));
    // A tag means something only in the container it came from.
    if (av_codec_get_id(m_output->oformat->codec_tag, parameters->codec_tag) != parameters->codec_id)
        parameters->codec_tag = 0;
    m_outputStream->time_base = m_inputStream.time_base;
    return true;
}

bool StreamReencoder::OpenCodecs(const VideoTuning& tuneVideo)
{
    const int index = m_inputStream.index;
    m_decoder = av::OpenDecoder(m_inputStream);
    if (!m_decoder)
        return FailWith(QString("Failed to open decoder for stream #%1").arg(index));
    const AVCodec* codec = avcodec_find_encoder(m_decoder->codec_id);
    if (!codec)
        return FailWith("Necessary encoder not found");
    m_encoder.reset(avcodec_alloc_context3(codec));
    if (!m_encoder)
        return FailWith("Failed to allocate the encoder context");

    if (m_decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Must precede MatchVideoEncoder, which derives the encoder's time base from this rate.
        m_decoder->framerate = av_guess_frame_rate(m_input.get(), &m_inputStream, nullptr);
        MatchVideoEncoder(*m_decoder, *m_encoder);
        // Runs after the matching so that it can override those values, and before the encoder is
        // opened with them.
        tuneVideo(*m_encoder, m_input, m_inputStream);
    } else {
        MatchAudioEncoder(*m_decoder, *m_encoder);
    }
    if (!m_output.OpenEncoder(*m_encoder))
        return FailWith(QString("Cannot open %1 encoder for stream #%2").arg(codec->name).arg(index));
    m_outputStream = m_output.AddStream(*m_encoder);
    return m_outputStream || FailWith(QString("Failed to copy encoder parameters to output stream #%1").arg(index));
}

bool StreamReencoder::OpenFilters()
{
    const AVCodecContext& from = *m_decoder;
    const AVCodecContext& to = *m_encoder;
    if (from.codec_type == AVMEDIA_TYPE_VIDEO) {
        // Scaling does nothing until a stream changes its size midway.
        const QString filters = QString("scale=%1:%2,format=%3").arg(to.width).arg(to.height).arg(to.pix_fmt);
        m_filters = av::FilterGraph::ForVideo(from.width, from.height, from.pix_fmt, from.pkt_timebase,
                                              from.sample_aspect_ratio, filters.toStdString());
        return m_filters || FailWith("Cannot create buffer source");
    }
    m_filters = av::FilterGraph::ForAudio(from.sample_rate, from.sample_fmt, from.ch_layout, from.pkt_timebase,
                                          av::AudioFormatFilter(to.sample_rate, to.sample_fmt, to.ch_layout));
    if (!m_filters)
        return FailWith("Cannot create audio buffer source");
    // Such an encoder takes frames of one fixed size, typically 1024 samples for AAC, so the graph
    // has to regroup the decoder's frames. The size is known only once the encoder is open, hence
    // filters are opened after codecs.
    if (to.frame_size > 0 && !(to.codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE))
        m_filters.SetFrameSize(to.frame_size);
    return true;
}

bool StreamReencoder::Write(AVPacket& packet)
{
    return m_decoder ? Decode(&packet) : m_output.WritePacket(packet, m_inputStream.time_base, *m_outputStream);
}

// Drains in the order of the data: what the decoder still held goes through the filters, and what
// those held reaches the encoder before it is drained itself.
bool StreamReencoder::Flush()
{
    if (!m_decoder)
        return true;
    av_log(nullptr, AV_LOG_INFO, "Flushing stream %d decoder\n", m_inputStream.index);
    if (!Decode(nullptr))
        return FailWith("Flushing decoding failed");
    if (!FilterAndEncode(nullptr))
        return FailWith("Flushing filter failed");
    return m_output.Encode(*m_encoder, nullptr, *m_outputStream) || FailWith("Flushing encoder failed");
}

bool StreamReencoder::Decode(const AVPacket* packet)
{
    // A null packet starts draining. One packet may yield no frame or several, so frames are
    // received until the decoder asks for more.
    int result = avcodec_send_packet(m_decoder.get(), packet);
    while (result >= 0 && (result = avcodec_receive_frame(m_decoder.get(), m_decoded.get())) >= 0) {
        // FFmpeg's best estimate can stand in where the frame carries no pts of its own.
        m_decoded->pts = m_decoded->best_effort_timestamp;
        if (!FilterAndEncode(m_decoded.get()))
            return false;
    }
    return NeedsMoreOrEnded(result) || FailWith("Decoding failed");
}

bool StreamReencoder::FilterAndEncode(AVFrame* frame)
{
    // A null frame tells the graph that no more input comes, which releases what it still holds.
    if (!m_filters.Push(frame))
        return FailWith("Error while feeding the filtergraph");
    int result = 0;
    while ((result = m_filters.Pull(m_filtered.get())) >= 0) {
        if (!Encode(*m_filtered))
            return false;
    }
    return NeedsMoreOrEnded(result);
}

// With a graph time base of 1/90000 and an encoder time base of 1001/30000, a video pts of 3003
// becomes tick 1. A following picture at 4000 also rounds to 1 and is dropped, with true returned
// since that is no failure.
bool StreamReencoder::Encode(AVFrame& frame)
{
    // One unit of the encoder's time base is one picture, or one sample.
    const bool isVideo = m_encoder->codec_type == AVMEDIA_TYPE_VIDEO;
    const bool first = m_lastTimestamp == AV_NOPTS_VALUE;
    if (frame.pts != AV_NOPTS_VALUE)
        frame.pts = av_rescale_q(frame.pts, m_filters.OutputTimeBase(), m_encoder->time_base);
    else
        frame.pts = first ? 0 : m_lastTimestamp + (isVideo ? 1 : frame.nb_samples);
    // At a variable rate two pictures can fall on one tick, which no muxer takes.
    if (isVideo && !first && frame.pts <= m_lastTimestamp)
        return true;
    // Not reached for dropped pictures, so the next one is compared with the last that went to the
    // encoder.
    m_lastTimestamp = frame.pts;
    frame.pict_type = AV_PICTURE_TYPE_NONE;
    return m_output.Encode(*m_encoder, &frame, *m_outputStream);
}
