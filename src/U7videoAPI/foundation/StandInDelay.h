#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/// A wait that a test puts in place of slow work (a decode, a picture's read, effects on a frame), to show what waits
/// for that work and what goes on meanwhile. Zero, the default, makes `Serve` return at once; setting it back to zero
/// ends every wait under way. Each slow step keeps one of its own, as a static. Any thread.
class StandInDelay {
public:
    void Set(std::chrono::milliseconds delay);
    std::chrono::milliseconds Get() const;
    /// Waits for the delay set, or until it is set back to zero.
    void Serve() const;
    /// Whether a thread is in `Serve` now, for a test that must know the slow work has begun.
    bool Serving() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::chrono::milliseconds m_delay{};
    mutable int m_serving = 0;
};
