#include "convert/U7VideoTranscodeImpl.h"

#include "convert/EncoderSetup.h"
#include "foundation/ffmpeg/Compat.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace av = u7video::av;

namespace {

/// The demuxer's own name where a muxer answers to it ("mov" for the MP4 family), else the source's suffix.
QString ExtensionFor(const AVInputFormat& demuxer, const QString& source)
{
    const QString name = QString(demuxer.name).section(',', 0, 0);
    return av_guess_format(nullptr, qUtf8Printable('.' + name), nullptr) ? name : QFileInfo(source).suffix();
}

/// Enough for a picture of any content at a key frame every few frames.
constexpr double kLeastBitsPerPixel = 0.1;
constexpr double kUsualFrameRate = 30;

/// The source's own, or none (the encoder's own quality) where it states none. Where key frames are put closer
/// together than the source has them, at least the rate that holds the picture: a source with a key frame in minutes
/// spends few bits, and at its rate the added key frames would leave the copy in blocks and smudged colours.
std::int64_t BitRateOf(const AVStream& source, const AVCodecContext& encoder, bool closerKeyFrames)
{
    const std::int64_t own = source.codecpar->bit_rate;
    if (!closerKeyFrames || own <= 0)
        return own;
    const double rate = av::IsPositive(source.r_frame_rate) ? av_q2d(source.r_frame_rate) : kUsualFrameRate;
    const double least = static_cast<double>(encoder.width) * encoder.height * rate * kLeastBitsPerPixel;
    return std::max<std::int64_t>(own, std::llround(least));
}

template <typename Sample>
void MirrorPlanes(AVFrame& frame)
{
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane > 0 ? 1 : 0;
        for (std::ptrdiff_t y = 0; y < AV_CEIL_RSHIFT(frame.height, shift); ++y) {
            auto* row = reinterpret_cast<Sample*>(frame.data[plane] + y * frame.linesize[plane]);
            std::reverse(row, row + AV_CEIL_RSHIFT(frame.width, shift));
        }
    }
}

/// For planar 4:2:0 of any depth.
void MirrorFrameHorizontal(AVFrame& frame)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    if (format && format->comp[0].depth > 8)
        MirrorPlanes<std::uint16_t>(frame);
    else
        MirrorPlanes<std::uint8_t>(frame);
}

/// The copy keeps the depth of its source's samples where the encoder can, in 4:2:0: a deeper picture squeezed
/// into 8 bits would be drawn up to a level or two away from its source.
AVPixelFormat CopyFormatOf(AVPixelFormat source, const AVCodec& encoder)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(source);
    const int depth = format ? format->comp[0].depth : 8;
    AVPixelFormat wanted = AV_PIX_FMT_YUV420P;
    if (depth > 10)
        wanted = AV_PIX_FMT_YUV420P12LE;
    else if (depth > 8)
        wanted = AV_PIX_FMT_YUV420P10LE;
    for (const AVPixelFormat* offered = encoder.pix_fmts; offered && *offered != AV_PIX_FMT_NONE; ++offered) {
        if (*offered == wanted)
            return wanted;
    }
    return encoder.pix_fmts ? AV_PIX_FMT_YUV420P : wanted;
}

} // namespace

bool U7VideoTranscodeImpl::Initialize(const U7VideoTranscode& job)
{
    m_job = &job;
    m_source =
        av::StreamDecoder::Open(job.sourcePath, AVMEDIA_TYPE_VIDEO,
                                {[this](const AVStream& stream) { return GetDecoder(stream.codecpar->codec_id); },
                                 [this](AVCodecContext& codec, AVStream& stream) { return DoInit(codec, stream); }});
    if (!m_source)
        return false;
    m_outputPath = job.destinationPath + '.' + ExtensionFor(*m_source.Input()->iformat, job.sourcePath);
    m_output = av::FormatOutput::Create(m_outputPath);
    const AVCodec* encoder = GetEncoder(m_source.Stream()->codecpar->codec_id);
    if (!m_output || !encoder)
        return false;
    m_encoder.reset(avcodec_alloc_context3(encoder));
    return m_encoder && (UsesHardwareFrames() || StartEncode());
}

