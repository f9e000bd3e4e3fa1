#pragma once

#include "clipmodel/U7NetWorkResourceUtil.h"
#include "editing/commands/TimelineCommand.h"

#include <optional>

/// Adds a template file as a template clip at the start of a new track.
class U7ImportTemplateCommand : public TimelineCommand {
public:
    /// `cloudMedia`: the addresses of the cloud media that the template's clips name by id, asked for ahead; the clip
    /// is made from them at every run, as the edit does not wait for the service.
    U7ImportTemplateCommand(U7Cutter* cutter, const QString& path,
                            std::optional<U7NetWorkResourceUtil::LookupAnswers> cloudMedia = {});

private:
    bool Apply(TimelineEditor& editor) override;

    QString m_path;
    std::optional<U7NetWorkResourceUtil::LookupAnswers> m_cloudMedia;
};
