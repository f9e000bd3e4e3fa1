#pragma once

#include "editing/commands/TimelineCommand.h"

/// Adds a template file as a template clip at the start of a new track.
class U7ImportTemplateCommand : public TimelineCommand {
public:
    U7ImportTemplateCommand(U7Cutter* cutter, const QString& path);

private:
    bool Apply(TimelineEditor& editor) override;

    QString m_path;
};
