/*
 * Keeps the wanted canvas ratio by value, so that the command can apply it without asking its
 * caller again.
 */
#pragma once

#include "clipmodel/U7PreviewSetting.h"
#include "editing/commands/TimelineCommand.h"

/// Changes the aspect ratio of the canvas.
class U7ChangeSceneRatioCommand : public TimelineCommand {
public:
    U7ChangeSceneRatioCommand(U7Cutter* cutter, U7PreviewSetting::RatioType ratio);

private:
    bool Apply(TimelineEditor& editor) override;

    U7PreviewSetting::RatioType m_ratio;
};
