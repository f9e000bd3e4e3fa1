/*
 * Stands in front of the C library's open functions for the whole process, so that a test can put
 * a named pipe in a file's place at the very open that could wait on it. The constructor of
 * PipeAtWaitingOpen sets the shared paths and arms the swap; a matching open then passes through
 * SwapBefore, which disarms and renames, before the real function runs. The destructor puts the
 * file back. The paths are globals, so one object at a time can watch a name. Two further helpers
 * tell whether a call hung on a pipe, and free it by opening the writing end.
 */
#include "support/PipeSwap.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex sMutex;
std::atomic<bool> sArmed = false;
std::atomic<bool> sSwapped = false;
std::string sWatched;
std::string sPipe;
std::string sKept;

void SwapBefore(const char* path, int flags)
{
    // This look without the lock keeps ordinary opens cheap. An open with O_NONBLOCK leaves the
    // swap armed for a later one.
    if (!sArmed || (flags & O_NONBLOCK) || !path)
        return;
    const std::scoped_lock lock(sMutex);
    // Another thread may have made the swap since the first look, so it is repeated under the
    // lock. Names are compared as text: a relative spelling of the same file does not match.
    if (!sArmed || sWatched != path)
        return;
    sArmed = false;
    // The file steps aside and the pipe takes its name, both at once as far as any open can tell.
    if (std::rename(sWatched.c_str(), sKept.c_str()) == 0 && std::rename(sPipe.c_str(), sWatched.c_str()) == 0)
        sSwapped = true;
}

using OpenFunction = int (*)(const char*, int, ...);
using CheckedOpenFunction = int (*)(const char*, int);

template <typename Function>
Function Next(const char* name)
{
    // RTLD_NEXT skips the definitions here; a plain lookup could find them again and recurse
    // without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments)
{
    // The caller passes a mode only with these flags, and reading an argument that is absent is
    // undefined. O_TMPFILE is made of several bits, one shared with O_DIRECTORY, so all of them
    // must match.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

} // namespace

// Every open of the process comes through these, in the test programs that use the swap. Named by their symbols, as
// the system's headers may give the names of C another meaning.
extern "C" {
int OpenInterposed(const char* path, int flags, ...) __asm__("open");
int Open64Interposed(const char* path, int flags, ...) __asm__("open64");
int CheckedOpenInterposed(const char* path, int flags) __asm__("__open_2");
int CheckedOpen64Interposed(const char* path, int flags) __asm__("__open64_2");

int OpenInterposed(const char* path, int flags, ...)
{
    static const auto next = Next<OpenFunction>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    SwapBefore(path, flags);
    return next(path, flags, mode);
}

int Open64Interposed(const char* path, int flags, ...)
{
    static const auto next = Next<OpenFunction>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    SwapBefore(path, flags);
    return next(path, flags, mode);
}

// With glibc's fortified headers, an open without a mode can arrive here instead of at `open`.
int CheckedOpenInterposed(const char* path, int flags)
{
    static const auto next = Next<CheckedOpenFunction>("__open_2");
    SwapBefore(path, flags);
    return next(path, flags);
}

int CheckedOpen64Interposed(const char* path, int flags)
{
    static const auto next = Next<CheckedOpenFunction>("__open64_2");
    SwapBefore(path, flags);
    return next(path, flags);
}
}

namespace test {

PipeAtWaitingOpen::PipeAtWaitingOpen(const QString& path) : m_path(path)
{
    const std::scoped_lock lock(sMutex);
    sWatched = QFile::encodeName(path).toStdString();
    // Both spare names lie beside the file, so the renames stay within one folder.
    sPipe = sWatched + ".pipe";
    sKept = sWatched + ".kept";
    if (mkfifo(sPipe.c_str(), 0600) != 0)
        std::perror("mkfifo");
    sSwapped = false;
    // Arming comes last, when the names and the pipe are in place.
    sArmed = true;
}

PipeAtWaitingOpen::~PipeAtWaitingOpen()
{
    const std::scoped_lock lock(sMutex);
    sArmed = false;
    if (sSwapped)
        std::rename(sKept.c_str(), sWatched.c_str());
    else
        unlink(sPipe.c_str());
}

bool PipeAtWaitingOpen::Swapped() const
{
    return sSwapped;
}

bool PipeAtWaitingOpen::ReturnsWithoutWaiting(const std::function<void()>& call) const
{
    std::promise<void> returned;
    std::future<void> result = returned.get_future();
    std::thread caller([&] {
        call();
        returned.set_value();
    });
    const bool waited = result.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    for (; waited && result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;) {
        // Without a reader this open fails at once instead of waiting, and its O_NONBLOCK keeps it
        // from setting off the swap. It is tried every 100 ms, as `call` may open the pipe more
        // than once.
        const int writer = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    caller.join();
    return !waited;
}

bool ReturnsWhileThePipeIsSilent(const QString& pipe, const std::function<void()>& call)
{
    std::atomic<bool> returned = false;
    std::atomic<bool> released = false;
    std::thread writer([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (; !returned; std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
            if (std::chrono::steady_clock::now() < giveUp)
                continue;
            // The open succeeds only if someone has the pipe open for reading, so a call that is
            // merely slow does not count as waiting.
            if (const int end = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                end >= 0) {
                released = true;
                ::close(end);
            }
        }
    });
    call();
    // The writer's loop ends on this flag; joining before it is set would never return.
    returned = true;
    writer.join();
    return !released;
}

} // namespace test
