#pragma once

#include "editing/ClipAddress.h"
#include "editing/TextGroupMemo.h"
#include "editing/U7CommandBase.h"
#include "foundation/U7Time.h"

#include <functional>

class U7AnimPropertyInterface;
class U7Cutter;

/// Sets a keyframed property at a time: a key there when it has keys, else its static value.
class U7AnimPropChangeCommand : public U7CommandBase {
public:
    bool StopsPlayback() const override { return true; }
    U7AnimPropChangeCommand(U7Cutter* cutter, U7TrackClip* clip, U7AnimPropertyInterface* property, const U7Time& time,
                            std::string value);

    bool Redo() override;
    bool Undo() override;

    /// The whole property that undo returns to. After a live drag, set it to the text from before the drag.
    std::string oldStateText;
    /// Cleared on some commands of a composite, so that it refreshes once in each direction.
    bool notifyOnRedo = true;
    bool notifyOnUndo = true;
    /// Emit `updateScene` instead of only previewing.
    bool refreshScene = true;

private:
    bool Edit(bool notify, const std::function<void(const U7TrackClip&, U7AnimPropertyInterface&)>& edit);

    U7Cutter& m_cutter;
    ClipRef m_clip;
    TextGroupMemo m_group;
    int m_propertyId;
    U7Time m_time;
    std::string m_value;
};
