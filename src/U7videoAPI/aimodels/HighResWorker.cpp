#include "aimodels/HighResWorker.h"

#include "CheckerOrder.h"

#include "aimodels/FfmpegPipeEncoder.h"
#include "foundation/LiveClaim.h"
#include "foundation/PartialFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <thread>

namespace {

constexpr qint64 kSmallestCachedImage = 32;
constexpr qint64 kSmallestCachedVideo = 1024;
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
