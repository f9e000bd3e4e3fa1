#pragma once

#include "editing/commands/AnimPropCommand.h"
#include "foundation/U7Time.h"

/// Moves the keys of all of a clip's properties from one time to another.
class U7AnimPropChangeKeyTimeCommand : public AnimPropCommand {
public:
    U7AnimPropChangeKeyTimeCommand(U7Cutter* cutter, U7TrackClip* clip, const U7Time& from, const U7Time& to);

private:
    bool Apply(U7TrackClip& clip) override;

    U7Time m_from;
    U7Time m_to;
};
