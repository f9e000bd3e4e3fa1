#include "clipmodel/MediaMeasure.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/StampedCache.h"
#include "foundation/U7FileUtility.h"
#include "foundation/ffmpeg/FormatInput.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

QString MediaMeasure::FileOf(const QString& path)
{
    return U7FileUtility::IsLocalPath(path) ? path : CloudMediaManager::GetInstance().GetLocalFile(path);
}

namespace {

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

} // namespace

MediaMeasure MediaMeasure::Of(const QString& path, ResourceType type)
{
    // A file measured as each kind: a draft may name one file in thousands of clips, and each clip would otherwise
    // open and read it again while the draft opens.
    static StampedCache<MediaMeasure> files;

    const FileStamp stamp = FileStamp::Of(path);
    if (!stamp.isFile)
        return {};
    const QString key = QString::number(static_cast<int>(type)) + '|' + path;
    if (const std::optional<MediaMeasure> known = files.Find(key, stamp))
        return *known;
    const MediaMeasure measure = Probe(path, type);
    files.Insert(key, stamp, measure);
    return measure;
}
