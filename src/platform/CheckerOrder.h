#pragma once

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

} // namespace platform
