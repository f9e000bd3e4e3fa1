/*
 * Measures a media file by its type: a decal gives only a picture size, a video duration and size,
 * anything else its duration.
 */
#include "project/MediaMeasure.h"

#include "foundation/U7FileUtility.h"
#include "foundation/U7videoUtility.h"

MediaMeasure MediaMeasure::Of(const QString& path, ResourceType type)
{
    if (type == ResourceType::Decal) {
        const auto [width, height] = U7FileUtility::GetImageResolution(path);
        return {0, width, height};
    }
    // Filled only for a video; other types pass on its initial width and height.
    U7videoUtility::MediaInfo picture;
    if (type == ResourceType::Video)
        U7videoUtility::GetMediaInfo(path, picture);
    return {U7videoUtility::GetMediaDuration(path, type), picture.width, picture.height};
}
