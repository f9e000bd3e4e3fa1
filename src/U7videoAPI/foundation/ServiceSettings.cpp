/*
 * Holds one process-wide set of settings callbacks, which answer empty strings until others are
 * assigned.
 */
#include "foundation/ServiceSettings.h"

ServiceSettings ServiceSettings::Unanswered()
{
    return {
        [] { return QString(); },
        [] { return QString(); },
    };
}

ServiceSettings& ServiceSettings::Current()
{
    static ServiceSettings settings = Unanswered();
    return settings;
}
