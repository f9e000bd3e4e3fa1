#pragma once

#include "editing/commands/AnimPropCommand.h"
#include "foundation/U7Time.h"

class U7AnimPropertyInterface;

/// Adds or removes the key of one property at a time. Refused outside the clip.
class U7AnimPropKeyCommand : public AnimPropCommand {
public:
    U7AnimPropKeyCommand(U7Cutter* cutter, U7TrackClip* clip, U7AnimPropertyInterface* property, const U7Time& time,
                         bool add);

private:
    bool Apply(U7TrackClip& clip) override;

    U7Time m_time;
    bool m_add;
};
