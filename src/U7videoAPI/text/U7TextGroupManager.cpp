/*
 * Keeps sets of clip pointers and passes style edits from one member to the others. The mutex
 * guards the sets alone: code that calls into clips works on a copy from Members() with the lock
 * released, since a clip that changes its group comes back to this manager and the mutex is not
 * recursive.
 */
#include "text/U7TextGroupManager.h"

#include "foundation/LazyInstance.h"
#include "text/U7TextClip.h"

#include <algorithm>

namespace {

LazyInstance<U7TextGroupManager> s_instance;

bool IsGroupIndex(int index)
{
    return index >= 0 && index < U7TextGroupManager::kGroupCount;
}

} // namespace

U7TextGroupManager* U7TextGroupManager::GetInstance()
{
    return &s_instance.Get([] { return new U7TextGroupManager; });
}

void U7TextGroupManager::ReleaseInstance()
{
    s_instance.Release();
}

void U7TextGroupManager::AddClipToGroup(int index, U7TextClip* clip)
{
    const QMutexLocker lock(&m_mutex);
    if (IsGroupIndex(index))
        m_groups[index].insert(clip);
}

void U7TextGroupManager::RemoveClipFromGroup(int index, U7TextClip* clip)
{
    const QMutexLocker lock(&m_mutex);
    if (IsGroupIndex(index))
        m_groups[index].erase(clip);
}

// Reserves nothing: the same index is returned until a clip joins that group.
int U7TextGroupManager::GetNewGroupIndex() const
{
    const QMutexLocker lock(&m_mutex);
    const auto free = std::ranges::find_if(m_groups, [](const auto& group) { return group.empty(); });
    return free == m_groups.end() ? -1 : static_cast<int>(free - m_groups.begin());
}

bool U7TextGroupManager::HasGroup() const
{
    const QMutexLocker lock(&m_mutex);
    return std::ranges::any_of(m_groups, [](const auto& group) { return !group.empty(); });
}

// Index 0 gives "A" and 2 gives "C"; the index must be that of a group, as it is not checked here.
QString U7TextGroupManager::GetGroupBanner(int index) const
{
    return QChar(static_cast<char16_t>(u'A' + index));
}

void U7TextGroupManager::DisassembleGroups()
{
    for (int index = 0; index < kGroupCount; ++index) {
        for (U7TextClip* clip : Members(index))
            clip->SetGroupIndex(-1);
    }
}

// SetFontCommonParams() changes one clip alone, so the edit does not echo back through the group.
void U7TextGroupManager::SyncParams(int index, const U7TextClip* source, const ParamMap& params)
{
    if (m_loading)
        return;
    for (U7TextClip* clip : Members(index)) {
        if (clip != source)
            clip->SetFontCommonParams(params);
    }
}

std::set<U7TextClip*> U7TextGroupManager::Members(int index) const
{
    const QMutexLocker lock(&m_mutex);
    return IsGroupIndex(index) ? m_groups[index] : std::set<U7TextClip*>();
}
