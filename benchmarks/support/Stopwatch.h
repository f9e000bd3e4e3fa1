#pragma once

#include <QElapsedTimer>

#include <functional>

namespace bench {

/// How long the work took on the wall clock, in seconds.
inline double SecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

} // namespace bench
