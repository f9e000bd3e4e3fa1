#pragma once

#include <functional>

/// Tells the thread checker of an order between two threads that it cannot see, because the library that keeps it
/// was built without the checker: Qt joins a QThread in `wait` under a lock of its own. What one thread did before
/// `HandOver` is then seen by a thread after its `TakeOver` of the same token. Nothing in other builds.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELDRA_CHECKER_ORDER 1
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif
#endif

namespace platform {

inline void HandOver([[maybe_unused]] const void* token)
{
#ifdef VELDRA_CHECKER_ORDER
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void TakeOver([[maybe_unused]] const void* token)
{
#ifdef VELDRA_CHECKER_ORDER
    __tsan_acquire(const_cast<void*>(token));
#endif
}

/// A task for a thread pool, whose queue hands each task to one of its threads under a lock that the checker cannot
/// see: what the caller did before, the task's own captures among it, comes before the task runs. The task as it is
/// in other builds.
inline std::function<void()> HandedOver(std::function<void()> work)
{
#ifdef VELDRA_CHECKER_ORDER
    static const char token = 0;
    std::function<void()> task = [work = std::move(work)] {
        TakeOver(&token);
        work();
    };
    HandOver(&token);
    return task;
#else
    return work;
#endif
}

} // namespace platform
