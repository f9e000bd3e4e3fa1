#pragma once

#include "editing/commands/AnimPropCommand.h"

/// Records a change that was made to some properties directly, from snapshots taken before and after it.
class U7AnimPropSnapshotCommand : public AnimPropCommand {
public:
    /// The stream form of one property for each id; empty where the clip has no such property.
    using Snapshot = std::vector<QByteArray>;

    U7AnimPropSnapshotCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids, Snapshot before,
                              Snapshot after);

    static Snapshot Capture(U7TrackClip* clip, const std::vector<int>& ids);
    /// Sends no notice.
    static void Restore(U7TrackClip* clip, const std::vector<int>& ids, const Snapshot& snapshot);
    static bool SameSnapshot(const Snapshot& a, const Snapshot& b) { return a == b; }

private:
    bool Apply(U7TrackClip& clip) override;

    Snapshot m_after;
};
