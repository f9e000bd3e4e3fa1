/*
 * Passes on the program folder that the platform layer reports.
 */
#include "foundation/U7ProcessUtil.h"

#include "PlatformPaths.h"

QString U7ProcessUtil::getExecutablePath()
{
    return platform::ProgramFolder();
}
