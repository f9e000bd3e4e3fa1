#pragma once

#include "editing/ClipAddress.h"
#include "editing/TextGroupMemo.h"
#include "editing/U7CommandBase.h"

#include <QByteArray>
#include <vector>

class U7Cutter;

/// An edit of some keyframed properties of one clip, undone by putting those properties back whole.
class AnimPropCommand : public U7CommandBase {
public:
    bool StopsPlayback() const override { return true; }
    bool Redo() final;
    bool Undo() final;

    /// Emit `updateScene` besides previewing.
    bool refreshScene = true;

protected:
    AnimPropCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids);

    virtual bool Apply(U7TrackClip& clip) = 0;

    const std::vector<int> m_ids;
    /// One entry for each id.
    std::vector<QByteArray> m_before;

private:
    U7Cutter& m_cutter;
    ClipRef m_clip;
    TextGroupMemo m_group;
};
