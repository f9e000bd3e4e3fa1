#pragma once

#include "clipmodel/ParamMap.h"
#include "editing/ClipAddress.h"
#include "editing/TextGroupMemo.h"
#include "editing/U7CommandBase.h"

class U7Cutter;

/// Changes parameters of a clip, also of one inside a template.
class U7ClipPropertyChangeCommand : public U7CommandBase {
public:
    bool StopsPlayback() const override { return true; }
    U7ClipPropertyChangeCommand(U7Cutter* cutter, U7TrackClip* clip);

    /// A number is held to the range of the key's declared row, if the clip has one (see
    /// U7TrackClip::LimitParameter).
    void SetProperty(const std::string& key, const std::string& value);
    /// The value that undo returns to, where a live drag has changed the clip already.
    void SetInitProperty(const std::string& key, const std::string& value) { m_old[key] = value; }

    bool Redo() override;
    bool Undo() override;

    /// Emit `updateScene` instead of only previewing.
    bool refreshScene = false;
    /// The change may alter the length of the timeline.
    bool reportLength = false;

private:
    bool Set(const ParamMap& parameters);

    U7Cutter& m_cutter;
    ClipRef m_clip;
    TextGroupMemo m_group;
    ParamMap m_old;
    ParamMap m_new;
};
