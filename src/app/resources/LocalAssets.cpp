/*
 * Keeps the asset libraries and the timeline in step for files known by their path. RecordsOf
 * finds a path's entries across the libraries and ClipsOf its clips; the public functions combine
 * the two. Remove and Relink gather their changes in one composite command, while Refind reloads
 * the clips without any command.
 */
#include "resources/LocalAssets.h"

#include "clipmodel/U7Track.h"
#include "clipmodel/U7TrackClip.h"
#include "editing/U7CommandManager.h"
#include "editing/U7CompositeCommand.h"
#include "editing/U7Cutter.h"
#include "foundation/U7FileUtility.h"
#include "session/AssetLibraryManager.h"

#include <QFileInfo>

namespace LocalAssets {
namespace {

constexpr AssetSourceType kSource = AssetSourceType::LOCAL_MEDIA;

// Gives each clip a new material that differs in its path alone, keeping type, label and subtype.
// Length, scene and preview are refreshed once, after the last clip.
void PointAt(const std::vector<U7TrackClip*>& clips, const QString& path)
{
    U7Cutter& cutter = U7Cutter::Instance();
    for (U7TrackClip* clip : clips) {
        cutter.RelinkClipFile(clip, U7Material(clip->GetType(), path, clip->GetLabel(), clip->GetSubType()));
        cutter.onClipPropertyChanged(clip);
    }
    cutter.RefreshLength();
    cutter.RefreshScene();
    cutter.Repreview();
}

/// Points every clip of one file at another.
class RelinkClipsCommand final : public U7CommandBase {
public:
    RelinkClipsCommand(const QString& oldPath, const QString& newPath) : m_oldPath(oldPath), m_newPath(newPath)
    {
        // Clips are remembered as track and clip index, not as pointers, and looked up again on
        // each run. This has to happen while they still play the old file, since that is how they
        // are found.
        for (const U7TrackClip* clip : ClipsOf(oldPath))
            m_places.emplace_back(clip->GetTrack()->GetIndex(), clip->GetTrack()->GetClipIndex(clip));
    }

    bool Redo() override { return PointClipsAt(m_newPath); }
    bool Undo() override { return PointClipsAt(m_oldPath); }

private:
    bool PointClipsAt(const QString& path)
    {
        std::vector<U7TrackClip*> clips;
        for (const auto& [track, index] : m_places) {
            if (U7TrackClip* clip = U7Cutter::Instance().GetClip(track, index))
                clips.push_back(clip);
        }
        PointAt(clips, path);
        return true;
    }

    QString m_oldPath;
    QString m_newPath;
    std::vector<std::pair<int, int>> m_places;
};

struct Record {
    AssetType library;
    AssetInfo asset;
};

// The result holds copies, so a caller can remove or update assets in the libraries while it walks
// the list.
std::vector<Record> RecordsOf(const QString& path)
{
    std::vector<Record> records;
    for (const AssetType library : kLibraries) {
        for (const AssetInfo& asset : AssetLibraryManager::GetInstance().GetAssets(library, kSource)) {
            if (asset.path == path)
                records.push_back({library, asset});
        }
    }
    return records;
}

} // namespace

bool Contains(const QString& path, AssetUIPageType page)
{
    return std::ranges::any_of(RecordsOf(path), [page](const Record& record) {
        return page == AssetUIPageType::NONE || record.asset.pageType == page;
    });
}

void Add(const QString& path, AssetUIPageType page)
{
    if (!U7FileUtility::IsLocalPath(path) || !QFileInfo(path).isFile())
        return;
    for (const AssetType library : kLibraries) {
        // Only the library whose type equals the file's takes it, so a file of another type enters
        // none. The same path may stand on two pages, but not twice on one.
        if (AssetUtil::GetResourceType(library) == GetMediaType(path) && !Contains(path, page))
            AssetLibraryManager::GetInstance().AddAsset(library, kSource, path, page);
    }
}

void Adopt(const QString& path)
{
    if (!Contains(path, AssetUIPageType::NONE))
        Add(path);
}

void Remove(const QString& path, AssetUIPageType page)
{
    auto* step = new U7CompositeCommand;
    // All clips of the file go, even when another page still lists it; below, only this page's
    // entries do.
    U7Cutter::Instance().RemoveClip(ClipsOf(path), {});
    for (const Record& record : RecordsOf(path)) {
        if (record.asset.pageType == page)
            AssetLibraryManager::GetInstance().RemoveAsset(record.library, kSource, record.asset);
    }
    U7CommandManager::Instance()->CallCommand(step);
}

void Relink(const QString& oldPath, const QString& newPath)
{
    U7Cutter::Instance().StopIfPlaying();
    AssetLibraryManager& libraries = AssetLibraryManager::GetInstance();
    auto* step = new U7CompositeCommand;
    for (const Record& record : RecordsOf(oldPath)) {
        // If a page lists both a.mp4 and b.mp4, relinking a to b drops a's entry, so that b is not
        // listed twice. With equal paths Contains would find the very entry being relinked, so
        // that case goes to the update.
        if (newPath != oldPath && Contains(newPath, record.asset.pageType))
            libraries.RemoveAsset(record.library, kSource, record.asset);
        else
            libraries.UpdateAsset(record.library, kSource, oldPath, {.path = newPath});
    }
    step->AddCommand(new RelinkClipsCommand(oldPath, newPath));
    U7CommandManager::Instance()->CallCommand(step);
}

void Refind(const QString& path)
{
    std::vector<U7TrackClip*> clips = ClipsOf(path);
    if (clips.empty())
        return;
    U7Cutter::Instance().StopIfPlaying();
    // Relinking each clip to the path it already has makes it take up the file again.
    PointAt(clips, path);
}

std::vector<U7TrackClip*> ClipsOf(const QString& path)
{
    std::vector<U7TrackClip*> clips = U7Cutter::Instance().GetClips();
    // Compares the original path, the one the libraries store.
    std::erase_if(clips, [&](const U7TrackClip* clip) { return clip->GetMaterial().GetOriginalFilePath() != path; });
    return clips;
}

} // namespace LocalAssets
