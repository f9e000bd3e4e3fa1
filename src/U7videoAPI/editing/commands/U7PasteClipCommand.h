#pragma once

#include "editing/commands/TimelineCommand.h"

#include <QByteArray>

/// Pastes copied clips onto new tracks, one for each track they came from, the earliest clip at the play
/// head. A payload that cannot be read to its end pastes nothing.
class U7PasteClipCommand : public TimelineCommand {
public:
    /// From version 2 on the payload also holds label colours and transitions.
    U7PasteClipCommand(U7Cutter* cutter, const QByteArray& data, int version);

private:
    bool Apply(TimelineEditor& editor) override;

    QByteArray m_data;
    int m_version;
    U7Time m_time;
};
