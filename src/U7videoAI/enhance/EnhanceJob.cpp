/*
 * Carries out enhancement from source file to output file, for a video or a still, and reads a
 * video's first frame as an image. In a video each frame is decoded upright, enhanced and handed
 * to the encoder before the next is decoded. A still goes through the same picture functions once
 * and is saved under a temporary name. Levels below 2 only sharpen; from 2 up the network has to
 * load or the job fails. Failure is a false return, and the detail text is set only for an
 * exception or an empty network result.
 */
#include "enhance/EnhanceJob.h"

#include "PlatformOpen.h"

#include "PartialFile.h"
#include "aimodels/FfmpegPipeEncoder.h"
#include "aimodels/U7ModelStore.h"
#include "enhance/EnhanceFrames.h"
#include "enhance/U7RealESRGANBridge.h"
#include "enhance/VideoFileWriter.h"
#include "foundation/ffmpeg/Compat.h"
#include "foundation/ffmpeg/Scaler.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <QFileInfo>
#include <QImageReader>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <thread>

namespace av = u7video::av;

namespace {

constexpr double kUsualFrameRate = 25;

// A null flag means that the job cannot be cancelled.
bool Cancelled(const U7EnhanceRequest& request)
{
    return request.cancel && *request.cancel;
}

void SetDetail(QString* detail, const QString& text)
{
    if (detail)
        *detail = text;
}

/// The turn that shows the stream's frames upright, as the display matrix asks.
int UprightTurn(const AVStream& stream)
{
    // The remainder of a negative number is negative in C++, hence the added 360: a rotation of 90
    // becomes -90 and then 270.
    const int turn = ((-av::StreamRotation(stream)) % 360 + 360) % 360;
    // Rounds to the nearest quarter turn, the only turns that TurnUpright knows: 89 gives 90, and
    // 350 gives 4 quarters, which wrap to 0.
    return (turn + 45) / 90 % 4 * 90;
}

// A turn of 0 hands back the same pixels, not a copy, so the result may still depend on the
// frame's buffer.
cv::Mat TurnUpright(const cv::Mat& frame, int turn)
{
    if (turn == 0)
        return frame;
    cv::Mat turned;
    cv::rotate(frame, turned,
               turn == 90    ? cv::ROTATE_90_CLOCKWISE
               : turn == 180 ? cv::ROTATE_180
                             : cv::ROTATE_90_COUNTERCLOCKWISE);
    return turned;
}

/// The decoded frames of a video's best stream as upright 8-bit BGR pictures, one after another.
class VideoFrames {
public:
    // When the decoder does not open, the size stays empty and the object tests false; callers
    // test it before they rely on the size or rate.
    explicit VideoFrames(const QString& path) : m_decoder(av::StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO))
    {
        if (!m_decoder)
            return;
        const AVStream& stream = *m_decoder.Stream();
        m_turn = UprightTurn(stream);
        const AVRational rate = av::IsPositive(stream.avg_frame_rate) ? stream.avg_frame_rate : stream.r_frame_rate;
        // A rate of 1 or less is taken as unusable and replaced by the usual one.
        m_fps = av::IsPositive(rate) && av_q2d(rate) > 1 ? av_q2d(rate) : kUsualFrameRate;
        const int width = m_decoder.Codec()->width;
        const int height = m_decoder.Codec()->height;
        // A quarter turn swaps the sides: 1920x1080 turned by 90 is announced as 1080x1920,
        // matching what Next returns.
        m_size = m_turn % 180 == 0 ? cv::Size(width, height) : cv::Size(height, width);
        const std::int64_t stated = stream.nb_frames;
        // Used when the container states no count: 10000 ms at 25 frames a second gives 250. The
        // floor of 1 below matters because PictureProgress divides by the count.
        const auto estimated = std::int64_t(std::llround(double(m_decoder.DurationMs()) * m_fps / 1000));
        m_frameCount = std::max<std::int64_t>(1, stated > 0 ? stated : estimated);
    }

    explicit operator bool() const { return bool(m_decoder) && m_size.width > 0 && m_size.height > 0; }
    double Fps() const { return m_fps; }
    cv::Size Size() const { return m_size; }
    std::int64_t FrameCount() const { return m_frameCount; }

