#include "clipmodel/MediaMeasure.h"

#include "clipmodel/CloudMediaManager.h"
#include "foundation/U7FileUtility.h"
#include "foundation/ffmpeg/FormatInput.h"

#include <QFileInfo>

#include <algorithm>
#include <limits>

QString MediaMeasure::FileOf(const QString& path)
{
    return U7FileUtility::IsLocalPath(path) ? path : CloudMediaManager::GetInstance().GetLocalFile(path);
}

MediaMeasure MediaMeasure::Of(const QString& path, ResourceType type)
{
    if (type == ResourceType::Decal) {
        const auto [width, height] = U7FileUtility::GetImageResolution(path);
        return {0, width, height};
    }
    // Not through U7videoUtility, which refuses some of the formats that can be imported, such as MKV and FLAC.
    const auto input = QFileInfo(path).isFile() ? u7video::av::FormatInput::Open(path) : u7video::av::FormatInput();
    if (!input)
        return {};
    const AVStream* picture = type == ResourceType::Video ? input.FirstStream(AVMEDIA_TYPE_VIDEO) : nullptr;
    const AVStream* stream = picture ? picture : input.FirstStream(AVMEDIA_TYPE_AUDIO);
    if (!stream)
        return {};
    const auto ms =
        static_cast<int>(std::min<std::int64_t>(input.DurationMs(*stream), std::numeric_limits<int>::max()));
    return {ms, picture ? picture->codecpar->width : 0, picture ? picture->codecpar->height : 0};
}
