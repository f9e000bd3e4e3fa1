#pragma once

#include "editing/commands/RetimeCommand.h"

#include <string>

/// Gives a video or audio clip a constant speed.
class U7ClipPlaySpeedChangeCommand : public RetimeCommand {
public:
    /// Undo returns to `oldSpeed`, whatever a live drag has left the clip at.
    U7ClipPlaySpeedChangeCommand(U7Cutter* cutter, U7TrackClip* clip, float oldSpeed);
    /// Undo returns to the speed that the clip has now (1 for a kind without one).
    U7ClipPlaySpeedChangeCommand(U7Cutter* cutter, U7TrackClip* clip);

    void SetPlaySpeed(float speed) { m_newSpeed = speed; }
    /// A video clip also loses its speed curve, whatever its speed was.
    void SwitchOffCurve() { m_curveOff = true; }

    bool DoIt() override;

private:
    bool Retime(U7TrackClip& clip) override;

    float m_oldSpeed;
    float m_newSpeed = 1.0f;
    bool m_curveOff = false;
    /// The clip's speed when the command was made, as its parameters write it.
    std::string m_speedAtStart;
};
