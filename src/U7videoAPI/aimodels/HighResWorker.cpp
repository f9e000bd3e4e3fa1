#include "aimodels/HighResWorker.h"

#include "CheckerOrder.h"

#include "aimodels/EnhanceFrames.h"
#include "aimodels/FfmpegPipeEncoder.h"
#include "aimodels/U7ModelStore.h"
#include "aimodels/U7RealESRGANBridge.h"
#include "aimodels/VideoFileWriter.h"
#include "foundation/LiveClaim.h"
#include "foundation/PartialFile.h"
#include "foundation/ffmpeg/Compat.h"
#include "foundation/ffmpeg/Scaler.h"
#include "foundation/ffmpeg/StreamDecoder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <thread>

namespace av = u7video::av;

namespace {

constexpr qint64 kSmallestCachedImage = 32;
constexpr qint64 kSmallestCachedVideo = 1024;
constexpr double kUsualFrameRate = 25;
constexpr int kPictureShare = 90;
constexpr int kMuxedPercent = 92;
/// A video job writes its picture, then the picture with the source's sound, beside its result under these endings.
constexpr char kVideoTemporary[] = ".video.mp4";
constexpr char kMuxTemporary[] = ".mux.mp4";
constexpr char kResultPattern[] = "enhance_*";
/// A clean-up of the folder holds a job's claim for a moment only; a claim taken longer than this belongs to another
/// live job of the same result.
constexpr int kClaimTries = 20;
constexpr auto kClaimPause = std::chrono::milliseconds(10);

/// The turn that shows the stream's frames upright, as the display matrix asks.
int UprightTurn(const AVStream& stream)
{
    const int turn = ((-av::StreamRotation(stream)) % 360 + 360) % 360;
    return (turn + 45) / 90 % 4 * 90;
}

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
    explicit VideoFrames(const QString& path) : m_decoder(av::StreamDecoder::Open(path, AVMEDIA_TYPE_VIDEO))
    {
        if (!m_decoder)
            return;
        const AVStream& stream = *m_decoder.Stream();
        m_turn = UprightTurn(stream);
        const AVRational rate = av::IsPositive(stream.avg_frame_rate) ? stream.avg_frame_rate : stream.r_frame_rate;
        m_fps = av::IsPositive(rate) && av_q2d(rate) > 1 ? av_q2d(rate) : kUsualFrameRate;
        const int width = m_decoder.Codec()->width;
        const int height = m_decoder.Codec()->height;
        m_size = m_turn % 180 == 0 ? cv::Size(width, height) : cv::Size(height, width);
        const std::int64_t stated = stream.nb_frames;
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
            if (!m_bgr || m_bgr->width != width || m_bgr->height != height)
                m_bgr = av::MakeVideoFrame(AV_PIX_FMT_BGR24, width, height);
            if (!m_bgr || av_frame_make_writable(m_bgr.get()) < 0 || !m_scaler.Convert(*m_decoded, *m_bgr))
                continue;
            const cv::Mat wrapped(height, width, CV_8UC3, m_bgr->data[0], std::size_t(m_bgr->linesize[0]));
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
    PictureProgress(HighResWorker& worker, std::int64_t frameCount) : m_worker(worker), m_frameCount(frameCount) {}

    void FrameDone()
    {
        ++m_done;
        // A container may state far fewer frames than it holds: the bar stops short of the mux's part.
        const int percent = int(std::min<std::int64_t>(kPictureShare, m_done * kPictureShare / m_frameCount));
        if (percent != m_last)
            Q_EMIT m_worker.progress(percent);
        m_last = percent;
    }

private:
    HighResWorker& m_worker;
    std::int64_t m_frameCount;
    std::int64_t m_done = 0;
    int m_last = -1;
};

void RemoveIfThere(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

void RemoveTemporariesOf(const QString& result)
{
    RemoveIfThere(result + kVideoTemporary);
    RemoveIfThere(result + kMuxTemporary);
}

/// The claim of a video job on its result's name, held while it writes beside it. Null when another live job holds
/// it: that job writes the same result, and this one goes on as it would without claims.
std::unique_ptr<LiveClaim> ClaimJob(const QString& result, const std::atomic<bool>& cancel)
{
    for (int tries = 0; tries < kClaimTries && !cancel; ++tries) {
        auto claim = std::make_unique<LiveClaim>(result);
        if (claim->IsHeld())
            return claim;
        std::this_thread::sleep_for(kClaimPause);
    }
    return nullptr;
}

/// The encoders of the in-process writer, best first: H.264 by its usual encoder, MPEG-4 part 2, then whichever
/// H.264 encoder FFmpeg has.
struct FallbackEncoder {
    const char* encoderName;
    const char* codecName;
};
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
        m_piped = m_encoder.Open(path, fps, size.width, size.height);
        return m_piped || OpenVideoWriterFallback(m_writer, path, fps, size);
    }
    bool Push(const cv::Mat& frame, const std::atomic<bool>* cancel)
    {
        return m_piped ? m_encoder.PushFrame(frame.data, frame.cols, frame.rows, frame.step, cancel)
                       : m_writer.Write(frame);
    }
    bool Finish() { return m_piped ? m_encoder.Finish() : m_writer.Finish(); }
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

} // namespace

