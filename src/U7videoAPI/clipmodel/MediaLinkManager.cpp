#include "clipmodel/MediaLinkManager.h"

#include "clipmodel/MediaMeasure.h"
#include "clipmodel/ResourceType.h"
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
    return found == m_lostFiles.end() ? 0 : std::max(found->second.durationMs, 0);
}

bool MediaLinkManager::IsFileMatch(const QString& lostPath, const QString& candidate) const
{
    std::unique_lock lock(m_mutex);
    const auto entry = m_lostFiles.find(lostPath);
    const ResourceType type = GetMediaType(lostPath);
    if (entry == m_lostFiles.end() || type == ResourceType::None || type != GetMediaType(candidate))
        return false;
    const LostFile lost = entry->second;
    lock.unlock();

    const MediaMeasure found = MediaMeasure::Of(candidate, type);
    const bool sameLength =
        found.durationMs > 0 &&
        (lost.durationMs <= 0 || std::abs(lost.durationMs - found.durationMs) <= kDurationToleranceMs);
    const bool knownSize = lost.width > 0 && lost.height > 0;
    const bool sameSize = found.width > 0 && found.height > 0 &&
                          (!knownSize || (found.width == lost.width && found.height == lost.height));
    return (sameLength || type == ResourceType::Decal) && (sameSize || type == ResourceType::Audio);
}

void MediaLinkManager::FixLostMaterial(const QString& oldPath, const QString& newPath)
{
    if (newPath.isEmpty())
        return;
    RemoveLostMaterial(oldPath);
    Q_EMIT materialRelinked(oldPath, newPath);
}
