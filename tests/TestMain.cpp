#include "LeakSuppressions.h"
#include "support/Sandbox.h"
#include "support/Servers.h"
#include "support/ThreadChecker.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#if VELDRA_TESTS_ON_SCREEN
#include "shell/U7Application.h"
using Application = U7Application;
#else
using Application = QApplication;
#endif

#if __has_include("media/U7ThumbnailStore.h")
#include "media/U7ThumbnailStore.h"
#define VELDRA_TESTS_WITH_ENGINE
#endif

namespace {

/// Tests of sound heard as it plays ("RealTime" ones) want their server before anything of the run first uses Qt
/// Multimedia: whether this run may hold one of them.
bool RunsSoundAsItIsHeard()
{
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::size_t minus = filter.find('-');
    const std::string wanted = filter.substr(0, minus);
    if (wanted.find("RealTime") != std::string::npos)
        return true;
    if ((!wanted.empty() && wanted != "*") || filter.find("RealTime", minus) != std::string::npos)
        return false;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int index = 0; index < tests.total_test_suite_count(); ++index) {
        if (std::string_view(tests.GetTestSuite(index)->name()).starts_with("RealTime"))
            return true;
    }
    return false;
}

} // namespace

// CTest runs each test in a process of its own, so each has a fresh HOME and fresh singletons.
// The application's tests, and any test with "OnScreen" in its name, also get a display of their own.
// A process that repeats or shuffles tests gives each one its own scratch folder (see Sandbox).
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    const test::Sandbox sandbox;
    std::optional<test::PrivateDisplay> display;
    if (VELDRA_TESTS_ON_SCREEN || GTEST_FLAG_GET(filter).find("OnScreen") != std::string::npos)
        display.emplace();
    if (RunsSoundAsItIsHeard())
        test::PrivateSound();
    Application application(argc, argv);
    // Qt scales and converts large pictures in stripes on its global pool, whose threads take the stripes from a list
    // under a lock the checker cannot see, in a function of Qt's that has no name to suppress it by. With one thread
    // in that pool only one of Qt's threads takes from the list. Our own workers keep pools of their own.
    if (test::kUnderThreadChecker)
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    const int result = RUN_ALL_TESTS();
#ifdef VELDRA_TESTS_WITH_ENGINE
    // Every video clip starts this worker, which must not decode on while the process exits.
    U7ThumbnailStore::Destroy();
#endif
    return result;
}
