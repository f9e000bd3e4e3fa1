/*
 * Makes chosen thread starts fail by defining `pthread_create` in the program itself: that
 * definition asks `ThreadRefusal`, then returns EAGAIN or passes the call on. A refusal needs an
 * armed object, a call from the thread that armed it, and the named function on the stack. The
 * armed object is a single global pointer, so one RefusedThreads can be in force at a time.
 */
#include "RefusedThreads.h"

#include <cerrno>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELDRA_SANITIZED_THREADS 1
#endif
#endif

namespace test {

namespace {

std::atomic<RefusedThreads*> s_armed = nullptr;
pthread_t s_armedBy{};

/// Whether a function of that name is on this thread's call stack.
bool CalledWithin(const std::string& name)
{
    constexpr int kDeepest = 64;
    void* frames[kDeepest];
    const int depth = backtrace(frames, kDeepest);
    for (int frame = 0; frame < depth; ++frame) {
        Dl_info info{};
        if (dladdr(frames[frame], &info) == 0 || !info.dli_sname)
            continue;
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> readable(
            abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
        // The bracket ends the name: "A::Init" matches "A::Init(int)" but not "A::InitAll()". The
        // status goes first, as a failed demangling leaves a null pointer.
        if (status == 0 && std::string(readable.get()).starts_with(name + '('))
            return true;
    }
    return false;
}

} // namespace

struct ThreadRefusal {
    static bool Refuses()
    {
        RefusedThreads* armed = s_armed.load();
        if (!armed || !pthread_equal(pthread_self(), s_armedBy) || !CalledWithin(armed->m_within))
            return false;
        ++armed->m_refused;
        return true;
    }
};

RefusedThreads::RefusedThreads(std::string within) : m_within(std::move(within))
{
    // Set before the pointer, so that a thread which sees the object armed also sees who armed it.
    s_armedBy = pthread_self();
    s_armed = this;
}

RefusedThreads::~RefusedThreads()
{
    s_armed = nullptr;
}

bool RefusedThreads::Works()
{
#ifdef VELDRA_SANITIZED_THREADS
    return false;
#else
    return true;
#endif
}

} // namespace test

#ifndef VELDRA_SANITIZED_THREADS
// Every thread of the test program is asked for here, before the system's own function is.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*), void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // RTLD_NEXT skips this definition, which would otherwise call itself.
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (test::ThreadRefusal::Refuses())
        return EAGAIN;
    return create(thread, attributes, run, argument);
}
#endif
