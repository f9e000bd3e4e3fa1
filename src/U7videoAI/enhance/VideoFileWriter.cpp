/*
 * Encodes BGR pictures into an MP4 file, one at a time. Opening builds the whole chain of file,
 * encoder, stream and frames in a local object and keeps it only when every step succeeded, so a
 * non-null `m_output` is what being open means. Each picture is converted into one reused YUV
 * frame, numbered and encoded. `Finish` must end the run, since it fetches the pictures the
 * encoder still holds; `Release` drops them.
 */
#include "enhance/VideoFileWriter.h"

#include "foundation/ffmpeg/FormatOutput.h"
#include "foundation/ffmpeg/Scaler.h"

namespace av = u7video::av;

namespace {

constexpr int kFrameRateDenominator = 1001000;
/// The quantiser of an encoder that has no constant-quality mode of its own: near the best it gives.
constexpr int kFixedQuantiser = 2;

} // namespace

struct VideoFileWriter::Output {
    av::FormatOutput file;
    av::CodecContextPtr encoder;
    AVStream* stream = nullptr;
    av::FramePtr picture;
    // Only a header: each `Write` points it at the caller's pixels.
    av::FramePtr source = av::MakeFrame();
    av::Scaler scaler;
    // The next picture's time stamp, counted in ticks of the encoder's time base.
    std::int64_t next = 0;
};

VideoFileWriter::VideoFileWriter() = default;

VideoFileWriter::~VideoFileWriter() = default;

bool VideoFileWriter::Open(const QString& path, const char* encoderName, const char* codecName, double fps,
                           cv::Size size)
{
    Release();
    // 4:2:0 chroma has half the width and height, hence the even sizes. `!(fps > 0)` also refuses
    // NaN, which `fps <= 0` would let through.
    if (size.width < 2 || size.height < 2 || size.width % 2 != 0 || size.height % 2 != 0 || !(fps > 0))
        return false;
    const AVCodec* codec = encoderName ? avcodec_find_encoder_by_name(encoderName) : nullptr;
    if (!codec && codecName) {
        const AVCodecDescriptor* described = avcodec_descriptor_get_by_name(codecName);
        codec = described ? avcodec_find_encoder(described->id) : nullptr;
    }
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        return false;

    auto output = std::make_unique<Output>();
    output->file = av::FormatOutput::Create(path, "mp4");
    output->encoder.reset(avcodec_alloc_context3(codec));
    if (!output->file || !output->encoder)
        return false;
    AVCodecContext& encoder = *output->encoder;
    encoder.width = size.width;
    encoder.height = size.height;
    encoder.pix_fmt = AV_PIX_FMT_YUV420P;
    encoder.framerate = av_d2q(fps, kFrameRateDenominator);
    // One tick lasts one picture: 25 fps gives a time base of 1/25, so the stamps are simply 0, 1,
    // 2.
    encoder.time_base = av_inv_q(encoder.framerate);
    encoder.colorspace = av::UntaggedMatrix(size.height) == ColorMatrix::Bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    encoder.color_range = AVCOL_RANGE_MPEG;
    encoder.thread_count = 0;
    AVDictionary* options = nullptr;
    // The picture is an intermediate that is encoded again when it is used: keep it close to the source.
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "crf", "16", 0);
    // Other codecs get a fixed quantiser instead, given in FFmpeg's lambda units, hence the
    // factor.
    if (codec->id != AV_CODEC_ID_H264) {
        encoder.flags |= AV_CODEC_FLAG_QSCALE;
        encoder.global_quality = FF_QP2LAMBDA * kFixedQuantiser;
    }
    const bool opened = output->file.OpenEncoder(encoder, &options);
    // Freed before the result is looked at, because entries the encoder did not take can remain in
    // the dictionary either way.
    av_dict_free(&options);
    if (!opened)
        return false;
    output->stream = output->file.AddStream(encoder);
    output->picture = av::MakeVideoFrame(encoder.pix_fmt, size.width, size.height);
    if (!output->stream || !output->picture || !output->file.WriteHeader())
        return false;
    output->picture->colorspace = encoder.colorspace;
    output->picture->color_range = encoder.color_range;
    m_output = std::move(output);
    return true;
}

bool VideoFileWriter::IsOpen() const
{
    return m_output != nullptr;
}

bool VideoFileWriter::Write(const cv::Mat& bgr)
{
    if (!m_output || bgr.type() != CV_8UC3 || bgr.cols != m_output->encoder->width ||
        bgr.rows != m_output->encoder->height)
        return false;
    AVFrame& source = *m_output->source;
    source.format = AV_PIX_FMT_BGR24;
    source.width = bgr.cols;
    source.height = bgr.rows;
    // Borrowed for this call: no buffer reference is attached, so FFmpeg will not free the pixels.
    // The line size comes from `step`, so a view into a wider picture is read correctly too.
    source.data[0] = bgr.data;
    source.linesize[0] = int(bgr.step);
    AVFrame& picture = *m_output->picture;
    // The encoder may still hold the last picture's buffers.
    if (av_frame_make_writable(&picture) < 0 || !m_output->scaler.Convert(source, picture))
        return false;
    // Counted up only after the conversion succeeded, so a picture refused before this leaves no
    // gap in time.
    picture.pts = m_output->next++;
    return m_output->file.Encode(*m_output->encoder, &picture, *m_output->stream);
}

bool VideoFileWriter::Finish()
{
    if (!m_output)
        return false;
    // A null frame tells the encoder that no more will come and makes it give up the pictures it
    // held back. This has to precede closing the file, which happens even when draining fails.
    const bool drained = m_output->file.Encode(*m_output->encoder, nullptr, *m_output->stream);
    const bool closed = m_output->file.Finish();
    m_output.reset();
    return drained && closed;
}

void VideoFileWriter::Release()
{
    m_output.reset();
}
