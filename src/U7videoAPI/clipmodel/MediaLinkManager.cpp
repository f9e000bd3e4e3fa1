/*
 * Keeps a list of missing media files with their recorded length and size, and judges whether
 * another file can stand in for one. AddLostMaterial fills the list, CheckReplacement compares a
 * candidate with an entry, and FixLostMaterial drops the entry and signals the new path.
 * FixLostMaterial does no check of its own, so a caller that wants a matching file has to ask
 * first. One mutex guards the map, and it is held neither while a candidate is probed nor while
 * the signal is emitted.
 */
#include "clipmodel/MediaLinkManager.h"

#include "clipmodel/MediaMeasure.h"
#include "clipmodel/ResourceType.h"
#include "foundation/FileStamp.h"
#include "foundation/LazyInstance.h"

#include <algorithm>
#include <cstdlib>

namespace {

constinit LazyInstance<MediaLinkManager> s_instance;

constexpr int kDurationToleranceMs = 1000;

} // namespace

MediaLinkManager& MediaLinkManager::GetInstance()
{
    return s_instance.Get();
}

void MediaLinkManager::AddLostMaterial(const QString& path, int durationMs, int width, int height)
{
    const std::lock_guard lock(m_mutex);
    const auto [known, added] = m_lostFiles.try_emplace(path, LostFile{durationMs, width, height});
    if (added)
        return;
    // A clip of the timeline may name the file before the media list, which has measured it, does.
    for (auto [value, offered] : {std::pair{&known->second.durationMs, durationMs},
                                  {&known->second.width, width},
                                  {&known->second.height, height}}) {
        // A path added as 0, 1920, 1080 and then as 5000, 1280, 720 ends up with 5000, 1920, 1080.
        if (*value <= 0)
            *value = offered;
    }
}

void MediaLinkManager::RemoveLostMaterial(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    m_lostFiles.erase(path);
}

void MediaLinkManager::Reset()
{
    const std::lock_guard lock(m_mutex);
    m_lostFiles.clear();
}

bool MediaLinkManager::HasLostMaterial() const
{
    const std::lock_guard lock(m_mutex);
    return !m_lostFiles.empty();
}

bool MediaLinkManager::HasLostMaterial(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    return m_lostFiles.contains(path);
}

std::vector<QString> MediaLinkManager::GetLostMaterials() const
{
    const std::lock_guard lock(m_mutex);
    std::vector<QString> paths;
    for (const auto& entry : m_lostFiles)
        paths.push_back(entry.first);
    return paths;
}

int MediaLinkManager::LostDurationMs(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_lostFiles.find(path);
    // A negative recorded length comes back as 0, just as an unlisted path does.
    return found == m_lostFiles.end() ? 0 : std::max(found->second.durationMs, 0);
}

MediaLinkManager::Replacement MediaLinkManager::CheckReplacement(const QString& lostPath,
                                                                 const QString& candidate) const
{
    std::unique_lock lock(m_mutex);
    const auto entry = m_lostFiles.find(lostPath);
    if (entry == m_lostFiles.end())
        return Replacement::NotLost;
    const ResourceType type = GetMediaType(lostPath);
    if (type == ResourceType::None || type != GetMediaType(candidate))
        return Replacement::OtherKind;
    // Copied because another thread may erase the entry once the lock is released. The probing
    // below reads files, and would hold up the other callers if it ran under the lock.
    const LostFile lost = entry->second;
    lock.unlock();

    if (!FileStamp::Of(candidate).isFile)
        return Replacement::NotAFile;
    const MediaMeasure found = MediaMeasure::Of(candidate, type);
    const bool hasLength = found.durationMs > 0;
    const bool hasSize = found.width > 0 && found.height > 0;
    // A Decal is not asked for a length nor an Audio for a size, but a Video needs both.
    if ((!hasLength && type != ResourceType::Decal) || (!hasSize && type != ResourceType::Audio))
        return Replacement::Unreadable;
    // Against a recorded 10000 ms, a candidate of 11000 ms still passes and one of 11001 ms does
    // not.
    if (type != ResourceType::Decal && lost.durationMs > 0 &&
        std::abs(lost.durationMs - found.durationMs) > kDurationToleranceMs)
        return Replacement::OtherLength;
    if (type != ResourceType::Audio && lost.width > 0 && lost.height > 0 &&
        (found.width != lost.width || found.height != lost.height))
        return Replacement::OtherSize;
    return Replacement::Matches;
}

void MediaLinkManager::FixLostMaterial(const QString& oldPath, const QString& newPath)
{
    if (newPath.isEmpty())
        return;
    RemoveLostMaterial(oldPath);
    // By now RemoveLostMaterial has released the mutex, which is not recursive, so a directly
    // connected slot can call back into this object. The signal goes out even if `oldPath` was not
    // listed.
    Q_EMIT materialRelinked(oldPath, newPath);
}
