/*
 * Answers questions about the size, length and frames of media files from two caches that share
 * one mutex: small records, and the open pictures and decoders themselves. A request looks for the
 * record first; a miss opens the file, which fills both caches, while a failure leaves a record
 * with an empty size. Sample() alone goes on to the open file, which may have to be opened again
 * after eviction. The methods ending in Unlocked expect the caller to hold the mutex.
 */
#include "text/U7TextFxMediaCache.h"

#include "PlatformOpen.h"

#include "text/clip/TextFxVideo.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace {

constexpr qsizetype kMaxKnownFiles = 4096;
// Costs are counted in bytes. With the minimum charge of 16 MiB below, at most 16 videos stay
// open.
constexpr qsizetype kMaxOpenBytes = 256 << 20;
/// What a video is charged at least, which bounds the number of open files and decoders.
constexpr qsizetype kMinVideoBytes = kMaxOpenBytes / 16;

bool IsVideoFile(const QString& path)
{
    static const QStringList kSuffixes = {"mp4", "mov", "webm", "mkv", "avi"};
    return kSuffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// Rounds to the nearest frame: of 31 frames, a progress of 0.5 gives 15 and 1 gives 30. A negative
// or NaN progress fails the comparison and gives frame 0.
int IndexAt(float progress, int frameCount)
{
    const float share = progress > 0 ? std::min(progress, 1.f) : 0;
    return static_cast<int>(std::lround(share * static_cast<float>(frameCount - 1)));
}

} // namespace

struct U7TextFxMediaCache::Info {
    QSize size{0, 0}; ///< Empty for a file that cannot be read.
    int frameCount = 1;
    double durationSec = 0;
};

struct U7TextFxMediaCache::Media {
    QImage picture;
    std::unique_ptr<TextFxVideo> video;
};

U7TextFxMediaCache& U7TextFxMediaCache::Instance()
{
    static U7TextFxMediaCache cache;
    return cache;
}

U7TextFxMediaCache::U7TextFxMediaCache() : m_infos(kMaxKnownFiles), m_open(kMaxOpenBytes) {}

U7TextFxMediaCache::~U7TextFxMediaCache() = default;

bool U7TextFxMediaCache::Probe(const QString& path, int& width, int& height)
{
    const QMutexLocker lock(&m_mutex);
    const QSize size = InfoUnlocked(path).size;
    width = size.width();
    height = size.height();
    return !size.isEmpty();
}

double U7TextFxMediaCache::Duration(const QString& path)
{
    const QMutexLocker lock(&m_mutex);
    return InfoUnlocked(path).durationSec;
}

int U7TextFxMediaCache::FrameIndex(const QString& path, float progress)
{
    const QMutexLocker lock(&m_mutex);
    return IndexAt(progress, InfoUnlocked(path).frameCount);
}

bool U7TextFxMediaCache::Sample(const QString& path, float progress, QImage& image, int& frameIndex)
{
    const QMutexLocker lock(&m_mutex);
    const Info info = InfoUnlocked(path);
    const int index = IndexAt(progress, info.frameCount);
    image = QImage();
    // An empty size marks a known failure, so such a file is not opened again while its record
    // lasts.
    if (const Media* media = info.size.isEmpty() ? nullptr : OpenUnlocked(path))
        image = media->video ? media->video->Frame(index) : media->picture;
    frameIndex = image.isNull() ? -1 : index;
    return !image.isNull();
}

U7TextFxMediaCache::Info U7TextFxMediaCache::InfoUnlocked(const QString& path)
{
    if (const Info* known = m_infos.object(path))
        return *known;
    Info info;
    if (const Media* media = path.isEmpty() ? nullptr : OpenUnlocked(path)) {
        const TextFxVideo* video = media->video.get();
        info = video ? Info{video->Size(), video->FrameCount(), video->DurationSec()} : Info{media->picture.size()};
    }
    m_infos.insert(path, new Info(info));
    return info;
}

// The cache owns the result, which the next insertion into m_open may delete.
U7TextFxMediaCache::Media* U7TextFxMediaCache::OpenUnlocked(const QString& path)
{
    if (Media* open = m_open.object(path))
        return open;

    auto media = std::make_unique<Media>();
    if (IsVideoFile(path))
        media->video = TextFxVideo::Open(path);
    else
        media->picture =
            QImageReader(platform::OpenForReading(path).get()).read().convertToFormat(QImage::Format_RGBA8888);
    if (!media->video && media->picture.isNull()) {
        m_infos.insert(path, new Info);
        return nullptr;
    }

    const QSize videoSize = media->video ? media->video->Size() : QSize();
    // A 1920 x 1080 frame takes about 8 MB and is charged the minimum; 3840 x 2160 is charged its
    // 33 MB.
    const qsizetype bytes = media->video
                                ? std::max(qsizetype{4} * videoSize.width() * videoSize.height(), kMinVideoBytes)
                                : media->picture.sizeInBytes();
    // QCache deletes at once an object that costs more than the whole cache, so the cap keeps a
    // huge picture usable for the lookup below.
    m_open.insert(path, media.release(), std::min(bytes, kMaxOpenBytes));
    return m_open.object(path);
}