HighResWorker::HighResWorker(const QString& sourcePath, const QString& outputFolder, int level, QObject* parent)
    : QThread(parent), m_sourcePath(sourcePath), m_outputFolder(outputFolder), m_level(level)
{
}

HighResWorker::~HighResWorker()
{
    if (isRunning()) {
        cancel();
        wait();
    }
    platform::TakeOver(this);
}

void HighResWorker::cancel()
{
    m_cancel = true;
    requestInterruption();
}

bool HighResWorker::IsStillImagePath(const QString& path)
{
    static const QStringList kStill{"png", "jpg", "jpeg", "bmp", "webp", "tif", "tiff"};
    return kStill.contains(QFileInfo(path).suffix().toLower());
}

QImage HighResWorker::FirstPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (QImage picture = reader.read(); !picture.isNull())
        return picture;
    VideoFrames frames(path);
    cv::Mat frame;
    if (!frames || !frames.Next(frame))
        return {};
    return QImage(frame.data, frame.cols, frame.rows, int(frame.step), QImage::Format_BGR888).copy();
}

QString HighResWorker::CacheFilePath(const QString& source, const QString& folder, int level)
{
    const QFileInfo info(source);
    QString key = QDir::cleanPath(info.absoluteFilePath()) + '|' +
                  QString::number(info.lastModified().toMSecsSinceEpoch()) + '|' + QString::number(level);
    if (level >= 2)
        key += "|frame";
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()).left(16);
    QString extension = "mp4";
    if (IsStillImagePath(source)) {
        extension = info.suffix().toLower();
        if (extension == "jpeg")
            extension = "jpg";
    }
    return QDir(folder).filePath(QString("enhance_%1_%2.%3").arg(level).arg(hash, extension));
}

void HighResWorker::RemoveAbandonedTemporaries(const QString& folder)
{
    const QDir dir(folder);
    // A killed job left its claim behind with what it wrote, and a result whose claim can be taken has no job writing
    // it now. That also covers temporaries of a version before the claims, which left none.
    LiveClaim::RemoveAbandoned(dir, kResultPattern, RemoveTemporariesOf);
    const QStringList patterns{QString(kResultPattern) + kVideoTemporary, QString(kResultPattern) + kMuxTemporary};
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden, QDir::Name)) {
        const qsizetype ending = qstrlen(name.endsWith(kVideoTemporary) ? kVideoTemporary : kMuxTemporary);
        const QString result = dir.filePath(name.chopped(ending));
        if (const LiveClaim claim(result); claim.IsHeld())
            RemoveTemporariesOf(result);
    }
    // What an image job was writing.
    PartialFile::RemoveAbandoned(folder);
}

