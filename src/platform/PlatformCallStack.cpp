/*
 * Turns the calling thread's stack into text, innermost caller first, one line a frame: the
 * demangled symbol where dladdr finds one, otherwise the module's file and an offset.
 */
#include "PlatformSystem.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace platform {

QString CallStackText()
{
    constexpr int kDeepest = 64;
    std::array<void*, kDeepest> frames{};
    const int count = backtrace(frames.data(), kDeepest);
    QString text;
    // The first frame is this function's own.
    for (int i = 1; i < count; ++i) {
        Dl_info info{};
        QString name;
        if (dladdr(frames[i], &info) && info.dli_sname) {
            int status = 0;
            // The demangler allocates with malloc, hence free; a name that is not mangled, such as
            // main, gives a nonzero status and is shown as it stands.
            const std::unique_ptr<char, decltype(&std::free)> readable(
                abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
            name = QString::fromUtf8(status == 0 && readable ? readable.get() : info.dli_sname);
        } else {
            const char* file = info.dli_fname ? info.dli_fname : "?";
            // Counted from the load base, so it stays the same wherever the module is loaded.
            const auto offset = reinterpret_cast<quintptr>(frames[i]) - reinterpret_cast<quintptr>(info.dli_fbase);
            name = QStringLiteral("%1+0x%2").arg(QString::fromUtf8(file)).arg(offset, 0, 16);
        }
        text += QStringLiteral("  %1\n").arg(name);
    }
    return text;
}

} // namespace platform
