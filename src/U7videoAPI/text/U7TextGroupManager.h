#pragma once

#include "clipmodel/ParamMap.h"

#include <QMutex>
#include <QString>

#include <array>
#include <atomic>
#include <map>
#include <set>
#include <string>

class U7TextClip;

/// Groups of text clips, such as the subtitles of one import, whose style is edited together. Clips join and leave by
/// themselves (U7TextClip::SetGroupIndex); the manager owns none. Members are changed on the GUI thread.
class U7TextGroupManager {
public:
    static constexpr int kGroupCount = 26;

    static U7TextGroupManager* GetInstance();
    static void ReleaseInstance();

    /// Both ignore an index that names no group.
    void AddClipToGroup(int index, U7TextClip* clip);
    void RemoveClipFromGroup(int index, U7TextClip* clip);

    /// The first group without members; -1 when all are in use.
    int GetNewGroupIndex() const;
    bool HasGroup() const;
    /// "A" to "Z".
    QString GetGroupBanner(int index) const;
    /// Turns every member of every group into a plain text clip.
    void DisassembleGroups();

    /// Applies the parameters to every other member of the group. Each keeps its own text.
    void SyncParams(int index, const U7TextClip* source, const ParamMap& params);
    /// While set, clips restored from a draft do not push their parameters onto each other.
    void IsLoading(bool loading) { m_loading = loading; }

private:
    U7TextGroupManager() = default;

    std::set<U7TextClip*> Members(int index) const;

    mutable QMutex m_mutex;
    std::array<std::set<U7TextClip*>, kGroupCount> m_groups;
    std::atomic<bool> m_loading = false;
};
