/*
 * Converts between timeline time and a clip's own frame offsets, and makes the commands that edit
 * the clip's animated properties. Without a clip the offset is 0, a seek does nothing and no
 * command is made.
 */
#include "shell/controls/ClipAnimTimeHost.h"

#include "clipmodel/U7TrackClip.h"
#include "editing/commands/U7AnimPropChangeCommand.h"
#include "editing/commands/U7AnimPropKeyCommand.h"
#include "shell/U7Controller.h"

int ClipAnimTimeHost::GetFrameOffset(const U7Time& time) const
{
    return m_clip ? m_clip->ClampKeyFrameOffset(m_clip->GetOffsetFrame(time)) : 0;
}

void ClipAnimTimeHost::SeekToFrame(int frameOffset)
{
    // Offsets count from the clip's start: offset 5 in a clip at frame 100 seeks to frame 105.
    if (m_clip)
        U7Controller::GetU7Controller()->PreviewCutter(m_clip->GetTrackPos() + U7Time::FromFrame(frameOffset));
}

U7CommandBase* ClipAnimTimeHost::CreateKeyCommand(U7Cutter* cutter, U7AnimPropertyInterface* property,
                                                  const U7Time& time, bool add)
{
    // Null without a clip or property, so the caller must check.
    return m_clip && property ? new U7AnimPropKeyCommand(cutter, m_clip, property, time, add) : nullptr;
}

U7CommandBase* ClipAnimTimeHost::CreateChangeCommand(U7Cutter* cutter, U7AnimPropertyInterface* property,
                                                     const U7Time& time, const std::string& value)
{
    return m_clip && property ? new U7AnimPropChangeCommand(cutter, m_clip, property, time, value) : nullptr;
}