void U7VideoTranscodeImpl::DescribeOutput()
{
    const AVCodecContext& decoder = *m_source.Codec();
    const AVStream& stream = *m_source.Stream();
    CopyPictureDescription(decoder, *m_encoder);
    m_encoder->bit_rate = BitRateOf(stream, *m_encoder, m_job->keyFrameInterval > 0);
    m_encoder->framerate = stream.r_frame_rate;
    if (m_job->keyFrameInterval > 0)
        m_encoder->gop_size = m_job->keyFrameInterval;
    if (UsesHardwareFrames()) {
        m_encoder->pix_fmt = decoder.pix_fmt;
        m_encoder->hw_frames_ctx = decoder.hw_frames_ctx ? av_buffer_ref(decoder.hw_frames_ctx) : nullptr;
        m_encoder->time_base = av_inv_q(stream.r_frame_rate);
        return;
    }
    m_encoder->pix_fmt = CopyFormatOf(decoder.pix_fmt, *m_encoder->codec);
    // Full-range samples squeezed into the studio range lose a level here and there, which the monitor then shows.
    const bool fullRange =
        decoder.color_range == AVCOL_RANGE_JPEG || av::WithoutRange(decoder.pix_fmt) != decoder.pix_fmt;
    m_encoder->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (m_encoder->colorspace == AVCOL_SPC_RGB)
        m_encoder->colorspace = AVCOL_SPC_UNSPECIFIED;
    m_encoder->time_base = stream.time_base;
    av_opt_set(m_encoder.get(), "preset", "medium", AV_OPT_SEARCH_CHILDREN);
    av_opt_set(m_encoder.get(), "tune", "zerolatency", AV_OPT_SEARCH_CHILDREN);
}

bool U7VideoTranscodeImpl::StartEncode()
{
    DescribeOutput();
    if (!m_output.OpenEncoder(*m_encoder))
        return false;
    m_outputStream = m_output.AddStream(*m_encoder);
    return av::CopyStreamSideData(m_outputStream, m_source.Stream()) && m_output.WriteHeader();
}

bool U7VideoTranscodeImpl::Transcode()
{
    for (const av::FramePtr frame = av::MakeFrame(); m_source.Receive(frame.get());) {
        if ((m_job->isCancelled && m_job->isCancelled()) || m_source.HadErrors() || !ProcessFrame(*frame))
            return false;
    }
    return !m_source.HadErrors() && m_outputStream && m_output.Encode(*m_encoder, nullptr, *m_outputStream) &&
           m_output.Finish();
}

bool U7VideoTranscodeImpl::ProcessFrame(AVFrame& decoded)
{
    if (!m_outputStream && !StartEncode())
        return false;
    QueueTimestamp(decoded);
    if (DropsNextFrame())
        return true;

    AVFrame* frame = UsesHardwareFrames() ? &decoded : ScaleToEncoderFrame(decoded);
    if (!frame)
        return false;
    frame->pts = m_timestamps.front();
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    m_timestamps.pop();
    return m_output.Encode(*m_encoder, frame, *m_outputStream);
}

AVFrame* U7VideoTranscodeImpl::ScaleToEncoderFrame(const AVFrame& decoded)
{
    if (!m_converted) {
        m_converted = av::MakeVideoFrame(m_encoder->pix_fmt, m_encoder->width, m_encoder->height);
        if (m_converted)
            m_converted->color_range = m_encoder->color_range;
    }
    if (!m_converted || av_frame_make_writable(m_converted.get()) < 0 || !m_scaler.Convert(decoded, *m_converted))
        return nullptr;
    if (m_job->mirror)
        MirrorFrameHorizontal(*m_converted);
    return m_converted.get();
}

void U7VideoTranscodeImpl::QueueTimestamp(const AVFrame& decoded)
{
    const auto inEncoderUnits = [this](std::int64_t value) {
        return av_rescale_q(value, m_source.Stream()->time_base, m_encoder->time_base);
    };
    const bool first = m_lastTimestamp == AV_NOPTS_VALUE;
    if (decoded.best_effort_timestamp == AV_NOPTS_VALUE) {
        m_lastTimestamp = first ? 0 : m_lastTimestamp + inEncoderUnits(m_source.FramePeriod());
    } else {
        if (first && !m_source.StatesPresentationTimes())
            m_decoderDelay = decoded.best_effort_timestamp;
        m_lastTimestamp = std::max(inEncoderUnits(decoded.best_effort_timestamp - m_decoderDelay), m_lastTimestamp + 1);
    }
    m_timestamps.push(m_lastTimestamp);
}

bool U7VideoTranscodeImpl::DropsNextFrame()
{
    return m_job->dropFrames && std::uniform_int_distribution(1, 100)(m_random) <= m_job->dropPercent;
}
