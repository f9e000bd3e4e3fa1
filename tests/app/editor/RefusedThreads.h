#pragma once

#include <atomic>
#include <string>

namespace test {

/// While it lives, every thread that the thread which made it asks for from within a function of that name (as the
/// call stack names it, "U7PlayThread::Init", say) is refused as a system out of threads refuses it. Not under the
/// sanitizers, which make threads their own way: `Works` is false there.
class RefusedThreads {
public:
    explicit RefusedThreads(std::string within);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    static bool Works();
    /// How many were refused.
    int Refused() const { return m_refused; }

private:
    friend struct ThreadRefusal;

    std::string m_within;
    std::atomic<int> m_refused = 0;
};

} // namespace test