    /// False after the last frame.
    bool Next(cv::Mat& frame)
    {
        while (m_decoder.Receive(m_decoded.get())) {
            const int width = m_decoded->width;
            const int height = m_decoded->height;
            // The BGR buffer is reused from frame to frame and made anew only when the decoded
            // size changes, which may happen within a stream.
            if (!m_bgr || m_bgr->width != width || m_bgr->height != height)
                m_bgr = av::MakeVideoFrame(AV_PIX_FMT_BGR24, width, height);
            // A frame that cannot be converted is passed over and the next one is tried, so it
            // does not end the video.
            if (!m_bgr || av_frame_make_writable(m_bgr.get()) < 0 || !m_scaler.Convert(*m_decoded, *m_bgr))
                continue;
            const cv::Mat wrapped(height, width, CV_8UC3, m_bgr->data[0], std::size_t(m_bgr->linesize[0]));
            // The wrapped picture only borrows the buffer that the next call overwrites; the clone
            // gives the caller pixels that last.
            frame = TurnUpright(wrapped, m_turn).clone();
            return true;
        }
        return false;
    }

private:
    av::StreamDecoder m_decoder;
    av::FramePtr m_decoded = av::MakeFrame();
    av::FramePtr m_bgr;
    av::Scaler m_scaler;
    int m_turn = 0;
    double m_fps = kUsualFrameRate;
    cv::Size m_size;
    std::int64_t m_frameCount = 1;
};

/// Reports the share of the picture done, never past its part of the bar, and each value once.
class PictureProgress {
public:
    // The request is kept by reference and must outlive this object.
    PictureProgress(const U7EnhanceRequest& request, std::int64_t frameCount)
        : m_request(request), m_frameCount(frameCount)
    {
    }

    void FrameDone()
    {
        ++m_done;
        // A container may state far fewer frames than it holds: the bar stops short of the next step's part.
        const int share = m_request.pictureShare;
        // Multiplying before dividing keeps the share in whole numbers: with a share of 90, frame
        // 30 of 100 gives 2700 / 100 = 27. Frame 150 of a stated 100 would give 135 and is held at
        // 90.
        const int percent = int(std::min<std::int64_t>(share, m_done * share / m_frameCount));
        if (percent != m_last && m_request.progress)
            m_request.progress(percent);
        m_last = percent;
    }

private:
    const U7EnhanceRequest& m_request;
    std::int64_t m_frameCount;
    std::int64_t m_done = 0;
    // Starts below any real percentage, so that a first value of 0 is reported too.
    int m_last = -1;
};

/// The encoders of the in-process writer, best first: H.264 by its usual encoder, MPEG-4 part 2, then whichever
/// H.264 encoder FFmpeg has.
struct FallbackEncoder {
    const char* encoderName;
    const char* codecName;
};
// Each entry sets one name and leaves the other null: the first two ask for a particular encoder,
// the last for a codec.
constexpr FallbackEncoder kFallbackEncoders[] = {{"libx264", nullptr}, {"mpeg4", nullptr}, {nullptr, "h264"}};

/// Opens the writer on the first of the fallback encoders that takes the picture.
bool OpenVideoWriterFallback(VideoFileWriter& writer, const QString& path, double fps, cv::Size size)
{
    for (const FallbackEncoder& encoder : kFallbackEncoders) {
        if (writer.Open(path, encoder.encoderName, encoder.codecName, fps, size))
            return true;
    }
    return false;
}

/// Where the frames of a video job go: the ffmpeg program when it starts, else the in-process writer.
class FrameSink {
public:
    bool Open(const QString& path, double fps, cv::Size size)
    {
        // The choice made here holds for the whole job: Push and Finish follow it, so Open has to
        // come first.
        m_piped = m_encoder.Open(path, fps, size.width, size.height);
        return m_piped || OpenVideoWriterFallback(m_writer, path, fps, size);
    }
    bool Push(const cv::Mat& frame, const std::atomic<bool>* cancel)
    {
        // Only the pipe is given the cancel flag; with the writer, a cancel is noticed by the
        // caller between frames.
        return m_piped ? m_encoder.PushFrame(frame.data, frame.cols, frame.rows, frame.step, cancel)
                       : m_writer.Write(frame);
    }
    bool Finish() { return m_piped ? m_encoder.Finish() : m_writer.Finish(); }
    // Ends both outputs whichever was chosen, so it does not depend on how far Open got.
    void Abort()
    {
        m_encoder.Abort();
        m_writer.Release();
    }

private:
    FfmpegPipeEncoder m_encoder;
    VideoFileWriter m_writer;
    bool m_piped = false;
};

