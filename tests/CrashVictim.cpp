// Crashes in the way that its argument names, under the application's crash handlers.

#include "PlatformCrash.h"
#include "shell/U7CERUtility.h"

#include <QCoreApplication>

#include <string>
#include <thread>

namespace {

// Volatile, so that the compiler has to read the pointer at run time and cannot reason from its
// null value.
int* volatile s_nowhere = nullptr;
void (*volatile s_noFunction)(const char*, const char*, const char*) = nullptr;

int Recurse(int depth)
{
    volatile char frame[1024] = {};
    // Adding after the call keeps this frame in use, so each level holds its 1024 bytes until the
    // stack runs out.
    return depth < 0 ? 0 : Recurse(depth + 1) + frame[0];
}

} // namespace

__attribute__((no_sanitize("undefined"))) int main(int argc, char** argv)
{
    if (platform::IsCrashReporter(argv[0]))
        return U7CERUtility::ReportCrash(argc, argv);
    U7CERUtility::InstallCrashHandlers();

    const std::string way = argv[1];
    const auto writeNowhere = []() __attribute__((no_sanitize("undefined")))
    {
        *s_nowhere = 1;
    };
    // Crashes before any QCoreApplication exists.
    if (way == "early")
        writeNowhere();

    const QCoreApplication application(argc, argv);
    if (way == "threads") {
        // Both threads write through the null pointer at about the same time.
        const std::jthread other(writeNowhere);
        writeNowhere();
    } else if (way == "null-call") {
        s_noFunction("abc", "no", std::string(60, 'x').c_str());
    } else if (way == "overflow") {
        Recurse(0);
    } else if (way == "thread-overflow") {
        // The jthread joins at the end of this branch, so main waits while the other stack
        // overflows.
        const std::jthread other([] { Recurse(0); });
    } else if (way == "uncaught") {
        throw way;
    }
    return 0;
}
