#pragma once

#include "editing/commands/RetimeCommand.h"

/// Switches a video clip to its reversed copy, which the caller has made, or back.
class U7ReversePlayCommand : public RetimeCommand {
public:
    U7ReversePlayCommand(U7Cutter* cutter, U7VideoClip* clip, bool reverse, const QString& reversedPath);

private:
    bool Retime(U7TrackClip& clip) override;

    bool m_reverse;
    QString m_reversedPath;
};
