/*
 * Decides whether a media file can be used, makes its small picture and words the texts about
 * files. IsPlayable and Thumbnail share ReadPicture for pictures and turn to U7videoUtility for
 * videos. The functions work on their arguments and locals; the one state they share here is the
 * check observer, kept under a mutex.
 */
#include "resources/MediaFiles.h"

#include "PlatformOpen.h"

#include "clipmodel/MediaMeasure.h"
#include "foundation/U7ImageUtility.h"
#include "kit/Translations.h"
#include "media/U7videoUtility.h"

#include <QFileInfo>
#include <QImageReader>

#include <mutex>

namespace MediaFiles {
namespace {

/// Twice a tile's picture, for dense screens.
constexpr QSize kThumbnailSize(260, 176);
constexpr int kMaxRefusedNames = 10;

std::mutex sObserverMutex;
std::function<void(const QString&)> sCheckObserver;

void Observe(const QString& path)
{
    // The observer is copied under the lock and called without it. A slow observer thus holds up
    // no other thread, and one that calls SetCheckObserver does not deadlock.
    std::unique_lock lock(sObserverMutex);
    const auto observer = sCheckObserver;
    lock.unlock();
    if (observer)
        observer(path);
}

QImage ReadPicture(const QString& path)
{
    // The reader works on this file without owning it, so the file has to outlive it. The format
    // is taken from the content, which lets a picture with the wrong suffix load. FitLargePicture
    // has to come before read(), as it can only act on a reader that has not decoded yet.
    const auto file = platform::OpenForReading(path);
    QImageReader reader(file.get());
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    U7ImageUtility::FitLargePicture(reader);
    return reader.read();
}

} // namespace

QString Filter(ResourceType kind)
{
    switch (kind) {
    case ResourceType::Video: return Tr("视频文件 (*.mp4 *.avi *.mkv *.wmv *.mov);;所有文件 (*.*)");
    case ResourceType::Audio: return Tr("音频文件 (*.mp3 *.wav *.flac *.ogg *.m4a *.wma);;所有文件 (*.*)");
    case ResourceType::Decal: return Tr("图片文件 (*.gif *.png *.jpg *.jpeg);;所有文件 (*.*)");
    default:
        return Tr("媒体文件 (*.mp4 *.avi *.mkv *.wmv *.mov *.mp3 *.wav *.flac *.ogg *.m4a *.wma *.gif *.png *.jpg "
                  "*.jpeg);;所有文件 (*.*)");
    }
}

bool IsPlayable(const QString& path)
{
    return IsPlayable(path, GetMediaType(path));
}

bool IsPlayable(const QString& path, ResourceType kind)
{
    if (kind == ResourceType::None)
        return false;
    if (kind == ResourceType::Decal)
        return !ReadPicture(path).isNull();
    Observe(path);
    // First, as it reads the file: the measure gives the file's input back, for the clip that opens it next.
    if (!U7videoUtility::DecodesFirstFrame(path, kind))
        return false;
    // A sound needs a length alone, while a video must also have a width: a file of 5000 ms and
    // width 0 passes as Audio and fails as Video.
    const MediaMeasure measure = MediaMeasure::Of(path, kind);
    return measure.durationMs > 0 && (kind == ResourceType::Audio || measure.width > 0);
}

void SetCheckObserver(std::function<void(const QString& path)> observer)
{
    const std::scoped_lock lock(sObserverMutex);
    sCheckObserver = std::move(observer);
}

QImage Thumbnail(const QString& path, ResourceType kind)
{
    if (kind == ResourceType::Audio)
        return QImage(":/image/resources/panel/AudioCover.png");
    QImage picture;
    if (kind == ResourceType::Video)
        U7videoUtility::GetFrameData(path, 0, 0, kThumbnailSize.height(), picture);
    else
        picture = ReadPicture(path);
    // Small pictures are not enlarged, and a null one, whose size is 0 by 0, leaves here
    // unchanged. A larger one is fitted into the box: 1040 by 352 becomes 260 by 88.
    if (picture.width() <= kThumbnailSize.width() && picture.height() <= kThumbnailSize.height())
        return picture;
    return picture.scaled(kThumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString RefusedText(const QStringList& paths)
{
    QString names;
    // With 12 paths the first 10 are named and a line with "…" follows; with exactly 10 there is
    // no such line.
    for (const QString& path : paths.mid(0, kMaxRefusedNames))
        names += u'\n' + QFileInfo(path).fileName();
    return Tr("以下文件不受支持或已损坏：") + (paths.size() > kMaxRefusedNames ? names + "\n…" : names);
}

QString FormatDuration(qint64 ms)
{
    if (ms <= 0)
        return "--:--";
    const auto twoDigits = [](qint64 number) { return QString::number(number).rightJustified(2, u'0'); };
    // Parts of a second are dropped, so 999 ms reads "00:00". For 3725000 ms there are 3725
    // seconds: 62 minutes leave 02, the rest is 05, and the hour makes it "01:02:05".
    const qint64 seconds = ms / 1000;
    const QString text = twoDigits(seconds / 60 % 60) + u':' + twoDigits(seconds % 60);
    return seconds < 3600 ? text : twoDigits(seconds / 3600) + u':' + text;
}

} // namespace MediaFiles
