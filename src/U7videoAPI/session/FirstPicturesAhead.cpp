#include "session/FirstPicturesAhead.h"

#include "clipmodel/DraftFolder.h"
#include "clipmodel/ResourceType.h"
#include "foundation/U7FileUtility.h"
#include "media/U7VideoContext.h"
#include "project/SceneJson.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace {

/// Each a decoder with its threads and frames: the monitor shows few layers at once.
constexpr std::size_t kMostPictures = 4;

} // namespace

void DecodeFirstPicturesAhead(const QString& draftFolder)
{
    const QString sceneFile = DraftFolder(draftFolder).FindProjectJson();
    if (sceneFile.isEmpty())
        return;
    const std::optional<SceneData> scene = SceneJson::SceneFromText(U7FileUtility::ReadFileToString(sceneFile));
    if (!scene)
        return;
    std::vector<std::pair<QString, std::int64_t>> pictures;
    for (const TrackData& track : scene->doc.tracks) {
        if (static_cast<ResourceType>(track.type) != ResourceType::Video || !track.enable || !track.enableVideo)
            continue;
        for (const ClipData& clip : track.clips) {
            const QString path = QString::fromStdString(clip.media_path);
            // As the draft's open names it: a cloud medium, or a path it resolves, may name another file.
            const bool local = clip.resource_id < 0 && QFileInfo(path).isAbsolute() && QDir::cleanPath(path) == path;
            if (static_cast<ResourceType>(clip.type) == ResourceType::Video && clip.trackPos == 0 && local &&
                pictures.size() < kMostPictures)
                pictures.emplace_back(path, clip.materialStartPos);
        }
    }
    for (const auto& [path, ms] : pictures)
        U7VideoContext::DecodeAhead(path, ms);
}
