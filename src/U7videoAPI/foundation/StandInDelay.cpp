/*
 * Makes a caller sleep on a condition until its deadline passes or the delay becomes zero.
 */
#include "foundation/StandInDelay.h"

void StandInDelay::Set(std::chrono::milliseconds delay)
{
    {
        const std::scoped_lock lock(m_mutex);
        m_delay = delay;
    }
    m_changed.notify_all();
}

std::chrono::milliseconds StandInDelay::Get() const
{
    const std::scoped_lock lock(m_mutex);
    return m_delay;
}

void StandInDelay::Serve() const
{
    std::unique_lock lock(m_mutex);
    // Fixed on entry: a change to a delay other than zero wakes the wait but does not move its
    // end.
    const auto until = std::chrono::steady_clock::now() + m_delay;
    ++m_serving;
    m_changed.wait_until(lock, until, [&] { return m_delay == std::chrono::milliseconds::zero(); });
    --m_serving;
}

bool StandInDelay::Serving() const
{
    const std::scoped_lock lock(m_mutex);
    return m_serving > 0;
}