/// The network, tried on CUDA first; null when its file is missing or will not load.
std::unique_ptr<U7RealESRGANBridge> LoadEsrgan()
{
    const QString path = U7EnhanceModelStore::ResolvedModelPath();
    if (path.isEmpty())
        return nullptr;
    auto model = std::make_unique<U7RealESRGANBridge>();
    if (model->initialize(path.toStdString(), true) != U7RealESRGANBridge::Ready) {
        // The second attempt starts from a new object, so nothing left by the failed CUDA attempt
        // is carried into it.
        model = std::make_unique<U7RealESRGANBridge>();
        if (model->initialize(path.toStdString(), false) != U7RealESRGANBridge::Ready)
            return nullptr;
    }
    return model;
}

} // namespace

// The model is loaded and the source opened before the sink, so a failure of either leaves the
// output path unopened. The model also has to come first because the size of its input depends on
// whether it uses CUDA.
bool enhance::EnhanceVideo(const U7EnhanceRequest& request, QString* detail)
{
    const bool ultra = request.level >= 2;
    const std::unique_ptr<U7RealESRGANBridge> model = ultra ? LoadEsrgan() : nullptr;
    if (ultra && !model)
        return false;
    VideoFrames frames(request.source);
    if (!frames)
        return false;
    // The encoder takes whole chroma samples: an odd last column or row is left out.
    const cv::Size size = enhance::EvenSize(frames.Size());
    const cv::Size modelSize =
        enhance::ModelInputSize(size, model && model->UsesCuda(), int(std::thread::hardware_concurrency()));

    FrameSink sink;
    if (!sink.Open(request.output, frames.Fps(), size))
        return false;
    PictureProgress bar(request, frames.FrameCount());
    std::int64_t handed = 0;
    cv::Mat frame;
    bool broke = false;
    while (!broke && frames.Next(frame)) {
        if (Cancelled(request)) {
            broke = true;
            break;
        }
        cv::Mat out;
        // An inference or allocation error fails the job with its text; it must not reach the thread's end.
        try {
            // The sink was opened for one size, so each frame is brought to it, even if the stream
            // changes size midway.
            const cv::Mat base = enhance::FitBase(frame, size);
            if (ultra) {
                cv::Mat small;
                // Scaled from the fitted base, not from the raw frame, so that the network's
                // detail lines up with the pixels it is added to.
                cv::resize(base, small, modelSize, 0, 0, cv::INTER_AREA);
                const cv::Mat enhanced = model->enhance(small);
                if (!enhanced.empty())
                    out = enhance::TransferUltraDetail(base, small, enhanced, size);
                else
                    SetDetail(detail, QString::fromStdString(model->LastError()));
            } else {
                out = enhance::SharpenHdFrame(base);
            }
        } catch (const std::exception& error) {
            SetDetail(detail, QString::fromUtf8(error.what()));
            // An empty picture is the sign of failure for the check below, whichever step failed.
            out.release();
        }
        if (out.empty() || !sink.Push(out, request.cancel)) {
            broke = true;
            break;
        }
        ++handed;
        bar.FrameDone();
    }
    // The flag is asked once more because a cancel may arrive after the last frame was pushed.
    if (broke || Cancelled(request)) {
        sink.Abort();
        return false;
    }
    // Finish has to run before the size is read, as the file is complete only then. A source that
    // gave no frame fails through the count, even if the encoder wrote a file.
    return sink.Finish() && handed > 0 && QFileInfo(request.output).size() > 0;
}

