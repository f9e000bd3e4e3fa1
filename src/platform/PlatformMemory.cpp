#include "PlatformMemory.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <malloc.h>

namespace platform {
namespace {

/// The thread that trims the heap, made at the first ask and joined at exit.
class Trimmer {
public:
    void Ask()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_asked = true;
        }
        m_wake.notify_one();
    }

private:
    void Run(const std::stop_token& stop)
    {
        std::unique_lock lock(m_mutex);
        while (m_wake.wait(lock, stop, [this] { return m_asked; })) {
            m_asked = false;
            lock.unlock();
            malloc_trim(0);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    bool m_asked = false;
    /// Last, so that it stops before what it uses goes.
    std::jthread m_thread{[this](const std::stop_token& stop) { Run(stop); }};
};

} // namespace

void KeepLargeBlocksInOwnMappings()
{
    // Setting the bound also ends its growth.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

void GiveBackFreedMemory()
{
    static Trimmer trimmer;
    trimmer.Ask();
}

} // namespace platform
