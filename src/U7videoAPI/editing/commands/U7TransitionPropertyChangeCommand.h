#pragma once

#include "clipmodel/ParamMap.h"
#include "editing/ClipAddress.h"
#include "editing/U7CommandBase.h"

class U7Cutter;
class U7Transition;

/// Changes parameters of a transition, such as "timeLen".
class U7TransitionPropertyChangeCommand : public U7CommandBase {
public:
    bool StopsPlayback() const override { return true; }
    U7TransitionPropertyChangeCommand(U7Cutter* cutter, U7Transition* transition);

    /// The length is held to its range (see TransitionParam).
    void SetProperty(const std::string& key, const std::string& value);
    /// The value that undo returns to, where a live drag has changed the transition already.
    void SetInitProperty(const std::string& key, const std::string& value) { m_old[key] = value; }

    bool Redo() override { return Set(m_new); }
    bool Undo() override { return Set(m_old); }

private:
    bool Set(const ParamMap& parameters);

    U7Cutter& m_cutter;
    ClipRef m_firstClip;
    ParamMap m_old;
    ParamMap m_new;
};