QString HighResWorker::FailureText() const
{
    // The runtime's or the image library's own reason is in English and speaks of the model's insides: it goes to
    // the log, and the user reads the level's words.
    if (!m_errorDetail.isEmpty())
        qWarning().noquote() << "Enhancement failed:" << m_errorDetail;
    return m_level < 2 ? tr("高清处理失败") : tr("超清模型不可用或处理失败");
}

void HighResWorker::run()
{
    RunJob();
    // The owner deletes the worker once it has been joined.
    platform::HandOver(this);
}

void HighResWorker::RunJob()
{
    QDir().mkpath(m_outputFolder);
    const QString cache = CacheFilePath(m_sourcePath, m_outputFolder, m_level);
    const bool still = IsStillImagePath(m_sourcePath);
    const QFileInfo cached(cache);
    if (cached.exists() && cached.size() > (still ? kSmallestCachedImage : kSmallestCachedVideo)) {
        Q_EMIT progress(100);
        Q_EMIT fileSaved(cache);
        Q_EMIT finished();
        return;
    }

    if (still) {
        const bool ok = ProcessStillImage(cache);
        if (!ok && !m_cancel)
            Q_EMIT failed(FailureText());
        if (ok && !m_cancel) {
            Q_EMIT progress(100);
            Q_EMIT fileSaved(cache);
        }
        Q_EMIT finished();
        return;
    }

    const QString videoTemp = cache + kVideoTemporary;
    const QString muxTemp = cache + kMuxTemporary;
    // Held until the job ends, on every path, so that a clean-up of the folder spares what it writes.
    const std::unique_ptr<LiveClaim> claim = ClaimJob(cache, m_cancel);
    RemoveIfThere(videoTemp);
    RemoveIfThere(muxTemp);
    const bool ok = ProcessVideo(videoTemp);
    if (m_cancel) {
        RemoveIfThere(videoTemp);
        RemoveIfThere(muxTemp);
        Q_EMIT finished();
        return;
    }
    if (!ok) {
        Q_EMIT failed(FailureText());
        RemoveIfThere(videoTemp);
        Q_EMIT finished();
        return;
    }

    Q_EMIT progress(kMuxedPercent);
    QString result = videoTemp;
    if (MuxSourceAudio(videoTemp, m_sourcePath, muxTemp, &m_cancel)) {
        RemoveIfThere(videoTemp);
        result = muxTemp;
    } else if (m_cancel) {
        RemoveIfThere(videoTemp);
        RemoveIfThere(muxTemp);
        Q_EMIT finished();
        return;
    } else {
        RemoveIfThere(muxTemp);
    }

    RemoveIfThere(cache);
    if (!QFile::rename(result, cache)) {
        const bool copied = QFile::copy(result, cache);
        QFile::remove(result);
        if (!copied) {
            Q_EMIT failed(tr("无法保存增强视频"));
            Q_EMIT finished();
            return;
        }
    }
    Q_EMIT progress(100);
    Q_EMIT fileSaved(cache);
    Q_EMIT finished();
}

bool HighResWorker::EnsureEsrganLoaded()
{
    if (m_model)
        return true;
    const QString path = U7EnhanceModelStore::ResolvedModelPath();
    if (path.isEmpty())
        return false;
    auto model = std::make_unique<U7RealESRGANBridge>();
    if (model->initialize(path.toStdString(), true) != U7RealESRGANBridge::Ready) {
        model = std::make_unique<U7RealESRGANBridge>();
        if (model->initialize(path.toStdString(), false) != U7RealESRGANBridge::Ready)
            return false;
    }
    m_model = std::move(model);
    return true;
}

