/*
 * Adds a section's switch to the changes of a gesture, remembering for each clip whether it was
 * off at the start.
 */
#include "properties/video/adjust/AdjustSwitch.h"

#include "clipmodel/U7TrackClip.h"

bool AdjustSwitch::IsOn(U7TrackClip& clip) const
{
    ParamMap parameters;
    clip.GetParameters(parameters, false);
    return parameters[m_key] == "1";
}

ClipChange AdjustSwitch::With(U7TrackClip& clip, ClipChange change)
{
    // Only a clip's first step reads the switch; later steps reuse that answer, even once the clip
    // is on.
    const auto [entry, first] = m_offAtStart.try_emplace(&clip, false);
    if (first)
        entry->second = !IsOn(clip);
    if (entry->second)
        change.parameters[m_key] = "1";
    return change;
}

ClipValue AdjustSwitch::Enabling(const ClipValue& value)
{
    return {value.read,
            [this, write = value.write](U7TrackClip& clip, double number) { return With(clip, write(clip, number)); }};
}