bool enhance::EnhanceStill(const U7EnhanceRequest& request, QString* detail)
{
    const QString& outputFile = request.output;
    const auto source = platform::OpenForReading(request.source);
    // The reader only borrows the device, so the source has to stay alive until the picture is
    // read.
    QImageReader reader(source.get());
    // Applies the orientation stored in the file, so the pixels themselves are upright when saved.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // Deeper pictures than 8 bits a channel are not taken: the network and the sharpening work on bytes.
    switch (image.format()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied: return false;
    default: break;
    }
    const bool withAlpha = image.hasAlphaChannel();
    // Fixes the byte order and the 4 or 3 bytes a pixel that the wrapping below relies on.
    image = image.convertToFormat(withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);

    cv::Mat out;
    cv::Mat alpha;
    try {
        // Shares the image's memory and needs its line length, since QImage pads lines to 4 bytes:
        // 5 RGB pixels take 15 bytes in a line of 16.
        const cv::Mat wrapped(image.height(), image.width(), withAlpha ? CV_8UC4 : CV_8UC3, image.bits(),
                              std::size_t(image.bytesPerLine()));
        cv::Mat bgr;
        if (withAlpha) {
            cv::cvtColor(wrapped, bgr, cv::COLOR_RGBA2BGR);
            // Alpha is set aside here and put back at the end; only the colour is enhanced.
            cv::extractChannel(wrapped, alpha, 3);
        } else {
            cv::cvtColor(wrapped, bgr, cv::COLOR_RGB2BGR);
        }
        if (request.level < 2) {
            out = enhance::SharpenHdFrame(bgr);
        } else {
            const std::unique_ptr<U7RealESRGANBridge> model = LoadEsrgan();
            // Loading the network can take a while, so a cancel is looked for before the inference
            // starts.
            if (!model || Cancelled(request))
                return false;
            const cv::Size size = enhance::EvenSize(bgr.size());
            const cv::Size modelSize =
                enhance::ModelInputSize(size, model->UsesCuda(), int(std::thread::hardware_concurrency()));
            cv::Mat small;
            cv::resize(bgr, small, modelSize, 0, 0, cv::INTER_AREA);
            const cv::Mat enhanced = model->enhance(small);
            if (enhanced.empty()) {
                SetDetail(detail, QString::fromStdString(model->LastError()));
                return false;
            }
            // The picture goes in uncropped: with 801x600 the size is 800x600, and the function
            // drops the extra column itself.
            out = enhance::TransferUltraDetail(bgr, small, enhanced, size);
        }
        if (out.empty() || Cancelled(request))
            return false;
        if (withAlpha) {
            cv::Mat fitted;
            // The network path may have changed an odd side, and a channel can be inserted only at
            // the same size.
            cv::resize(alpha, fitted, out.size(), 0, 0, cv::INTER_AREA);
            cv::Mat rgba;
            cv::cvtColor(out, rgba, cv::COLOR_BGR2RGBA);
            cv::insertChannel(fitted, rgba, 3);
            out = rgba;
        } else {
            cv::cvtColor(out, out, cv::COLOR_BGR2RGB);
        }
    } catch (const std::exception& error) {
        SetDetail(detail, QString::fromUtf8(error.what()));
        return false;
    }

    // Borrows the pixels of `out`, which therefore has to live until the save is done.
    const QImage result(out.data, out.cols, out.rows, int(out.step),
                        withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Written under a temporary name: the cache name never holds a half-written picture.
    PartialFile file(outputFile);
    // The steps run in this order and stop at the first failure, so a cancel during the save still
    // prevents the commit. The format is passed explicitly, from the suffix of the final name, so
    // it does not depend on the temporary one.
    return result.save(file.Path(), QFileInfo(outputFile).suffix().toLatin1().constData()) && !Cancelled(request) &&
           file.Commit();
}

// Gives a null image when the video does not open or yields no frame.
QImage enhance::FirstVideoFrame(const QString& path)
{
    VideoFrames frames(path);
    cv::Mat frame;
    if (!frames || !frames.Next(frame))
        return {};
    // The image built on the frame only borrows its pixels, which are gone on return, hence the
    // copy.
    return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_BGR888).copy();
}
