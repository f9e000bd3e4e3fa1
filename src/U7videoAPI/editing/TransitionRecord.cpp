/*
 * Copies a transition's material, length and parameters, and puts the length and parameters onto
 * another.
 */
#include "editing/TransitionRecord.h"

#include "plugins/U7Transition.h"

TransitionRecord TransitionRecord::Of(const U7Transition& transition)
{
    TransitionRecord record{*GetMaterialFromTransition(&transition), transition.GetTimeLen()};
    transition.GetParameters(record.parameters, false);
    return record;
}

void TransitionRecord::ApplyTo(U7Transition& transition) const
{
    // Zero or less leaves the transition the length it already has.
    if (length > 0)
        transition.SetTimeLen(length);
    if (!parameters.empty())
        transition.SetParameters(parameters);
}