bool HighResWorker::ProcessVideo(const QString& outputFile)
{
    const bool ultra = m_level >= 2;
    if (ultra && !EnsureEsrganLoaded())
        return false;
    VideoFrames frames(m_sourcePath);
    if (!frames)
        return false;
    // The encoder takes whole chroma samples: an odd last column or row is left out.
    const cv::Size size = enhance::EvenSize(frames.Size());
    const cv::Size modelSize =
        enhance::ModelInputSize(size, m_model && m_model->UsesCuda(), int(std::thread::hardware_concurrency()));

    FrameSink sink;
    if (!sink.Open(outputFile, frames.Fps(), size))
        return false;
    PictureProgress bar(*this, frames.FrameCount());
    std::int64_t handed = 0;
    cv::Mat frame;
    bool broke = false;
    while (!broke && frames.Next(frame)) {
        if (m_cancel) {
            broke = true;
            break;
        }
        cv::Mat out;
        // An inference or allocation error fails the job with its text; it must not reach the thread's end.
        try {
            const cv::Mat base = enhance::FitBase(frame, size);
            if (ultra) {
                cv::Mat small;
                cv::resize(base, small, modelSize, 0, 0, cv::INTER_AREA);
                const cv::Mat enhanced = m_model->enhance(small);
                if (!enhanced.empty())
                    out = enhance::TransferUltraDetail(base, small, enhanced, size);
                else
                    m_errorDetail = QString::fromStdString(m_model->LastError());
            } else {
                out = enhance::SharpenHdFrame(base);
            }
        } catch (const std::exception& error) {
            m_errorDetail = QString::fromUtf8(error.what());
            out.release();
        }
        if (out.empty() || !sink.Push(out, &m_cancel)) {
            broke = true;
            break;
        }
        ++handed;
        bar.FrameDone();
    }
    if (broke || m_cancel) {
        sink.Abort();
        return false;
    }
    return sink.Finish() && handed > 0 && QFileInfo(outputFile).size() > 0;
}

bool HighResWorker::ProcessStillImage(const QString& outputFile)
{
    QImageReader reader(m_sourcePath);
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
    image = image.convertToFormat(withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);

    cv::Mat out;
    cv::Mat alpha;
    try {
        const cv::Mat wrapped(image.height(), image.width(), withAlpha ? CV_8UC4 : CV_8UC3, image.bits(),
                              std::size_t(image.bytesPerLine()));
        cv::Mat bgr;
        if (withAlpha) {
            cv::cvtColor(wrapped, bgr, cv::COLOR_RGBA2BGR);
            cv::extractChannel(wrapped, alpha, 3);
        } else {
            cv::cvtColor(wrapped, bgr, cv::COLOR_RGB2BGR);
        }
        if (m_level < 2) {
            out = enhance::SharpenHdFrame(bgr);
        } else {
            if (!EnsureEsrganLoaded() || m_cancel)
                return false;
            const cv::Size size = enhance::EvenSize(bgr.size());
            const cv::Size modelSize =
                enhance::ModelInputSize(size, m_model->UsesCuda(), int(std::thread::hardware_concurrency()));
            cv::Mat small;
            cv::resize(bgr, small, modelSize, 0, 0, cv::INTER_AREA);
            const cv::Mat enhanced = m_model->enhance(small);
            if (enhanced.empty()) {
                m_errorDetail = QString::fromStdString(m_model->LastError());
                return false;
            }
            out = enhance::TransferUltraDetail(bgr, small, enhanced, size);
        }
        if (out.empty() || m_cancel)
            return false;
        if (withAlpha) {
            cv::Mat fitted;
            cv::resize(alpha, fitted, out.size(), 0, 0, cv::INTER_AREA);
            cv::Mat rgba;
            cv::cvtColor(out, rgba, cv::COLOR_BGR2RGBA);
            cv::insertChannel(fitted, rgba, 3);
            out = rgba;
        } else {
            cv::cvtColor(out, out, cv::COLOR_BGR2RGB);
        }
    } catch (const std::exception& error) {
        m_errorDetail = QString::fromUtf8(error.what());
        return false;
    }

    const QImage result(out.data, out.cols, out.rows, int(out.step),
                        withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // Written under a temporary name: the cache name never holds a half-written picture.
    PartialFile file(outputFile);
    return result.save(file.Path(), QFileInfo(outputFile).suffix().toLatin1().constData()) && !m_cancel &&
           file.Commit();
}
