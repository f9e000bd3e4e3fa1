#pragma once

#include "properties/ClipPage.h"

#include <map>
#include <string>

/// The switch of a colour section (that of HSL, of the wheels) that the section's first edit turns on, in the
/// same undo step. It joins the first step of a gesture only for the clips that had it off when the gesture began,
/// so that the recorded end of a drag still carries it, while later edits of a switched-on clip leave its parameters
/// alone. Owned by its page; GUI thread.
class AdjustSwitch {
public:
    explicit AdjustSwitch(std::string key) : m_key(std::move(key)) {}

    /// The change, with the switch turned on when the clip had it off at the start of the gesture.
    ClipChange With(U7TrackClip& clip, ClipChange change);
    /// The gesture has been recorded (or the clips changed): the next edit starts a new one.
    void Finish() { m_offAtStart.clear(); }
    bool IsOn(U7TrackClip& clip) const;
    /// A value of the page that also turns the switch on.
    ClipValue Enabling(const ClipValue& value);

private:
    std::string m_key;
    std::map<const U7TrackClip*, bool> m_offAtStart;
};
