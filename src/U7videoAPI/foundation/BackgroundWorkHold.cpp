/*
 * Counts the living holds under one mutex and wakes the waiting threads when the count falls to
 * zero.
 */
#include "foundation/BackgroundWorkHold.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex s_mutex;
std::condition_variable_any s_ended;
int s_holds = 0;

} // namespace

BackgroundWorkHold::BackgroundWorkHold()
{
    const std::lock_guard lock(s_mutex);
    ++s_holds;
}

BackgroundWorkHold::~BackgroundWorkHold()
{
    {
        const std::lock_guard lock(s_mutex);
        if (--s_holds > 0)
            return;
    }
    s_ended.notify_all();
}

bool BackgroundWorkHold::Active()
{
    const std::lock_guard lock(s_mutex);
    return s_holds > 0;
}

void BackgroundWorkHold::WaitWhileActive(const std::stop_token& stop)
{
    std::unique_lock lock(s_mutex);
    // The predicate is checked before sleeping and after each wake-up, so a new hold begun
    // meanwhile prolongs the wait.
    s_ended.wait(lock, stop, [] { return s_holds == 0; });
}
