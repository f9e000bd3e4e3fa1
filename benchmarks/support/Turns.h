#pragma once

#include "PlatformPaths.h"
#include "Stopwatch.h"
#include "support/Program.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace bench {

/// The middle of the values (the upper one of an even count).
inline double Median(std::vector<double> values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

/// The seconds of a whole run of the command, to its end; qFatal when it fails.
inline double SecondsOfRun(const QStringList& command)
{
    test::Finished run;
    const double seconds = SecondsOf([&] { run = test::Run(command); });
    if (!run.succeeded)
        qFatal("%s failed: %s", qPrintable(command.join(' ')), run.errors.right(2000).constData());
    return seconds;
}

/// Scripts started from here find the module as a user's do, and draw through the backend it chooses itself.
inline void RunScriptsAsUsersDo()
{
    qputenv("PYTHONPATH", QFile::encodeName(platform::ProgramFolder()));
    qunsetenv("U7_RENDER_BACKEND");
}

} // namespace bench
