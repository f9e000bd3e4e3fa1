#pragma once

#include "editing/commands/AnimPropCommand.h"

/// Drops the keys of some properties and gives each the value at the same index.
class U7AnimPropResetCommand : public AnimPropCommand {
public:
    U7AnimPropResetCommand(U7Cutter* cutter, U7TrackClip* clip, std::vector<int> ids, std::vector<std::string> values);

private:
    bool Apply(U7TrackClip& clip) override;

    std::vector<std::string> m_values;
};
