#include "aimodels/HighResWorker.h"

#include "PlatformOpen.h"

#include "CheckerOrder.h"

#include "PartialFile.h"
#include "aimodels/FfmpegPipeEncoder.h"
#include "media/VideoProbe.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace {

constexpr qint64 kSmallestCachedImage = 32;
constexpr qint64 kSmallestCachedVideo = 1024;
constexpr int kPictureShare = 90;
constexpr int kMuxedPercent = 92;
/// What versions before the record of part files wrote beside a result, which a killed job of theirs left.
constexpr char kEarlierTemporaries[][20] = {"enhance_*.video.mp4", "enhance_*.mux.mp4"};

/// Whether the picture written lasts as long as the source's picture says that it does. A source cut short (its index
/// whole, the frames behind the cut gone) reads to where it breaks off as if that were its end, and a result of that
/// part alone would pass for the whole. A frame or two, or a twentieth, may go to how the encoder times the last one.
bool CoversTheSource(const QString& result, const QString& source)
{
    const std::optional<VideoParam> wanted = VideoProbe::Describe(source);
    if (!wanted || wanted->durationMs <= 0)
        return true;
    const std::optional<VideoParam> made = VideoProbe::Describe(result);
    const std::int64_t slack =
        std::max<std::int64_t>(3 * VideoProbe::FrameDurationMs(*wanted), wanted->durationMs / 20);
    return made && made->durationMs + slack >= wanted->durationMs;
}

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
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    if (QImage picture = reader.read(); !picture.isNull())
        return picture;
    IU7LocalAi* features = U7LocalAi::Load();
    return features ? features->FirstVideoFrame(path) : QImage();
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
    // What a job was writing, which a live job, in this program or another, keeps.
    PartialFile::RemoveAbandoned(folder);
    const QDir dir(folder);
    for (const char* pattern : kEarlierTemporaries) {
        for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }
}

QString HighResWorker::FailureText() const
{
    // The runtime's or the image library's own reason is in English and speaks of the model's insides: it goes to
    // the log, and the user reads the level's words.
    if (!m_errorDetail.isEmpty())
        qWarning().noquote() << "Enhancement failed:" << m_errorDetail;
    if (!m_unavailable.isEmpty())
        return m_unavailable;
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

    // The picture, then the picture with the source's sound, each in a part file of its own beside the result.
    PartialFile video(cache);
    PartialFile muxed(cache);
    const bool ok = ProcessVideo(video.Path());
    if (m_cancel) {
        Q_EMIT finished();
        return;
    }
    if (!ok) {
        Q_EMIT failed(FailureText());
        Q_EMIT finished();
        return;
    }
    // The part files go with the job: nothing of a result cut short is kept.
    if (!CoversTheSource(video.Path(), m_sourcePath)) {
        Q_EMIT failed(tr("无法读取“%1”，文件可能已损坏或不完整").arg(QDir::toNativeSeparators(m_sourcePath)));
        Q_EMIT finished();
        return;
    }

    Q_EMIT progress(kMuxedPercent);
    const bool withSound = MuxSourceAudio(video.Path(), m_sourcePath, muxed.Path(), &m_cancel);
    if (m_cancel) {
        Q_EMIT finished();
        return;
    }
    if (!(withSound ? muxed : video).Commit()) {
        Q_EMIT failed(tr("无法保存增强视频"));
        Q_EMIT finished();
        return;
    }
    Q_EMIT progress(100);
    Q_EMIT fileSaved(cache);
    Q_EMIT finished();
}

bool HighResWorker::ProcessVideo(const QString& outputFile)
{
    IU7LocalAi* features = U7LocalAi::Load(&m_unavailable);
    return features && features->EnhanceVideo(Request(outputFile), &m_errorDetail);
}

bool HighResWorker::ProcessStillImage(const QString& outputFile)
{
    IU7LocalAi* features = U7LocalAi::Load(&m_unavailable);
    return features && features->EnhanceStill(Request(outputFile), &m_errorDetail);
}

U7EnhanceRequest HighResWorker::Request(const QString& outputFile)
{
    return {m_sourcePath, outputFile, m_level, &m_cancel, [this](int percent) { Q_EMIT progress(percent); },
            kPictureShare};
}
