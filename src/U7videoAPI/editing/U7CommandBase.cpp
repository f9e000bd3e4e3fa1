/*
 * Lets a new command join the thread's open root composite.
 */
#include "editing/U7CommandBase.h"

#include "editing/U7CompositeCommand.h"

U7CommandBase::U7CommandBase(bool registerWithRoot)
{
    if (registerWithRoot)
        U7CompositeCommand::RegisterCommand(this);
}
