#include "clipmodel/MediaMeasure.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/FileStamp.h"
#include "foundation/U7FileUtility.h"
#include "foundation/ffmpeg/FormatInput.h"

#include <QCache>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <mutex>

QString MediaMeasure::FileOf(const QString& path)
{
    return U7FileUtility::IsLocalPath(path) ? path : CloudMediaManager::GetInstance().GetLocalFile(path);
}

namespace {

constexpr int kRememberedFiles = 4096;

MediaMeasure Probe(const QString& path, ResourceType type)
{
    if (type == ResourceType::Decal) {
        const auto [width, height] = U7FileUtility::GetImageResolution(path);
        return {0, width, height};
    }
    // Not through U7videoUtility, which refuses some of the formats that can be imported, such as MKV and FLAC.
    auto input = QFileInfo(path).isFile() ? u7video::av::FormatInput::Open(path) : u7video::av::FormatInput();
    if (!input)
        return {};
    const AVStream* picture = type == ResourceType::Video ? input.FirstStream(AVMEDIA_TYPE_VIDEO) : nullptr;
    const AVStream* stream = picture ? picture : input.FirstStream(AVMEDIA_TYPE_AUDIO);
    MediaMeasure measure;
    if (stream) {
        measure = {static_cast<int>(std::min<std::int64_t>(input.DurationMs(*stream), std::numeric_limits<int>::max())),
                   picture ? picture->codecpar->width : 0, picture ? picture->codecpar->height : 0};
    }
    // A clip of the file opens it next.
    u7video::av::FormatInput::Keep(std::move(input));
    return measure;
}

/// What was last measured of each file as each kind, with the file's stamp then: a draft may name one file in
/// thousands of clips, and each clip would otherwise open and read it again while the draft opens.
struct KnownMeasures {
    struct Known {
        FileStamp stamp;
        MediaMeasure measure;
    };
    ~KnownMeasures()
    {
        const std::lock_guard lock(mutex);
        known.clear();
    }
    std::mutex mutex;
    QCache<QString, Known> known{kRememberedFiles};
};

} // namespace

MediaMeasure MediaMeasure::Of(const QString& path, ResourceType type)
{
    static KnownMeasures files;

    const FileStamp stamp = FileStamp::Of(path);
    if (!stamp.isFile)
        return {};
    const QString key = QString::number(static_cast<int>(type)) + '|' + path;
    std::unique_lock lock(files.mutex);
    if (const KnownMeasures::Known* found = files.known.object(key); found && found->stamp == stamp)
        return found->measure;
    lock.unlock();

    const MediaMeasure measure = Probe(path, type);
    lock.lock();
    files.known.insert(key, new KnownMeasures::Known{stamp, measure});
    return measure;
}
